// SPDX-License-Identifier: GPL-3.0-or-later
// The status read back: a thread of its own asks each network printer that
// is not printing for its status in PJL, every few seconds, on a connection
// of its own, and the answer becomes the printer's state reasons. It is not done in
// PAPPL's status callback: PAPPL 1.3 calls that with the printer locked,
// and setting the reasons from there never returns. A printer that does not
// answer is not asked again for a while, so that a plain raw port costs one
// short wait now and then.

#include "status_reader.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device_uri.h"
#include "pjl_status.h"

namespace tarn::printer {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto answerWait = std::chrono::seconds(2);
constexpr auto silentPause = std::chrono::minutes(5);
constexpr auto askEvery = std::chrono::seconds(3);
constexpr std::string_view panelLabel = "Printer panel: ";

struct PrinterMemory {
  Clock::time_point askAgain{};  // a silent printer is left alone until then
  std::string display;
};

// What is known of each printer's answers, by its number.
struct StatusMemory {
  std::mutex lock;
  std::map<int, PrinterMemory> printers;
};

StatusMemory& memory() {
  static StatusMemory theMemory;
  return theMemory;
}

// Our reasons and PAPPL's. PAPPL 1.3 has no offline-report: a printer that
// says it is offline is 'offline'. Its printer-state-reasons leave out
// door-open (the attribute is then missing altogether when it is the only
// reason), so an open door is cover-open as well, which it does give.
constexpr std::array<std::pair<unsigned, unsigned>, 6> reasonTable = {{
    {reasonMediaEmpty, PAPPL_PREASON_MEDIA_EMPTY},
    {reasonMediaNeeded, PAPPL_PREASON_MEDIA_NEEDED},
    {reasonDoorOpen, PAPPL_PREASON_DOOR_OPEN | PAPPL_PREASON_COVER_OPEN},
    {reasonTonerLow, PAPPL_PREASON_TONER_LOW},
    {reasonOffline, PAPPL_PREASON_OFFLINE},
    {reasonMediaJam, PAPPL_PREASON_MEDIA_JAM},
}};

pappl_preason_t reasonBits(unsigned reasons) {
  unsigned bits = 0;
  for (const auto& [ours, papplBit] : reasonTable) {
    if ((reasons & ours) != 0) {
      bits |= papplBit;
    }
  }
  return static_cast<pappl_preason_t>(bits);
}

// Closes the socket on every way out.
struct SocketHold {
  int socket = -1;
  SocketHold(const SocketHold&) = delete;
  SocketHold& operator=(const SocketHold&) = delete;
  explicit SocketHold(int descriptor) : socket(descriptor) {}
  ~SocketHold() {
    if (socket >= 0) {
      ::close(socket);
    }
  }
};

int millisecondsUntil(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Connects to the raw port within the wait: true when connected.
bool connectWithin(int socket, const addrinfo& address, Clock::time_point giveUp) {
  if (::connect(socket, address.ai_addr, address.ai_addrlen) == 0) {
    return true;
  }
  if (errno != EINPROGRESS) {
    return false;
  }
  pollfd watch{socket, POLLOUT, 0};
  if (::poll(&watch, 1, millisecondsUntil(giveUp)) != 1) {
    return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Asks a network printer on its raw port, on a connection of this program's
// own, every wait bounded: PAPPL's device reads wait for as long as a silent
// printer keeps the connection open. True with the status when the printer
// answered within the wait.
bool askOverSocket(const std::string& host, const std::string& port, PrinterStatus& status) {
  const Clock::time_point giveUp = Clock::now() + answerWait;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    SocketHold connection(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                   address->ai_protocol));
    if (connection.socket < 0 || !connectWithin(connection.socket, *address, giveUp)) {
      continue;
    }
    if (::send(connection.socket, statusQuery.data(), statusQuery.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(statusQuery.size())) {
      return false;
    }
    StatusReader reader;
    std::array<char, 1024> buffer{};
    for (;;) {
      pollfd watch{connection.socket, POLLIN, 0};
      if (::poll(&watch, 1, millisecondsUntil(giveUp)) != 1) {
        return false;
      }
      const ssize_t count = ::recv(connection.socket, buffer.data(), buffer.size(), 0);
      if (count <= 0) {
        return false;
      }
      const auto blocks =
          takeStatusBytes(reader, std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      if (!blocks.empty()) {
        status = blocks.back();
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void showStatus(pappl_printer_t* printer, const PrinterStatus& status) {
  const pappl_preason_t reasons = reasonBits(reasonsOf(status));
  papplPrinterSetReasons(printer, reasons,
                         static_cast<pappl_preason_t>(reasonBits(allStatusReasons) & ~reasons));
  std::string shownBefore;
  {
    std::lock_guard hold(memory().lock);
    PrinterMemory& known = memory().printers[papplPrinterGetID(printer)];
    if (known.display == status.display) {
      return;
    }
    shownBefore = known.display;
    known.display = status.display;
  }
  papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "The printer says %d \"%s\"%s", status.code,
                  status.display.c_str(), status.online ? "" : ", offline");
  // PAPPL 1.3 keeps printer-state-message to itself; the panel's text goes
  // on the printer's web page, in its status section.
  if (!shownBefore.empty()) {
    papplPrinterRemoveLink(printer, (std::string(panelLabel) + shownBefore).c_str());
  }
  if (!status.display.empty()) {
    char path[256];
    papplPrinterGetPath(printer, nullptr, path, sizeof path);
    papplPrinterAddLink(printer, (std::string(panelLabel) + status.display).c_str(), path,
                        PAPPL_LOPTIONS_STATUS);
  }
}

namespace {

void readPrinterStatus(pappl_printer_t* printer) {
  const int number = papplPrinterGetID(printer);
  {
    std::lock_guard hold(memory().lock);
    if (Clock::now() < memory().printers[number].askAgain) {
      return;
    }
  }
  // A printer busy with a job is not asked: it is reading the job. Only a
  // network printer is asked; a USB printer is just printed to.
  const char* uri = papplPrinterGetDeviceURI(printer);
  std::string host;
  std::string port;
  if (papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING || uri == nullptr ||
      !socketHostAndPort(uri, host, port)) {
    return;
  }
  PrinterStatus status;
  if (!askOverSocket(host, port, status)) {
    std::lock_guard hold(memory().lock);
    memory().printers[number].askAgain = Clock::now() + silentPause;
    papplLogPrinter(printer, PAPPL_LOGLEVEL_DEBUG,
                    "The printer does not answer in PJL; it is just printed to");
    return;
  }
  showStatus(printer, status);
}

void collectPrinter(pappl_printer_t* printer, void* numbers) {
  static_cast<std::vector<int>*>(numbers)->push_back(papplPrinterGetID(printer));
}

// Asks every printer in turn, by number: a printer deleted meanwhile is
// simply not found.
void watchLoop(pappl_system_t* system) {
  while (!papplSystemIsShutdown(system)) {
    std::this_thread::sleep_for(askEvery);
    if (!papplSystemIsRunning(system)) {
      continue;
    }
    std::vector<int> numbers;
    papplSystemIteratePrinters(system, collectPrinter, &numbers);
    for (int number : numbers) {
      if (pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, number, nullptr)) {
        readPrinterStatus(printer);
      }
    }
  }
}

}  // namespace

void watchPrinters(pappl_system_t* system) {
  static std::once_flag started;
  std::call_once(started, [system] { std::thread(watchLoop, system).detach(); });
}

}  // namespace tarn::printer
