// SPDX-License-Identifier: GPL-3.0-or-later
// The progress channel: lines for the program that runs tarn, on a
// descriptor it hands over and names in TARN_PROGRESS_FD. As on the
// console, lines that come within a twentieth of a second of the last write
// are held on and go out together with the next line after that time, when
// they fill the buffer, before tarn waits, before the run-time error report
// and before the program ends: the reader gets every line, and a job of ten
// thousand pages does not wake it ten thousand times.

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace tarn::platform {

namespace {

using Clock = std::chrono::steady_clock;

struct ProgressChannel {
  int descriptor = -1;
  Clock::time_point lastWrite{};
  std::array<char, 4096> held{};  // whole lines not written yet
  std::size_t heldLength = 0;
};
ProgressChannel progress;

}  // namespace

namespace posix {

void openProgressChannel() {
  progress.descriptor = -1;
  progress.heldLength = 0;
  const std::string_view named = environmentValue("TARN_PROGRESS_FD");
  if (named.empty() || named.size() > 4) {
    return;
  }
  int descriptor = 0;
  for (char c : named) {
    if (c < '0' || c > '9') {
      return;
    }
    descriptor = descriptor * 10 + (c - '0');
  }
  // Only a descriptor open at the start, and only a pipe or a socket: never
  // the standard three (the printer may be the standard output), nor a file
  // or device that would take the lines into something else.
  struct stat status {};
  if (descriptor < 3 || ::fstat(descriptor, &status) != 0 ||
      !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
    return;
  }
  // A printer command that tarn starts does not inherit it.
  (void)::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  progress.descriptor = descriptor;
}

bool progressHoldsLines() { return progress.heldLength > 0; }

void sendHeldProgress() {
  if (progress.heldLength == 0) {
    return;
  }
  // A reader that has gone is no reason to stop the job.
  (void)writeAll(progress.descriptor, progress.held.data(), progress.heldLength);
  progress.heldLength = 0;
  progress.lastWrite = Clock::now();
}

}  // namespace posix

void progressWrite(std::string_view line) {
  if (progress.descriptor < 0) {
    return;
  }
  if (progress.heldLength + line.size() > progress.held.size()) {
    posix::sendHeldProgress();
  }
  if (line.size() > progress.held.size()) {
    (void)posix::writeAll(progress.descriptor, line.data(), line.size());
    progress.lastWrite = Clock::now();
    return;
  }
  std::memcpy(progress.held.data() + progress.heldLength, line.data(), line.size());
  progress.heldLength += line.size();
  if (Clock::now() - progress.lastWrite >= posix::linesHeldFor) {
    posix::sendHeldProgress();
  }
}

}  // namespace tarn::platform
