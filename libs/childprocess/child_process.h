// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tarn::childprocess {

// The standard descriptors a child starts with. An input of -1 is
// /dev/null, so that the child never reads what its parent was given.
struct ChildStreams {
  int input = -1;
  int output = -1;
  int error = -1;
};

// Starts `program` (a path, never through a shell) with exactly these
// arguments, argument zero included, and exactly this environment. The child
// gets SIGTERM, SIGINT and SIGPIPE at their default actions and no signal
// blocked, whatever its parent ignores or blocks, so that a cancel reaches
// it; every descriptor past the three standard ones is closed in it.
// Returns 0 with `process` set, or the error number when it could not start.
[[nodiscard]] int startChild(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, const ChildStreams& streams,
                             pid_t& process);

// The program `name` in the directory of this program's resolved executable,
// where the project's programs lie beside each other (tarn beside tarn-cups,
// tarn-cups beside tarn-printer); empty when this program's own path is
// unknown.
[[nodiscard]] std::string besideThisProgram(const std::string& name);

// A child program owned by the object: started by start(), asked to stop
// with SIGTERM and killed with SIGKILL once it has had its time, and reaped
// by wait() or, at the latest, by the destructor, which kills a child still
// running. The owner's loop calls killIfOverdue() as it goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts it as startChild does. Returns 0, or the error number when it
  // could not start.
  [[nodiscard]] int start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const ChildStreams& streams);

  // SIGTERM now (once), and SIGKILL when it has not ended within `grace`.
  void stop(std::chrono::milliseconds grace);
  // Sends the SIGKILL once the time given to stop() has passed.
  void killIfOverdue();
  // True once stop() has been called.
  [[nodiscard]] bool stopAsked() const { return stopAsked_; }

  // Waits for the child's end, SIGKILL included if stop() was called and its
  // time runs out meanwhile. Returns its wait status (-1 when it never ran).
  int wait();

  [[nodiscard]] pid_t id() const { return process_; }

 private:
  pid_t process_ = -1;
  bool reaped_ = false;
  bool stopAsked_ = false;
  bool killed_ = false;
  int status_ = -1;
  std::chrono::steady_clock::time_point killAt_{};
};

}  // namespace tarn::childprocess
