// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_guard.h"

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

Guards& guards() {
  static Guards theGuards;
  return theGuards;
}

}  // namespace

bool claimJob(JobKey job, bool& succeeded) {
  Guards& record = guards();
  std::unique_lock hold(record.lock);
  if (record.jobs.contains(job)) {
    record.changed.wait(hold, [&] { return record.jobs[job].finished; });
    succeeded = record.jobs[job].succeeded;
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
  record.jobs[job] = Outcome{};
  return true;
}

void finishJob(JobKey job, bool succeeded) {
  Guards& record = guards();
  {
    std::lock_guard hold(record.lock);
    record.jobs[job] = Outcome{true, succeeded};
  }
  record.changed.notify_all();
}

void holdPrinter(int printer) {
  Guards& record = guards();
  std::unique_lock hold(record.lock);
  record.changed.wait(hold, [&] { return !record.busyPrinters.contains(printer); });
  record.busyPrinters.insert(printer);
}

void releasePrinter(int printer) {
  Guards& record = guards();
  {
    std::lock_guard hold(record.lock);
    record.busyPrinters.erase(printer);
  }
  record.changed.notify_all();
}

}  // namespace tarn::printer
