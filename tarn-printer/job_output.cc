// SPDX-License-Identifier: GPL-3.0-or-later
// The job's output. PAPPL 1.3 keeps a network printer's connection open
// from one job to the next while jobs are waiting, writes it with a
// blocking write and closes it with data unread (which resets it and loses
// what the printer had not read yet). So tarn-printer takes the connection
// over for the job: it writes without waiting, reads the printer's status
// meanwhile, and ends each job's connection in order. The next job finds
// the connection ended and opens a new one on the same descriptor, which
// PAPPL closes as its own in the end.

#include "job_output.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "device_uri.h"
#include "printer_socket.h"
#include "server_life.h"
#include "status_reader.h"

namespace tarn::printer {

namespace {

constexpr int sliceMilliseconds = 250;
// A cancelled job's last bytes (the printer reset) wait this long for a
// printer that has stopped reading.
constexpr int cancelWaitSlices = 5 * 1000 / sliceMilliseconds;
// The server's stop waits less: it must end within seconds.
constexpr int stopWaitSlices = 2 * 1000 / sliceMilliseconds;
// After the job's last byte, the printer's own close is waited for this long;
// a printer that keeps its side open has taken the job all the same.
constexpr int closeWaitSlices = 10 * 1000 / sliceMilliseconds;
constexpr auto connectWait = std::chrono::seconds(30);

// A stream socket of the internet families, the first member of PAPPL's
// socket device data, or -1.
int socketOf(pappl_device_t* device) {
  const void* data = papplDeviceGetData(device);
  if (data == nullptr) {
    return -1;
  }
  const int descriptor = *static_cast<const int*>(data);
  int type = 0;
  int domain = 0;
  socklen_t length = sizeof type;
  if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
      type != SOCK_STREAM) {
    return -1;
  }
  length = sizeof domain;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 ||
      (domain != AF_INET && domain != AF_INET6)) {
    return -1;
  }
  return descriptor;
}

bool connectionUp(int descriptor) {
  tcp_info info{};
  socklen_t length = sizeof info;
  return ::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
         info.tcpi_state == TCP_ESTABLISHED;
}

// A new connection to the printer, put in place of the ended one under the
// same descriptor; false when the printer cannot be reached.
bool reconnect(int descriptor, const std::string& host, const std::string& port) {
  const int fresh = connectToPrinter(host, port, connectWait, std::chrono::steady_clock::time_point::max());
  if (fresh < 0) {
    return false;
  }
  // PAPPL's descriptor is a blocking one; this program's writes do not wait either way.
  ::fcntl(fresh, F_SETFL, ::fcntl(fresh, F_GETFL) & ~O_NONBLOCK);
  const bool placed = ::dup3(fresh, descriptor, O_CLOEXEC) == descriptor;
  ::close(fresh);
  return placed;
}

std::string errorText(int error) {
  return error == EPIPE || error == ECONNRESET ? "the printer closed the connection"
                                               : std::string(std::strerror(error));
}

}  // namespace

JobOutput::JobOutput(pappl_job_t* theJob, pappl_device_t* theDevice) : job(theJob), device(theDevice) {
  const char* uri = papplPrinterGetDeviceURI(papplJobGetPrinter(job));
  std::string host;
  std::string port;
  const int descriptor = socketOf(device);
  if (uri == nullptr || !socketHostAndPort(uri, host, port) || descriptor < 0) {
    return;
  }
  if (connectionUp(descriptor)) {
    // Only the connection to the device URI's port is taken, so that a
    // PAPPL keeping its data otherwise costs the read back, never a wrong descriptor.
    if (socketPort(descriptor, SocketEnd::peer) == std::atoi(port.c_str())) {
      socket = descriptor;
    }
    return;
  }
  // The last job ended the connection (or the printer did): a new one.
  if (!reconnect(descriptor, host, port)) {
    fail("Cannot connect to the printer at " + host + " port " + port);
    return;
  }
  socket = descriptor;
}

void JobOutput::fail(std::string text) {
  if (failureText.empty()) {
    failureText = std::move(text);
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", failureText.c_str());
  }
}

void JobOutput::readAvailable() {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count == 0) {
      // The printer may still read; its end of file is not looked for
      // again (it would wake every wait at once).
      peerEnded = true;
      return;
    }
    if (count < 0) {
      // A reset's error is reported once, to whoever reads it first: it is
      // kept for the write or the wait that follows.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && readError == 0) {
        readError = errno;
      }
      return;
    }
    for (const PrinterStatus& status :
         takeStatusBytes(reader, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
      showJobStatus(job, status);
    }
  }
}

// The printer's end of the connection, as the failure when it has failed.
bool JobOutput::connectionFailed() {
  int error = readError;
  socklen_t length = sizeof error;
  if (error == 0 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    error = 0;
  }
  tcp_info info{};
  socklen_t infoLength = sizeof info;
  // A reset connection is closed, with its error taken by then perhaps.
  if (error == 0 && ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0 &&
      info.tcpi_state == TCP_CLOSE) {
    error = ECONNRESET;
  }
  if (error == 0) {
    return false;
  }
  fail("The printer closed the connection before it took the whole job (" + errorText(error) + ")");
  return true;
}

void JobOutput::takeStatus() {
  if (socket >= 0 && !ended) {
    readAvailable();
  }
}

// A cancelled job (or one the server's stop ends) waits a few seconds more
// for a printer that has stopped reading, then gives up.
bool JobOutput::giveUpOnCancel() {
  if (cancelWaits < 0 && (papplJobIsCanceled(job) || serverStopping())) {
    cancelWaits = serverStopping() ? stopWaitSlices : cancelWaitSlices;
  }
  if (cancelWaits >= 0 && cancelWaits-- == 0) {
    fail(serverStopping() ? "The server stopped while the printer was not reading"
                          : "Job cancelled while the printer was not reading");
    // What is queued for the printer goes no further.
    ::shutdown(socket, SHUT_RDWR);
    return true;
  }
  return false;
}

bool JobOutput::waitWritable() {
  for (;;) {
    pollfd watch{socket, static_cast<short>(POLLOUT | (peerEnded ? 0 : POLLIN)), 0};
    const int ready = ::poll(&watch, 1, sliceMilliseconds);
    if (ready < 0 && errno != EINTR) {
      fail("Cannot write to the printer: " + std::string(std::strerror(errno)));
      return false;
    }
    if (ready > 0 && (watch.revents & POLLIN) != 0) {
      readAvailable();
      if (readError != 0 && connectionFailed()) {
        return false;
      }
    }
    if (ready > 0 && (watch.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      return true;
    }
    if (giveUpOnCancel()) {
      return false;
    }
  }
}

bool JobOutput::sendNow(std::string_view bytes) {
  if (socket < 0) {
    if (papplDeviceWrite(device, bytes.data(), bytes.size()) < 0) {
      fail("The printer does not take the job's data");
      return false;
    }
    return true;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      if (cancelWaits >= 0) {
        cancelWaits = serverStopping() ? stopWaitSlices : cancelWaitSlices;  // the printer reads again
      }
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      fail("The printer closed the connection before it took the whole job (" + errorText(errno) + ")");
      return false;
    }
    if (!waitWritable()) {
      return false;
    }
  }
  return true;
}

bool JobOutput::send(std::string_view bytes) {
  if (failed()) {
    return false;
  }
  if (bytes.empty()) {
    return true;
  }
  if (!started) {
    started = true;
    // The preamble goes to network printers only: on them the job's
    // connection is read back.
    if (socket >= 0 && !sendNow(unsolicitedStatusOn)) {
      return false;
    }
  }
  return sendNow(bytes);
}

bool JobOutput::finish() {
  if (failed()) {
    return false;
  }
  if (socket < 0) {
    papplDeviceFlush(device);
    return true;
  }
  // Every byte acknowledged by the printer: nothing left in the send queue.
  int lowest = -1;
  for (;;) {
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) != 0) {
      fail("Cannot follow the printer's connection: " + std::string(std::strerror(errno)));
      return false;
    }
    // A reset leaves the count of bytes not acknowledged as it was, and
    // its error may have been taken by a read: the connection's state tells.
    if (connectionFailed()) {
      return false;
    }
    // A reset empties the queue as well: an empty queue counts on a live connection.
    if (queued == 0 && connectionUp(socket)) {
      break;
    }
    if (queued == 0) {
      tcp_info info{};
      socklen_t infoLength = sizeof info;
      if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &infoLength) == 0 &&
          info.tcpi_state == TCP_CLOSE_WAIT) {
        break;  // the printer has closed its side after taking everything
      }
      fail("The printer closed the connection before it took the whole job");
      return false;
    }
    // A cancelled job's end waits on while the printer goes on taking it.
    if (lowest < 0 || queued < lowest) {
      lowest = queued;
      if (cancelWaits >= 0) {
        cancelWaits = serverStopping() ? stopWaitSlices : cancelWaitSlices;
      }
    }
    // Once the printer has closed its side, this waits the slice out.
    pollfd watch{socket, static_cast<short>(peerEnded ? 0 : POLLIN), 0};
    if (::poll(&watch, 1, sliceMilliseconds) > 0 && (watch.revents & POLLIN) != 0) {
      readAvailable();
    }
    if (peerEnded && (watch.revents & (POLLHUP | POLLERR)) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(sliceMilliseconds));
    }
    if (giveUpOnCancel()) {
      return false;
    }
  }
  if (::shutdown(socket, SHUT_WR) != 0) {
    // A reset that came just now leaves the socket unconnected.
    if (errno == ENOTCONN && connectionFailed()) {
      return false;
    }
    fail("Cannot end the printer's connection: " + std::string(std::strerror(errno)));
    return false;
  }
  // What the printer still says is read to its end, so that the close
  // finds nothing unread and ends the connection in order.
  std::array<char, 4096> buffer{};
  for (int slices = closeWaitSlices; slices > 0; --slices) {
    pollfd watch{socket, POLLIN, 0};
    if (::poll(&watch, 1, sliceMilliseconds) <= 0) {
      continue;
    }
    const ssize_t count = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count == 0) {
      break;  // the printer's own close, after it read the job's end
    }
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      // A printer that closes with the job unread resets the connection.
      fail("The printer closed the connection before it took the whole job (" + errorText(errno) + ")");
      return false;
    }
    if (count > 0) {
      for (const PrinterStatus& status :
           takeStatusBytes(reader, std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
        showJobStatus(job, status);
      }
    }
  }
  ended = true;
  return true;
}

}  // namespace tarn::printer
