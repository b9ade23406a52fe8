// SPDX-License-Identifier: GPL-3.0-or-later
// "tarn-printer shutdown" returns once the server has stopped. PAPPL's own
// sub-command only asks (and keeps its connection to the end): the server
// then finishes the job it prints (PAPPL gives it up to a minute) and closes
// its listeners when its loop has ended.

#include "server_stop.h"

#include <pappl/pappl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace tarn::printer {

namespace {

// PAPPL's wait for a printing job, and a little more.
constexpr auto stopWait = std::chrono::seconds(70);
constexpr auto lookEvery = std::chrono::milliseconds(200);

// The control socket PAPPL's sub-commands reach the server by: a user's
// own server in the temporary directory, root's in /run (or SNAP_COMMON).
std::string controlSocket(const std::string& base, uid_t user) {
  if (user != 0) {
    return std::string(papplGetTempDir()) + "/" + base + std::to_string(user) + ".sock";
  }
  if (const char* snap = std::getenv("SNAP_COMMON"); snap != nullptr) {
    return std::string(snap) + "/" + base + ".sock";
  }
  return "/run/" + base + ".sock";
}

// Whether a server takes connections on the socket.
bool serverAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    return false;
  }
  const bool answers = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return answers;
}

}  // namespace

int shutDownServer(const char* programName) {
  const std::string name(programName);
  const std::string base = name.substr(name.rfind('/') + 1);
  // As PAPPL's sub-commands do: the user's own server, else root's.
  std::string path = controlSocket(base, ::getuid());
  http_t* http =
      httpConnect2(path.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  if (http == nullptr && ::getuid() != 0) {
    path = controlSocket(base, 0);
    http = httpConnect2(path.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  }
  if (http == nullptr) {
    std::fprintf(stderr, "%s: Server is not running.\n", base.c_str());
    return 1;
  }
  ipp_t* request = ippNewRequest(IPP_OP_SHUTDOWN_ALL_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr, "ipp://localhost/ipp/system");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(http, request, "/ipp/system"));
  const ipp_status_t status = cupsLastError();
  httpClose(http);
  if (status != IPP_STATUS_OK) {
    std::fprintf(stderr, "%s: Unable to shutdown server: %s\n", base.c_str(), cupsLastErrorString());
    return 1;
  }
  const auto giveUp = std::chrono::steady_clock::now() + stopWait;
  while (serverAnswers(path)) {
    if (std::chrono::steady_clock::now() >= giveUp) {
      std::fprintf(stderr, "%s: The server is still stopping after %lld seconds.\n", base.c_str(),
                   static_cast<long long>(stopWait.count()));
      return 1;
    }
    std::this_thread::sleep_for(lookEvery);
  }
  return 0;
}

}  // namespace tarn::printer
