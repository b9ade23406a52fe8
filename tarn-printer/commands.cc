// SPDX-License-Identifier: GPL-3.0-or-later
// The sub-commands tarn-printer answers itself: IPP requests to the running
// server over its control socket (or to the printer -u names), and what
// they print made safe for the terminal.

#include "commands.h"

#include <pappl/pappl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "escapedtext/escaped_text.h"

namespace tarn::printer {

namespace {

using tarn::text::escapedText;

constexpr std::array<std::string_view, 5> ownCommands = {"default", "delete", "devices", "jobs", "printers"};

// The options of PAPPL's main loop that take the next argument as value.
constexpr std::string_view optionsWithValue = "dhjmnotuv";

constexpr const char* systemUri = "ipp://localhost/ipp/system";

void complain(const char* baseName, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", baseName, escapedText(message).c_str());
}

// An attribute's first value as text; empty for none (an out-of-band value
// from a client, say).
std::string textOf(ipp_attribute_t* attribute) {
  const char* text = ippGetString(attribute, 0, nullptr);
  return text != nullptr ? std::string(text) : std::string();
}

std::string lastError() { return cupsLastErrorString() != nullptr ? cupsLastErrorString() : "unknown error"; }

// The server's control socket, where PAPPL's main loop makes it: the
// user's own server first, then the system's.
http_t* connectToServer(const char* baseName) {
  std::array<std::string, 2> sockets = {
      std::string(papplGetTempDir()) + "/" + baseName + std::to_string(getuid()) + ".sock",
      std::string("/run/") + baseName + ".sock",
  };
  if (getuid() == 0) sockets[0] = sockets[1];
  for (const std::string& socket : sockets) {
    if (http_t* http = httpConnect2(socket.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                    30000, nullptr);
        http != nullptr) {
      return http;
    }
  }
  complain(baseName, "the server is not running (start it with \"" + std::string(baseName) + " server\").");
  return nullptr;
}

// The host of an ipp: or ipps: URI, and the resource path in it.
http_t* connectToUri(const char* baseName, const char* uri, std::string& resource) {
  std::array<char, 32> scheme{};
  std::array<char, 256> userPart{};
  std::array<char, 256> host{};
  std::array<char, 1024> path{};
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme.data(), scheme.size(), userPart.data(),
                      userPart.size(), host.data(), host.size(), &port, path.data(),
                      path.size()) < HTTP_URI_STATUS_OK ||
      (std::strcmp(scheme.data(), "ipp") != 0 && std::strcmp(scheme.data(), "ipps") != 0)) {
    complain(baseName, std::string("not an ipp: or ipps: URI: ") + uri);
    return nullptr;
  }
  const http_encryption_t encryption =
      std::strcmp(scheme.data(), "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
  http_t* http = httpConnect2(host.data(), port, nullptr, AF_UNSPEC, encryption, 1, 30000, nullptr);
  if (http == nullptr) {
    complain(baseName, std::string("cannot connect to ") + uri + ": " + lastError());
    return nullptr;
  }
  resource = path.data();
  return http;
}

void addUser(ipp_t* request) {
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
}

struct PrinterEntry {
  int id = 0;
  std::string name;
  std::string uri;
};

// The server's printers, in its order.
bool listPrinters(http_t* http, std::array<PrinterEntry, 64>& entries, std::size_t& count) {
  static constexpr std::array<const char*, 3> wanted = {"printer-id", "printer-name",
                                                        "printer-uri-supported"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, systemUri);
  addUser(request);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", wanted.size(), nullptr,
                wanted.data());
  ipp_t* response = cupsDoRequest(http, request, "/ipp/system");
  count = 0;
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return false;
  }
  PrinterEntry* entry = nullptr;
  for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
       attribute = ippNextAttribute(response)) {
    const char* name = ippGetName(attribute);
    if (name == nullptr) {
      entry = nullptr;
      continue;
    }
    if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) continue;
    if (entry == nullptr) {
      if (count == entries.size()) break;
      entry = &entries[count++];
      *entry = PrinterEntry{};
    }
    if (std::strcmp(name, "printer-id") == 0) {
      entry->id = ippGetInteger(attribute, 0);
    } else if (std::strcmp(name, "printer-name") == 0) {
      entry->name = textOf(attribute);
    } else if (std::strcmp(name, "printer-uri-supported") == 0) {
      entry->uri = textOf(attribute);
    }
  }
  ippDelete(response);
  // PAPPL 1.3.1 gives a printer added since the server started printer-id 0
  // until a restart; the system's list of configured printers has the id
  // the system knows it by.
  static constexpr const char* configured = "system-configured-printers";
  request = ippNewRequest(IPP_OP_GET_SYSTEM_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, systemUri);
  addUser(request);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, configured);
  response = cupsDoRequest(http, request, "/ipp/system");
  ipp_attribute_t* printers = ippFindAttribute(response, configured, IPP_TAG_BEGIN_COLLECTION);
  for (int index = 0; index < ippGetCount(printers); ++index) {
    ipp_t* printer = ippGetCollection(printers, index);
    const char* name = ippGetString(ippFindAttribute(printer, "printer-name", IPP_TAG_ZERO), 0, nullptr);
    const int id = ippGetInteger(ippFindAttribute(printer, "printer-id", IPP_TAG_INTEGER), 0);
    for (std::size_t known = 0; name != nullptr && known < count; ++known) {
      if (entries[known].name == name) entries[known].id = id;
    }
  }
  ippDelete(response);
  return true;
}

int defaultPrinterId(http_t* http) {
  static constexpr const char* wanted = "system-default-printer-id";
  ipp_t* request = ippNewRequest(IPP_OP_GET_SYSTEM_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, systemUri);
  addUser(request);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, wanted);
  ipp_t* response = cupsDoRequest(http, request, "/ipp/system");
  const int id = ippGetInteger(ippFindAttribute(response, wanted, IPP_TAG_INTEGER), 0);
  ippDelete(response);
  return id;
}

// The printer -d names, or the default printer; false with the message
// given when there is none.
bool findPrinter(const char* baseName, http_t* http, const char* name, PrinterEntry& found) {
  std::array<PrinterEntry, 64> entries;
  std::size_t count = 0;
  if (!listPrinters(http, entries, count)) {
    complain(baseName, "cannot list the printers: " + lastError());
    return false;
  }
  const int defaultId = name == nullptr ? defaultPrinterId(http) : 0;
  for (std::size_t index = 0; index < count; ++index) {
    if (name != nullptr ? entries[index].name == name : entries[index].id == defaultId) {
      found = entries[index];
      return true;
    }
  }
  complain(baseName, name != nullptr ? std::string("there is no printer named ") + name
                                     : std::string("no default printer is set; name one with -d PRINTER."));
  return false;
}

int showPrinters(const char* baseName) {
  http_t* http = connectToServer(baseName);
  if (http == nullptr) return 1;
  std::array<PrinterEntry, 64> entries;
  std::size_t count = 0;
  const bool listed = listPrinters(http, entries, count);
  httpClose(http);
  if (!listed) {
    complain(baseName, "cannot list the printers: " + lastError());
    return 1;
  }
  for (std::size_t index = 0; index < count; ++index)
    std::printf("%s\n", escapedText(entries[index].name).c_str());
  return 0;
}

// With -d, makes the printer the default; without, shows the default.
int defaultPrinter(const char* baseName, const char* name) {
  http_t* http = connectToServer(baseName);
  if (http == nullptr) return 1;
  PrinterEntry printer;
  if (name == nullptr) {
    std::array<PrinterEntry, 64> entries;
    std::size_t count = 0;
    const int id = defaultPrinterId(http);
    const bool listed = listPrinters(http, entries, count);
    httpClose(http);
    for (std::size_t index = 0; listed && index < count; ++index) {
      if (entries[index].id == id) {
        std::printf("%s\n", escapedText(entries[index].name).c_str());
        return 0;
      }
    }
    std::printf("No default printer set.\n");
    return 0;
  }
  if (!findPrinter(baseName, http, name, printer)) {
    httpClose(http);
    return 1;
  }
  ipp_t* request = ippNewRequest(IPP_OP_SET_SYSTEM_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, systemUri);
  addUser(request);
  ippAddInteger(request, IPP_TAG_SYSTEM, IPP_TAG_INTEGER, "system-default-printer-id", printer.id);
  ippDelete(cupsDoRequest(http, request, "/ipp/system"));
  httpClose(http);
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    complain(baseName, "cannot set the default printer: " + lastError());
    return 1;
  }
  return 0;
}

// Deletes the printer -d names (on the running server) or -u gives.
int deletePrinter(const char* baseName, const char* name, const char* uri) {
  if (name == nullptr && uri == nullptr) {
    complain(baseName, "name the printer to delete with -d PRINTER.");
    return 1;
  }
  std::string resource = "/ipp/system";
  http_t* http = uri != nullptr ? connectToUri(baseName, uri, resource) : connectToServer(baseName);
  if (http == nullptr) return 1;
  int id = 0;
  if (uri != nullptr) {
    static constexpr const char* wanted = "printer-id";
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    addUser(request);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, resource.c_str());
    id = ippGetInteger(ippFindAttribute(response, wanted, IPP_TAG_INTEGER), 0);
    ippDelete(response);
    if (id == 0) {
      complain(baseName, std::string("cannot find the printer ") + uri + ": " + lastError());
      httpClose(http);
      return 1;
    }
  } else {
    PrinterEntry printer;
    if (!findPrinter(baseName, http, name, printer)) {
      httpClose(http);
      return 1;
    }
    id = printer.id;
  }
  ipp_t* request = ippNewRequest(IPP_OP_DELETE_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, systemUri);
  addUser(request);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", id);
  ippDelete(cupsDoRequest(http, request, "/ipp/system"));
  httpClose(http);
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    complain(baseName, "cannot delete the printer: " + lastError());
    return 1;
  }
  return 0;
}

// One row a job: its id, state, owner and name, as PAPPL's main loop lays
// them out.
int showJobs(const char* baseName, const char* name, const char* uri) {
  std::string resource;
  std::string printerUri;
  http_t* http = nullptr;
  if (uri != nullptr) {
    http = connectToUri(baseName, uri, resource);
    printerUri = uri;
  } else {
    http = connectToServer(baseName);
    PrinterEntry printer;
    if (http != nullptr && !findPrinter(baseName, http, name, printer)) {
      httpClose(http);
      return 1;
    }
    printerUri = printer.uri;
    std::array<char, 1024> path{};
    std::array<char, 256> ignored{};
    int port = 0;
    httpSeparateURI(HTTP_URI_CODING_ALL, printerUri.c_str(), ignored.data(), ignored.size(), ignored.data(),
                    ignored.size(), ignored.data(), ignored.size(), &port, path.data(), path.size());
    resource = path.data();
  }
  if (http == nullptr) return 1;
  static constexpr std::array<const char*, 5> wanted = {"job-id", "job-name", "job-originating-user-name",
                                                        "job-state", "job-state-message"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
  addUser(request);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", wanted.size(), nullptr,
                wanted.data());
  ipp_t* response = cupsDoRequest(http, request, resource.c_str());
  httpClose(http);
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    complain(baseName, "cannot list the jobs: " + lastError());
    return 1;
  }
  ipp_attribute_t* attribute = ippFirstAttribute(response);
  while (attribute != nullptr) {
    if (ippGetGroupTag(attribute) != IPP_TAG_JOB) {
      attribute = ippNextAttribute(response);
      continue;
    }
    int id = 0;
    int state = IPP_JSTATE_PENDING;
    std::string jobName = "(none)";
    std::string user = "(unknown)";
    std::string message;
    for (; attribute != nullptr && ippGetGroupTag(attribute) == IPP_TAG_JOB;
         attribute = ippNextAttribute(response)) {
      const char* attributeName = ippGetName(attribute);
      if (attributeName == nullptr) break;
      if (std::strcmp(attributeName, "job-id") == 0) {
        id = ippGetInteger(attribute, 0);
      } else if (std::strcmp(attributeName, "job-name") == 0) {
        jobName = textOf(attribute);
      } else if (std::strcmp(attributeName, "job-originating-user-name") == 0) {
        user = textOf(attribute);
      } else if (std::strcmp(attributeName, "job-state") == 0) {
        state = ippGetInteger(attribute, 0);
      } else if (std::strcmp(attributeName, "job-state-message") == 0) {
        message = textOf(attribute);
      }
    }
    std::printf("%d %-12s %-16s %s\n", id, ippEnumString("job-state", state), escapedText(user).c_str(),
                escapedText(jobName).c_str());
    // An aborted job says why, on a line of its own below it.
    if (state == IPP_JSTATE_ABORTED && !message.empty()) {
      std::printf("    %s\n", escapedText(message).c_str());
    }
    if (attribute != nullptr && ippGetName(attribute) == nullptr) attribute = ippNextAttribute(response);
  }
  ippDelete(response);
  return 0;
}

bool showDevice(const char* info, const char* uri, const char* id, void* data) {
  std::printf("%s\n", escapedText(uri != nullptr ? uri : "").c_str());
  if (data != nullptr && info != nullptr) std::printf("    %s\n", escapedText(info).c_str());
  if (data != nullptr && id != nullptr) std::printf("    %s\n", escapedText(id).c_str());
  return false;
}

void showDeviceError(const char* message, void* data) {
  complain(static_cast<const char*>(data), message != nullptr ? message : "unknown error");
}

}  // namespace

bool isOwnCommand(std::string_view word) {
  for (std::string_view command : ownCommands) {
    if (word == command) return true;
  }
  return false;
}

int commandIndex(int argumentTotal, char** arguments) {
  for (int index = 1; index < argumentTotal; ++index) {
    const std::string_view argument = arguments[index];
    if (argument == "--") return 0;
    if (argument.size() > 1 && argument[0] == '-') {
      if (argument[1] != '-' && optionsWithValue.find(argument[1]) != std::string_view::npos) ++index;
      continue;
    }
    if (argument == "-") continue;
    return index;
  }
  return 0;
}

int runOwnCommand(const char* baseName, std::string_view command, int optionCount, cups_option_t* options) {
  const int count = optionCount;
  const char* name = cupsGetOption("printer-name", count, options);
  const char* uri = cupsGetOption("printer-uri", count, options);
  if (command == "printers") return showPrinters(baseName);
  if (command == "default") return defaultPrinter(baseName, name);
  if (command == "delete") return deletePrinter(baseName, name, uri);
  if (command == "jobs") return showJobs(baseName, name, uri);
  if (command == "devices") {
    papplDeviceList(PAPPL_DEVTYPE_ALL, showDevice,
                    const_cast<char*>(cupsGetOption("verbose", count, options)), showDeviceError,
                    const_cast<char*>(baseName));
    return 0;
  }
  complain(baseName, "unknown sub-command " + std::string(command));
  return 1;
}

}  // namespace tarn::printer
