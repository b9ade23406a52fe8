// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <thread>

namespace tarn::printer {

// The status read back while a job is sent to a network printer. Made
// before the job's first byte: it sends the preamble that turns on the
// printer's unsolicited status, then a thread of its own reads what the
// printer sends back on the job's connection and shows it as the printer's
// state reasons, as the idle queries do. The sending never waits for it:
// when the printer stops reading (paper out), the job's write waits, and
// this thread still hears why. Ended (the thread joined) before the job
// gives its connection back to PAPPL.
struct JobStatusWatch {
  JobStatusWatch(const JobStatusWatch&) = delete;
  JobStatusWatch& operator=(const JobStatusWatch&) = delete;
  JobStatusWatch(pappl_job_t* job, pappl_device_t* device);
  ~JobStatusWatch();
  bool preambleFailed = false;  // the printer did not take the preamble
  int stopSignal = -1;          // an eventfd: written when the job has ended
  std::thread listener;
};

}  // namespace tarn::printer
