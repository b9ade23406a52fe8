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
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device_uri.h"
#include "pjl_status.h"
#include "printer_socket.h"
#include "server_life.h"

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
  std::mutex lock;  // also held while the watch uses one of PAPPL's printers
  std::condition_variable wake;
  std::map<int, PrinterMemory> printers;
  std::set<int> deleted;    // printers PAPPL has deleted or is deleting
  bool sawRunning = false;  // the system has run
  bool stopAsked = false;
  std::thread watcher;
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

// Asks a network printer on its raw port, on a connection of this program's
// own, every wait bounded: PAPPL's device reads wait for as long as a silent
// printer keeps the connection open. True with the status when the printer
// answered within the wait.
bool askOverSocket(const std::string& host, const std::string& port, PrinterStatus& status) {
  const Clock::time_point giveUp = Clock::now() + answerWait;
  SocketHold connection(connectToPrinter(host, port, answerWait, giveUp));
  if (connection.socket < 0) {
    return false;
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

// Sets the printer's reasons and panel link; called with the memory locked,
// so that the link's removal and addition are one change.
void showStatusLocked(pappl_printer_t* printer, const PrinterStatus& status) {
  const pappl_preason_t reasons = reasonBits(reasonsOf(status));
  papplPrinterSetReasons(printer, reasons,
                         static_cast<pappl_preason_t>(reasonBits(allStatusReasons) & ~reasons));
  PrinterMemory& known = memory().printers[papplPrinterGetID(printer)];
  if (known.display == status.display) {
    return;
  }
  const std::string shownBefore = known.display;
  known.display = status.display;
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

}  // namespace

// The job's printer lives while the job is processing: PAPPL defers the
// deletion of a printer that prints to the end of its job.
void showJobStatus(pappl_job_t* job, const PrinterStatus& status) {
  std::lock_guard hold(memory().lock);
  showStatusLocked(papplJobGetPrinter(job), status);
}

namespace {

// The printer by its number, or null when it is gone or going: looked up
// afresh after every wait. The memory's lock must be held while the
// pointer is used (a deletion waits for it in forgetPrinter).
pappl_printer_t* livePrinter(pappl_printer_t* found, int number) {
  return found != nullptr && !memory().deleted.contains(number) ? found : nullptr;
}

void readPrinterStatus(pappl_system_t* system, int number) {
  StatusMemory& record = memory();
  std::string host;
  std::string port;
  {
    pappl_printer_t* found = papplSystemFindPrinter(system, nullptr, number, nullptr);
    std::lock_guard hold(record.lock);
    pappl_printer_t* printer = livePrinter(found, number);
    if (printer == nullptr || Clock::now() < record.printers[number].askAgain) {
      return;
    }
    // A printer busy with a job is not asked: it is reading the job. Only a
    // network printer is asked; a USB printer is just printed to.
    const char* uri = papplPrinterGetDeviceURI(printer);
    if (papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING || uri == nullptr ||
        !socketHostAndPort(uri, host, port)) {
      return;
    }
  }
  // The query waits for the printer with no printer of PAPPL's at hand.
  PrinterStatus status;
  const bool answered = askOverSocket(host, port, status);
  pappl_printer_t* found = papplSystemFindPrinter(system, nullptr, number, nullptr);
  std::lock_guard hold(record.lock);
  pappl_printer_t* printer = livePrinter(found, number);
  if (printer == nullptr || record.stopAsked) {
    return;
  }
  if (!answered) {
    record.printers[number].askAgain = Clock::now() + silentPause;
    papplLogPrinter(printer, PAPPL_LOGLEVEL_DEBUG,
                    "The printer does not answer in PJL; it is just printed to");
    return;
  }
  showStatusLocked(printer, status);
}

void collectPrinter(pappl_printer_t* printer, void* numbers) {
  static_cast<std::vector<int>*>(numbers)->push_back(papplPrinterGetID(printer));
}

bool watchGoesOn(pappl_system_t* system) {
  // PAPPL 1.3 counts a system that has not started running yet as shut down.
  return !memory().stopAsked && !serverStopping() && !(memory().sawRunning && papplSystemIsShutdown(system));
}

// Asks every printer in turn, by number: a printer deleted meanwhile is
// simply not found. Ends when the server stops.
void watchLoop(pappl_system_t* system) {
  StatusMemory& record = memory();
  for (;;) {
    {
      std::unique_lock hold(record.lock);
      record.wake.wait_for(hold, askEvery, [&] { return record.stopAsked; });
    }
    {
      std::lock_guard hold(record.lock);
      if (!watchGoesOn(system)) {
        return;
      }
    }
    if (!papplSystemIsRunning(system)) {
      continue;
    }
    {
      std::lock_guard hold(record.lock);
      record.sawRunning = true;
    }
    std::vector<int> numbers;
    papplSystemIteratePrinters(system, collectPrinter, &numbers);
    for (int number : numbers) {
      readPrinterStatus(system, number);
    }
  }
}

}  // namespace

void watchPrinters(pappl_system_t* system) {
  StatusMemory& record = memory();
  std::lock_guard hold(record.lock);
  if (!record.watcher.joinable() && !record.stopAsked) {
    record.watcher = std::thread(watchLoop, system);
  }
}

void forgetPrinter(pappl_printer_t* printer) {
  StatusMemory& record = memory();
  std::thread ending;
  {
    std::lock_guard hold(record.lock);
    record.deleted.insert(papplPrinterGetID(printer));
    record.printers.erase(papplPrinterGetID(printer));
    // The system's end: PAPPL deletes its printers once it has stopped
    // running. The watch must not outlive the system. (A printer deleted
    // while the system runs is deleted with the system locked: only the
    // check that takes no lock may be made here.)
    if (record.sawRunning && papplSystemIsShutdown(papplPrinterGetSystem(printer))) {
      record.stopAsked = true;
      ending = std::move(record.watcher);
    }
  }
  record.wake.notify_all();
  if (ending.joinable()) {
    ending.join();
  }
}

void stopWatchingPrinters() {
  StatusMemory& record = memory();
  std::thread ending;
  {
    std::lock_guard hold(record.lock);
    record.stopAsked = true;
    ending = std::move(record.watcher);
  }
  record.wake.notify_all();
  if (ending.joinable()) {
    ending.join();
  }
}

}  // namespace tarn::printer
