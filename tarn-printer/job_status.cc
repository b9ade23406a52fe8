// SPDX-License-Identifier: GPL-3.0-or-later
// The read back during a job. PAPPL 1.3 reads a device only with a wait of
// its own (seconds on a silent printer), from the thread that also writes
// to it; so the job's connection is watched here on its descriptor, with
// poll, and read without waiting, from a thread that never writes.

#include "job_status.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "device_uri.h"
#include "pjl_status.h"
#include "status_reader.h"

namespace tarn::printer {

namespace {

// How often the listener looks whether the job has ended.
constexpr int listenMilliseconds = 100;

// The descriptor of a network printer's connection, or -1. PAPPL 1.3 gives
// no descriptor of a device; its socket device keeps it as the first member
// of its data. It is taken only when it is a stream socket connected to the
// device URI's port, so that a PAPPL keeping it elsewhere costs the read
// back, never a wrong descriptor.
int connectionOf(pappl_printer_t* printer, pappl_device_t* device) {
  const char* uri = papplPrinterGetDeviceURI(printer);
  std::string host;
  std::string port;
  const void* data = papplDeviceGetData(device);
  if (uri == nullptr || !socketHostAndPort(uri, host, port) || data == nullptr) {
    return -1;
  }
  const int socket = *static_cast<const int*>(data);
  int type = 0;
  socklen_t typeLength = sizeof type;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 ||
      type != SOCK_STREAM || ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
    return -1;
  }
  int peerPort = -1;
  if (peer.ss_family == AF_INET) {
    peerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
  } else if (peer.ss_family == AF_INET6) {
    peerPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
  }
  return peerPort == std::atoi(port.c_str()) ? socket : -1;
}

// Reads the printer's status blocks until the job ends or the connection
// does. A printer that never answers costs one poll of the descriptor each
// tenth of a second and nothing else.
void listen(pappl_printer_t* printer, int socket, const std::atomic<bool>& stopAsked) {
  StatusReader reader;
  std::array<char, 1024> buffer{};
  while (!stopAsked.load()) {
    pollfd watch{socket, POLLIN, 0};
    const int ready = ::poll(&watch, 1, listenMilliseconds);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0 || (watch.revents & POLLNVAL) != 0) {
      return;
    }
    if (ready == 0) {
      continue;
    }
    const ssize_t count = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      continue;
    }
    if (count <= 0) {
      return;  // the printer closed its side, or the connection failed: the job's write will say so
    }
    for (const PrinterStatus& status :
         takeStatusBytes(reader, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
      showStatus(printer, status);
    }
  }
}

}  // namespace

// The preamble goes to every network printer, whether or not it has answered
// the idle queries yet: the first job may come before the first query, and a
// printer that takes the job's own PJL takes this PJL job as well. No
// "@PJL USTATUS DEVICE=OFF" follows the job: the printer keeps the setting
// for the connection, which ends with the job, and the last sheets are still
// printing when the last byte has gone, which is when paper may run out.
JobStatusWatch::JobStatusWatch(pappl_job_t* job, pappl_device_t* device) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int socket = connectionOf(printer, device);
  if (socket < 0) {
    return;
  }
  if (papplDeviceWrite(device, unsolicitedStatusOn.data(), unsolicitedStatusOn.size()) < 0) {
    preambleFailed = true;
    return;
  }
  listener = std::thread(listen, printer, socket, std::cref(stopAsked));
}

JobStatusWatch::~JobStatusWatch() {
  stopAsked.store(true);
  if (listener.joinable()) {
    listener.join();
  }
}

}  // namespace tarn::printer
