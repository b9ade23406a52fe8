// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace tarn::printer {

namespace {

using Clock = std::chrono::steady_clock;

// The milliseconds to wait for the next address: its own share, cut at the
// end of the whole wait.
int waitFor(std::chrono::milliseconds eachAddress, Clock::time_point giveUp) {
  const Clock::time_point now = Clock::now();
  // Zero, not a negative number, once the time is up: poll takes a negative timeout as no limit.
  if (now >= giveUp) {
    return 0;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - now);
  return static_cast<int>(std::min(left, eachAddress).count());
}

// Needs a non-blocking socket, or connect itself would wait past the limit. On false the socket is
// still open, and the caller closes it.
bool connectWithin(int socket, const addrinfo& address, int milliseconds) {
  if (::connect(socket, address.ai_addr, address.ai_addrlen) == 0) {
    return true;
  }
  if (errno != EINPROGRESS) {
    return false;
  }
  pollfd watch{socket, POLLOUT, 0};
  if (::poll(&watch, 1, milliseconds) != 1) {
    return false;
  }
  // A socket turns writable when its connection fails too, so only SO_ERROR tells success from
  // refusal.
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

int connectToPrinter(const std::string& host, const std::string& port, std::chrono::milliseconds eachAddress,
                     Clock::time_point giveUp) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    return -1;
  }
  // Frees the whole list on each return below; the loop moves its own pointer, not this one.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
    if (socket < 0) {
      continue;
    }
    // The wait is worked out anew for each address: with 3000 ms each and 5000 ms in all, a first
    // address that times out leaves the second about 2000.
    if (connectWithin(socket, *address, waitFor(eachAddress, giveUp))) {
      return socket;
    }
    ::close(socket);
  }
  return -1;
}

int socketPort(int descriptor, SocketEnd end) {
  // Large enough for either family, whose structure is picked by ss_family below.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* named = reinterpret_cast<sockaddr*>(&address);
  if ((end == SocketEnd::local ? ::getsockname(descriptor, named, &length)
                               : ::getpeername(descriptor, named, &length)) != 0) {
    return -1;
  }
  if (address.ss_family == AF_INET) {
    // The port is stored high byte first: 9100 is 0x23 0x8C, which a little-endian machine would
    // otherwise read as 35875.
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return -1;
}

}  // namespace tarn::printer
