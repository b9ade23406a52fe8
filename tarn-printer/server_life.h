// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <string_view>

namespace tarn::printer {

// The state file PAPPL's main loop keeps for this program, found as it finds
// it: $SNAP_COMMON, /var/lib for root, $XDG_CONFIG_HOME, ~/.config, or the
// temporary directory.
[[nodiscard]] std::string stateFilePath(const char* baseName);

// Puts back the jobs a crash left processing (state_recovery.h) in the
// state file itself, before the server starts; false when
// the file could not be rewritten (then it is left as it was).
bool recoverStateFile(const std::string& path);

// Watches for the server's stop (SIGTERM, SIGINT) once PAPPL's system runs:
// PAPPL 1.3 then waits up to a minute for every active job, pending ones
// included. Here a job being printed ends its output at once and the server
// ends within a few seconds: the state is saved with that job still
// processing (so it is printed again after the next start) and the waiting
// jobs pending. The jobs waiting in the loaded state are started as well.
void watchServerStop(pappl_system_t* system, const std::string& statePath);

// True once the server has been asked to stop.
[[nodiscard]] bool serverStopping();

// A job being printed, for the stop: it waits for the jobs that print to
// end their output (each then waits for the end here, so that it stays
// processing in the saved state).
class PrintingJob {
 public:
  PrintingJob(const PrintingJob&) = delete;
  PrintingJob& operator=(const PrintingJob&) = delete;
  PrintingJob();
  ~PrintingJob();
  // After the job's output has ended: when the server stops, never returns.
  void parkWhenStopping();

 private:
  bool counted = true;
};

}  // namespace tarn::printer
