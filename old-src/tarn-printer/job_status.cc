// SPDX-License-Identifier: GPL-3.0-or-later
// The read back during a job. PAPPL 1.3 reads a device only with a wait of
// its own (seconds on a silent printer), from the thread that also writes
// to it; so the job's connection is watched here on its descriptor, with
// poll, and read without waiting, from a thread that never writes.

#include "job_status.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device_uri.h"
#include "pjl_status.h"
#include "status_reader.h"

namespace tarn::printer {

namespace {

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

// Reads the printer's status blocks until the job ends (its stop signal
// wakes the poll at once, so that the end of a job waits for nothing) or
// the connection does. A printer that never answers costs a sleeping thread.
void listen(pappl_printer_t* printer, int socket, int stopSignal) {
  StatusReader reader;
  std::array<char, 1024> buffer{};
  for (;;) {
    std::array<pollfd, 2> watch{pollfd{socket, POLLIN, 0}, pollfd{stopSignal, POLLIN, 0}};
    const int ready = ::poll(watch.data(), watch.size(), -1);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0 || watch[1].revents != 0 || (watch[0].revents & POLLNVAL) != 0) {
      return;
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
// for the connection, which ends with the job, and once the job is sent the
// idle queries take over on connections of their own; an OFF would only be
// one more PJL job after the job's own end, on a connection nobody reads.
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
  stopSignal = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopSignal < 0) {
    return;  // no read back for this job; it prints all the same
  }
  listener = std::thread(listen, printer, socket, stopSignal);
}

JobStatusWatch::~JobStatusWatch() {
  if (listener.joinable()) {
    const std::uint64_t one = 1;
    // An eventfd takes the write at once: its count is far from full.
    [[maybe_unused]] const ssize_t written = ::write(stopSignal, &one, sizeof one);
    listener.join();
  }
  if (stopSignal >= 0) {
    ::close(stopSignal);
  }
}

}  // namespace tarn::printer
