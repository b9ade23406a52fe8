// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-printer: a printer application for PCL laser printers. PAPPL's main
// loop gives the server and the sub-commands (server, add, submit, ...),
// the spool and the control socket in PAPPL's own places; the state file is
// in PAPPL's place too, but written by this program (state_file.cc).

#include <pappl/pappl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver.h"
#include "settings_page.h"
#include "state_file.h"

namespace {

constexpr const char* programName = "tarn-printer";

// The web pages need a footer: PAPPL 1.3 fails on a page without one.
constexpr const char* footerHtml =
    "tarn-printer prints plain text in Russian and pictures on PCL laser printers.";

pappl_soptions_t serverOptions(const char* list) {
  pappl_soptions_t options = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE;
  for (const char* word = list; word != nullptr && *word != '\0';) {
    const std::size_t length = std::strcspn(word, ",");
    const std::string name(word, length);
    if (name == "none") {
      options = PAPPL_SOPTIONS_NONE;
    } else if (name == "dnssd-host") {
      options |= PAPPL_SOPTIONS_DNSSD_HOST;
    } else if (name == "no-multi-queue") {
      options &= ~PAPPL_SOPTIONS_MULTI_QUEUE;
    } else if (name == "raw-socket") {
      options |= PAPPL_SOPTIONS_RAW_SOCKET;
    } else if (name == "usb-printer") {
      options |= PAPPL_SOPTIONS_USB_PRINTER;
    } else if (name == "no-web-interface") {
      options &= ~PAPPL_SOPTIONS_WEB_INTERFACE;
    } else if (name == "web-log") {
      options |= PAPPL_SOPTIONS_WEB_LOG;
    } else if (name == "web-network") {
      options |= PAPPL_SOPTIONS_WEB_NETWORK;
    } else if (name == "web-remote") {
      options |= PAPPL_SOPTIONS_WEB_REMOTE;
    } else if (name == "web-security") {
      options |= PAPPL_SOPTIONS_WEB_SECURITY;
    } else if (name == "no-tls") {
      options |= PAPPL_SOPTIONS_NO_TLS;
    }
    word += length;
    if (*word == ',') {
      ++word;
    }
  }
  return options;
}

pappl_loglevel_t logLevel(const char* name) {
  const std::string level = name != nullptr ? name : "warn";
  if (level == "fatal") return PAPPL_LOGLEVEL_FATAL;
  if (level == "error") return PAPPL_LOGLEVEL_ERROR;
  if (level == "info") return PAPPL_LOGLEVEL_INFO;
  if (level == "debug") return PAPPL_LOGLEVEL_DEBUG;
  return PAPPL_LOGLEVEL_WARN;
}

// PAPPL's spool directory for the program, as its main loop chooses it.
std::string spoolDirectory() {
  const std::string name(programName);
  if (const char* snap = std::getenv("SNAP_COMMON")) {
    return std::string(snap) + "/" + name + ".d";
  }
  // PAPPL makes the directory itself, not its parent.
  if (::getuid() == 0 && (::mkdir("/var/spool", 0777) == 0 || errno == EEXIST)) {
    return "/var/spool/" + name;
  }
  if (const char* home = std::getenv("HOME")) {
    const std::string folder = std::string(home) + "/.config";
    if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
      return folder + "/" + name + ".d";
    }
  }
  return std::string(papplGetTempDir()) + "/" + name + std::to_string(::getuid()) + ".d";
}

// Each printer, made or loaded, has this program's settings page.
void printerCreated(pappl_printer_t* printer, void* /*data*/) { tarn::printer::addSettingsPage(printer); }

// What the program was started for: the server, or a sub-command that
// makes a system only to list the drivers (which must not load the printers
// and start their status watch).
struct Start {
  bool server = false;
};

// The system as PAPPL's main loop makes it from the -o options, with the
// state kept by this program when it is the server.
pappl_system_t* makeSystem(int optionCount, cups_option_t* options, void* data) {
  const auto& start = *static_cast<const Start*>(data);
  const auto option = [&](const char* name) { return cupsGetOption(name, optionCount, options); };
  int port = 0;
  if (const char* value = option("server-port")) {
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || number < 0 || number > 65535) {
      std::fprintf(stderr, "%s: Bad 'server-port' value.\n", programName);
      return nullptr;
    }
    port = static_cast<int>(number);
  }
  const char* directory = option("spool-directory");
  const std::string spool = directory != nullptr ? directory : spoolDirectory();
  pappl_system_t* system =
      papplSystemCreate(serverOptions(option("server-options")), programName, port, "_print,_universal",
                        spool.c_str(), option("log-file"), logLevel(option("log-level")),
                        option("auth-service"), false);
  if (system == nullptr) {
    return nullptr;
  }
  if (const char* group = option("admin-group")) {
    papplSystemSetAdminGroup(system, group);
  }
  if (const char* name = option("server-hostname")) {
    papplSystemSetHostName(system, name);
  }
  if (option("private-server") == nullptr) {
    papplSystemAddListeners(system, option("listen-hostname"));
  }
  papplSystemSetPrinterDrivers(system, tarn::printer::driverCount, tarn::printer::drivers.data(),
                               tarn::printer::pickDriver, printerCreated, tarn::printer::fillDriver, nullptr);
  if (start.server) {
    tarn::printer::keepState(system, tarn::printer::stateFilePath(programName));
  }
  return system;
}

}  // namespace

int main(int argumentTotal, char** arguments) {
  // The sub-command is the first word that is not an option (PAPPL's main
  // loop reads it so); only "server" makes the system that runs.
  Start start;
  for (int i = 1; i < argumentTotal; ++i) {
    if (arguments[i][0] != '-') {
      start.server = std::strcmp(arguments[i], "server") == 0;
      break;
    }
    // PAPPL's options with a value take it from the next word when it is
    // not attached ("-d office", "-doffice").
    if (arguments[i][1] != '\0' && std::strchr("dhjmnotuv", arguments[i][1]) != nullptr && arguments[i][2] == '\0') {
      ++i;
    }
  }
  return papplMainloop(argumentTotal, arguments, TARN_PRINTER_VERSION, footerHtml, tarn::printer::driverCount,
                       tarn::printer::drivers.data(), tarn::printer::pickDriver, tarn::printer::fillDriver,
                       nullptr, nullptr, makeSystem, nullptr, &start);
}
