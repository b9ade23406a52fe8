// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-printer: a printer application for PCL laser printers. PAPPL's main
// loop gives the server and the sub-commands (server, add, submit, ...),
// the state file, the spool and the control socket in PAPPL's own places.

#include <pappl/pappl.h>

#include "driver.h"
#include "server_stop.h"

namespace {

// The web pages need a footer: PAPPL 1.3 fails on a page without one.
constexpr const char* footerHtml =
    "tarn-printer prints plain text in Russian and pictures on PCL laser printers.";

}  // namespace

int main(int argumentTotal, char** arguments) {
  // "shutdown" ends once the server has stopped, not when it has been asked.
  if (tarn::printer::asksShutdown(argumentTotal, arguments)) {
    return tarn::printer::shutDownServer(arguments[0]);
  }
  return papplMainloop(argumentTotal, arguments, TARN_PRINTER_VERSION, footerHtml, tarn::printer::driverCount,
                       tarn::printer::drivers.data(), tarn::printer::pickDriver, tarn::printer::fillDriver,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
}
