// SPDX-License-Identifier: GPL-3.0-or-later
// The system set-up of the server: where it keeps its spool and log, what
// it listens on, who may administer it from the network, and its DNS-SD
// advertisements of printers added while it runs.

#include "system_setup.h"

#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "document_intake.h"
#include "driver.h"
#include "escapedtext/escaped_text.h"
#include "job_page.h"
#include "library_own.h"
#include "main_context.h"
#include "picture_job.h"
#include "raster_job.h"
#include "server_life.h"
#include "settings_page.h"
#include "state_file.h"

namespace tarn::printer {

namespace {

constexpr const char* defaultAdminGroup = "lpadmin";
constexpr const char* defaultAuthService = "tarn-printer";

pappl_loglevel_t logLevel(const char* value) {
  constexpr std::array<std::pair<std::string_view, pappl_loglevel_t>, 5> levels = {{
      {"fatal", PAPPL_LOGLEVEL_FATAL},
      {"error", PAPPL_LOGLEVEL_ERROR},
      {"warn", PAPPL_LOGLEVEL_WARN},
      {"info", PAPPL_LOGLEVEL_INFO},
      {"debug", PAPPL_LOGLEVEL_DEBUG},
  }};
  for (const auto& [name, level] : levels) {
    if (value != nullptr && name == value) return level;
  }
  return PAPPL_LOGLEVEL_WARN;
}

// The server-options words, as PAPPL's main loop reads them.
pappl_soptions_t serverOptions(const char* value) {
  constexpr std::array<std::pair<std::string_view, pappl_soptions_t>, 10> words = {{
      {"dnssd-host", PAPPL_SOPTIONS_DNSSD_HOST},
      {"raw-socket", PAPPL_SOPTIONS_RAW_SOCKET},
      {"usb-printer", PAPPL_SOPTIONS_USB_PRINTER},
      {"web-log", PAPPL_SOPTIONS_WEB_LOG},
      {"web-network", PAPPL_SOPTIONS_WEB_NETWORK},
      {"web-remote", PAPPL_SOPTIONS_WEB_REMOTE},
      {"web-security", PAPPL_SOPTIONS_WEB_SECURITY},
      {"no-tls", PAPPL_SOPTIONS_NO_TLS},
      {"no-multi-queue", PAPPL_SOPTIONS_MULTI_QUEUE},
      {"no-web-interface", PAPPL_SOPTIONS_WEB_INTERFACE},
  }};
  auto options = static_cast<pappl_soptions_t>(PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE);
  std::string_view rest = value != nullptr ? value : "";
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view word = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (word == "none") {
      options = PAPPL_SOPTIONS_NONE;
      continue;
    }
    for (const auto& [name, flag] : words) {
      if (word != name) continue;
      if (name.starts_with("no-") && name != "no-tls") {
        options = static_cast<pappl_soptions_t>(options & ~flag);
      } else {
        options = static_cast<pappl_soptions_t>(options | flag);
      }
    }
  }
  return options;
}

// The spool directory where PAPPL's main loop puts it: /var/spool/NAME for
// root, ~/.config/NAME.d for a user, the temporary directory at the last.
std::string spoolDirectory(const char* baseName) {
  if (getuid() == 0) {
    if (access("/var/spool", X_OK) == 0 || (errno == ENOENT && mkdir("/var/spool", 0777) == 0)) {
      return std::string("/var/spool/") + baseName;
    }
  } else if (const char* home = std::getenv("HOME"); home != nullptr) {
    const std::string config = std::string(home) + "/.config";
    if (access(config.c_str(), X_OK) == 0 || (errno == ENOENT && mkdir(config.c_str(), 0777) == 0)) {
      return config + "/" + baseName + ".d";
    }
  }
  return std::string(papplGetTempDir()) + "/" + baseName + std::to_string(getuid()) + ".d";
}

// PAPPL 1.3.1 advertises printers on DNS-SD only when the system starts,
// so a printer added to the running server stayed unseen until a restart.
// Setting its service name again registers it, with the TXT record the
// start gives it (the framework builds it from the same printer). Printers
// made while the state is loaded wait for the start; a deleted printer is
// withdrawn by PAPPL itself.
void advertiseAddedPrinter(pappl_printer_t* printer, void* /*data*/) {
  if (!papplSystemIsRunning(papplPrinterGetSystem(printer))) return;
  std::array<char, 256> name{};
  if (papplPrinterGetDNSSDName(printer, name.data(), name.size()) != nullptr) {
    papplPrinterSetDNSSDName(printer, name.data());
  }
}

// Each printer, made or loaded: tarn-printer's settings and job pages, and DNS-SD.
void printerCreated(pappl_printer_t* printer, void* data) {
  addSettingsPage(printer);
  addJobPage(printer);
  advertiseAddedPrinter(printer, data);
}

// PAM's questions are answered with the password given; anything else is
// refused (there is nobody to ask).
struct Credentials {
  const char* password;
};

int answerPam(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  const auto* credentials = static_cast<const Credentials*>(data);
  auto* answers =
      static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
  if (answers == nullptr) return PAM_BUF_ERR;
  for (int index = 0; index < count; ++index) {
    const int style = messages[index]->msg_style;
    if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON) {
      answers[index].resp = strdup(credentials->password);
      if (answers[index].resp == nullptr) {
        for (int done = 0; done < index; ++done) std::free(answers[done].resp);
        std::free(answers);
        return PAM_BUF_ERR;
      }
    }
  }
  *responses = answers;
  return PAM_SUCCESS;
}

bool passwordIsRight(pappl_client_t* client, const char* service, const char* user, const char* password) {
  Credentials credentials{password};
  const pam_conv conversation{answerPam, &credentials};
  pam_handle_t* handle = nullptr;
  int result = pam_start(service, user, &conversation, &handle);
  if (result == PAM_SUCCESS) result = pam_set_item(handle, PAM_RHOST, papplClientGetHostName(client));
  if (result == PAM_SUCCESS) result = pam_authenticate(handle, PAM_SILENT);
  if (result == PAM_SUCCESS) result = pam_acct_mgmt(handle, PAM_SILENT);
  if (result != PAM_SUCCESS) {
    // The name is the client's: escaped, it cannot forge a line of the log.
    papplLogClient(client, PAPPL_LOGLEVEL_WARN, "Login of \"%s\" refused: %s",
                   tarn::text::escapedText(user).c_str(),
                   handle != nullptr ? pam_strerror(handle, result) : "PAM is not available");
  }
  if (handle != nullptr) pam_end(handle, result);
  return result == PAM_SUCCESS;
}

bool isMember(const char* user, gid_t group) {
  if (group == static_cast<gid_t>(-1)) return false;
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 16384> strings{};
  if (getpwnam_r(user, &entry, strings.data(), strings.size(), &found) != 0 || found == nullptr) return false;
  std::array<gid_t, 256> groups{};
  int count = static_cast<int>(groups.size());
  if (getgrouplist(user, found->pw_gid, groups.data(), &count) < 0) return false;
  for (int index = 0; index < count; ++index) {
    if (groups[static_cast<std::size_t>(index)] == group) return true;
  }
  return false;
}

// Who may do what. PAPPL asks with the printer's print group (none: every
// client prints, reads status and handles its own jobs) or with the admin
// group (the web pages that change anything, adding, changing and deleting
// printers, defaults, other users' jobs). Loopback is the host's own
// administration and is let through as before; the control socket never
// gets here. From any other address the admin logs in with HTTP Basic over
// TLS (PAPPL asks for TLS before it asks here) and must be a member of the
// admin group.
http_status_t permission(pappl_client_t* client, const char* group, gid_t groupId, void* data) {
  const auto* context = static_cast<const MainContext*>(data);
  http_t* http = papplClientGetHTTP(client);
  if (httpAddrLocalhost(httpGetAddress(http))) return HTTP_STATUS_CONTINUE;
  if (group == nullptr || context->adminGroup != group) {
    // Without a login the owner of a request is the user it names, as IPP
    // has it: so a phone may cancel the job it sent, and only that.
    ipp_t* request = papplClientGetRequest(client);
    const char* user =
        ippGetString(ippFindAttribute(request, "requesting-user-name", IPP_TAG_NAME), 0, nullptr);
    if (papplClientGetUsername(client) == nullptr && user != nullptr) papplClientSetUsername(client, user);
    return HTTP_STATUS_CONTINUE;
  }
  const char* field = httpGetField(http, HTTP_FIELD_AUTHORIZATION);
  if (field == nullptr || *field == '\0') return HTTP_STATUS_UNAUTHORIZED;
  if (std::strncmp(field, "Basic ", 6) != 0) return HTTP_STATUS_UNAUTHORIZED;
  std::array<char, 512> decoded{};
  int length = static_cast<int>(decoded.size());
  httpDecode64_2(decoded.data(), &length, field + 6);
  char* colon = std::strchr(decoded.data(), ':');
  if (colon == nullptr) return HTTP_STATUS_UNAUTHORIZED;
  *colon = '\0';
  const char* user = decoded.data();
  const bool known = passwordIsRight(client, context->authService.c_str(), user, colon + 1);
  const bool member = known && isMember(user, groupId);
  if (member) {
    papplLogClient(client, PAPPL_LOGLEVEL_INFO, "Administration by \"%s\".", user);
    papplClientSetUsername(client, user);
  }
  explicit_bzero(decoded.data(), decoded.size());
  // A wrong password may be tried again; a user outside the group may not.
  if (!known) return HTTP_STATUS_UNAUTHORIZED;
  return member ? HTTP_STATUS_CONTINUE : HTTP_STATUS_FORBIDDEN;
}

// PAPPL asks a second time, with the admin group, when the request is about
// another user's job.
bool adminCheckFollows(pappl_client_t* client, const char* group, const MainContext& context) {
  if (group != nullptr && context.adminGroup == group) {
    return false;
  }
  pappl_job_t* job = papplClientGetJob(client);
  const char* owner = job != nullptr ? papplJobGetUsername(job) : nullptr;
  const char* user = papplClientGetUsername(client);
  return owner != nullptr && std::strcmp(user != nullptr ? user : "", owner) != 0;
}

// PAPPL's authorization hook, which it calls for every request of a network
// client (loopback included, the control socket not) before it acts on it:
// who may do what, then, for a client let through, its document taken in
// (document_intake.h).
http_status_t authorize(pappl_client_t* client, const char* group, gid_t groupId, void* data) {
  const http_status_t verdict = permission(client, group, groupId, data);
  if (verdict == HTTP_STATUS_CONTINUE &&
      !adminCheckFollows(client, group, *static_cast<MainContext*>(data))) {
    takeDocument(client);
  }
  return verdict;
}

}  // namespace

pappl_system_t* makeSystem(int optionCount, cups_option_t* options, void* data) {
  auto* context = static_cast<MainContext*>(data);
  const int count = optionCount;
  const char* baseName = context->baseName;

  int port = 0;
  if (const char* value = cupsGetOption("server-port", count, options); value != nullptr) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || errno == ERANGE || number < 0 || number > 65535) {
      std::fprintf(stderr, "%s: Bad 'server-port' value.\n", baseName);
      return nullptr;
    }
    port = static_cast<int>(number);
  }
  const char* directory = cupsGetOption("spool-directory", count, options);
  const std::string spool = directory != nullptr ? std::string(directory) : spoolDirectory(baseName);
  const char* adminGroup = cupsGetOption("admin-group", count, options);
  context->adminGroup = adminGroup != nullptr ? adminGroup : defaultAdminGroup;
  const char* authService = cupsGetOption("auth-service", count, options);
  context->authService = authService != nullptr ? authService : defaultAuthService;

  pappl_system_t* system =
      papplSystemCreate(serverOptions(cupsGetOption("server-options", count, options)), baseName, port,
                        "_print,_universal", spool.c_str(), cupsGetOption("log-file", count, options),
                        logLevel(cupsGetOption("log-level", count, options)), nullptr, false);
  if (system == nullptr) return nullptr;
  papplSystemSetAdminGroup(system, context->adminGroup.c_str());
  papplSystemSetAuthCallback(system, "Basic", authorize, context);
  if (const char* name = cupsGetOption("server-hostname", count, options); name != nullptr) {
    papplSystemSetHostName(system, name);
  }
  papplSystemSetPrinterDrivers(system, driverCount, drivers.data(), pickDriver, printerCreated, fillDriver,
                               nullptr);
  // PAPPL takes filters only before the system runs.
  addPictureFilters(system);
  addRasterFilters(system);
  // The server's state (printers, settings, job history) is written by this
  // program (state_file.cc); the system made to list drivers has none.
  if (context->serving) {
    keepState(system, stateFilePath(baseName));
  }
  // A private server (one a sub-command started) has only its control
  // socket, and the system PAPPL makes to list the drivers none.
  if (context->serving && cupsGetOption("private-server", count, options) == nullptr) {
    const char* listen = cupsGetOption("listen", count, options);
    if (listen == nullptr) listen = cupsGetOption("listen-hostname", count, options);
    if (!papplSystemAddListeners(system, listen)) {
      std::fprintf(stderr, "%s: Cannot listen on %s.\n", baseName,
                   listen != nullptr ? listen : "the host's addresses");
      papplSystemDelete(system);
      return nullptr;
    }
  }
  return system;
}

}  // namespace tarn::printer

// PAPPL 1.3.1 lists the printers on DNS-SD (the Add Printer page, the
// devices sub-command) with a client it could not make when the system bus
// is missing, and avahi aborts the whole server on that null client. The
// program's own definition comes first for the library: with no client it
// reports "no browser", which PAPPL turns into an empty list with a message;
// otherwise it is avahi's own.
extern "C" __attribute__((visibility("default"))) void* avahi_service_browser_new(
    void* client, int interfaceIndex, int protocol, const char* type, const char* domain, int flags,
    void* callback, void* data) {
  if (client == nullptr) return nullptr;
  static const auto avahiOwn =
      tarn::printer::libraryOwn(avahi_service_browser_new, "avahi_service_browser_new");
  if (avahiOwn == nullptr) return nullptr;
  return avahiOwn(client, interfaceIndex, protocol, type, domain, flags, callback, data);
}
