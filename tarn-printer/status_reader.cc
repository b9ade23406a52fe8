// SPDX-License-Identifier: GPL-3.0-or-later
// The status read back: a thread of its own asks each printer that is not
// printing for its status in PJL, every few seconds, on a connection of its
// own, and the answer becomes the printer's state reasons. It is not done in
// PAPPL's status callback: PAPPL 1.3 calls that with the printer locked,
// and setting the reasons from there never returns. A printer that does not
// answer is not asked again for a while, so that a plain raw port costs one
// short wait now and then.

#include "status_reader.h"

#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Sends the query and reads until a status block has come or the wait is
// over. True with the status when the printer answered.
bool askPrinter(pappl_device_t* device, PrinterStatus& status) {
  if (papplDeviceWrite(device, statusQuery.data(), statusQuery.size()) < 0) {
    return false;
  }
  papplDeviceFlush(device);
  StatusReader reader;
  const Clock::time_point giveUp = Clock::now() + answerWait;
  char buffer[1024];
  while (Clock::now() < giveUp) {
    const ssize_t count = papplDeviceRead(device, buffer, sizeof buffer);
    if (count < 0) {
      return false;
    }
    if (count == 0) {
      continue;
    }
    const auto blocks = takeStatusBytes(reader, std::string_view(buffer, static_cast<std::size_t>(count)));
    if (!blocks.empty()) {
      status = blocks.back();
      return true;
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
  // A printer busy with a job is not asked: its connection is the job's.
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) {
    return;
  }
  PrinterStatus status;
  const bool answered = askPrinter(device, status);
  papplPrinterCloseDevice(printer);
  if (!answered) {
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
