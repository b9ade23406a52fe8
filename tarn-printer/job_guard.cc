// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_guard.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace tarn::printer {

namespace {

struct Outcome {
  bool finished = false;
  bool succeeded = false;
};

// The jobs started, and the printers being written to; one record for the
// whole program, as PAPPL's threads are.
struct Guards {
  std::mutex lock;
  std::condition_variable changed;
  std::map<JobKey, Outcome> jobs;
  std::set<int> busyPrinters;
};

// Finished jobs are forgotten past this many; a late second start of one
// would come within moments of the first.
constexpr std::size_t jobsKept = 256;
// A second start waits this long for the first to end; the first runs the
// job, and the second's outcome matters to PAPPL only as the job's state,
// which the first sets.
constexpr auto secondStartWait = std::chrono::seconds(5);

Guards& guards() {
  static Guards theGuards;
  return theGuards;
}

}  // namespace

bool claimJob(JobKey job, bool& succeeded) {
  Guards& record = guards();
  std::unique_lock hold(record.lock);
  if (auto known = record.jobs.find(job); known != record.jobs.end()) {
    const bool ended = record.changed.wait_for(hold, secondStartWait, [&] {
      const auto still = record.jobs.find(job);
      return still == record.jobs.end() || still->second.finished;
    });
    const auto still = record.jobs.find(job);
    succeeded = ended && still != record.jobs.end() && still->second.succeeded;
    return false;
  }
  while (record.jobs.size() >= jobsKept) {
    auto oldest = record.jobs.begin();
    while (oldest != record.jobs.end() && !oldest->second.finished) {
      ++oldest;
    }
    if (oldest == record.jobs.end()) {
      break;
    }
    record.jobs.erase(oldest);
  }
  record.jobs.emplace(job, Outcome{});
  return true;
}

void finishJob(JobKey job, bool succeeded) {
  Guards& record = guards();
  {
    std::lock_guard hold(record.lock);
    // Only a job claimed and still known is marked; an ended entry is not made again.
    if (auto known = record.jobs.find(job); known != record.jobs.end()) {
      known->second = Outcome{true, succeeded};
    }
  }
  record.changed.notify_all();
}

PrinterHold::PrinterHold(int heldPrinter) : printer(heldPrinter) {
  Guards& record = guards();
  std::unique_lock hold(record.lock);
  record.changed.wait(hold, [&] { return !record.busyPrinters.contains(printer); });
  record.busyPrinters.insert(printer);
}

PrinterHold::~PrinterHold() {
  Guards& record = guards();
  {
    std::lock_guard hold(record.lock);
    record.busyPrinters.erase(printer);
  }
  record.changed.notify_all();
}

}  // namespace tarn::printer
