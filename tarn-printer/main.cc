// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-printer: a printer application for PCL laser printers. PAPPL's main
// loop gives the server and the sub-commands (server, add, submit, ...),
// the state file, the spool and the control socket in PAPPL's own places.

#include <pappl/pappl.h>

#include <cstdio>
#include <cstring>

#include "driver.h"
#include "server_life.h"
#include "status_reader.h"

namespace {

// The web pages need a footer: PAPPL 1.3 fails on a page without one.
constexpr const char* footerHtml =
    "tarn-printer prints plain text in Russian and pictures on PCL laser printers.";

}  // namespace

int main(int argumentTotal, char** arguments) {
  // Jobs a crash left processing are put back before PAPPL loads its state.
  if (argumentTotal > 1 && std::strcmp(arguments[1], "server") == 0) {
    const std::string state = tarn::printer::stateFilePath("tarn-printer");
    if (!state.empty() && !tarn::printer::recoverStateFile(state)) {
      std::fprintf(stderr, "tarn-printer: cannot put back the jobs interrupted in %s\n", state.c_str());
    }
  }
  const int status = papplMainloop(argumentTotal, arguments, TARN_PRINTER_VERSION, footerHtml, tarn::printer::driverCount,
                       tarn::printer::drivers.data(), tarn::printer::pickDriver, tarn::printer::fillDriver,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
  tarn::printer::stopWatchingPrinters();
  return status;
}
