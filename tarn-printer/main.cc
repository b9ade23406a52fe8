// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-printer: a printer application for PCL laser printers. PAPPL's main
// loop gives the server and the sub-commands (server, add, submit, ...),
// the state file, the spool and the control socket in PAPPL's own places;
// the system it runs is made by system_setup.cc, and the sub-commands of
// commands.cc are this program's own.

#include <pappl/pappl.h>

#include <cstdio>
#include <cstring>

#include "commands.h"
#include "driver.h"
#include "main_context.h"
#include "server_life.h"
#include "server_stop.h"
#include "status_reader.h"
#include "system_setup.h"

namespace {

// The web pages need a footer: PAPPL 1.3 fails on a page without one.
constexpr const char* footerHtml =
    "tarn-printer prints plain text in Russian and pictures on PCL laser printers.";

// The word PAPPL's main loop sees in place of a sub-command this program
// answers itself: PAPPL's own sub-commands come first there, so the word
// must be none of theirs.
char ownCommandWord[] = "tarn-own-command";

int runOwn(const char* baseName, int optionCount, cups_option_t* options, int /*fileCount*/, char** /*files*/,
           void* data) {
  const auto* context = static_cast<const tarn::printer::MainContext*>(data);
  return tarn::printer::runOwnCommand(baseName, context->command, optionCount, options);
}

}  // namespace

int main(int argumentTotal, char** arguments) {
  tarn::printer::MainContext context;
  if (argumentTotal > 0) {
    const char* slash = std::strrchr(arguments[0], '/');
    context.baseName = slash != nullptr ? slash + 1 : arguments[0];
  }
  if (const int index = tarn::printer::commandIndex(argumentTotal, arguments); index > 0) {
    // "shutdown" ends once the server has stopped, not when it has been asked.
    if (std::strcmp(arguments[index], "shutdown") == 0) {
      return tarn::printer::shutDownServer(arguments[0]);
    }
    context.serving = std::strcmp(arguments[index], "server") == 0;
    if (tarn::printer::isOwnCommand(arguments[index])) {
      context.command = arguments[index];
      arguments[index] = ownCommandWord;
    }
  }
  // Jobs a crash left processing are put back before the state is loaded.
  if (context.serving) {
    const std::string state = tarn::printer::stateFilePath("tarn-printer");
    if (!state.empty() && !tarn::printer::recoverStateFile(state)) {
      std::fprintf(stderr, "tarn-printer: cannot put back the jobs interrupted in %s\n", state.c_str());
    }
  }
  const int status =
      papplMainloop(argumentTotal, arguments, TARN_PRINTER_VERSION, footerHtml, tarn::printer::driverCount,
                    tarn::printer::drivers.data(), tarn::printer::pickDriver, tarn::printer::fillDriver,
                    ownCommandWord, runOwn, tarn::printer::makeSystem, nullptr, &context);
  tarn::printer::stopWatchingPrinters();
  return status;
}
