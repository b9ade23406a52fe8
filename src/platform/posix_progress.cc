// SPDX-License-Identifier: GPL-3.0-or-later
// The progress channel: lines for the program that runs tarn, on a
// descriptor it hands over and names in TARN_PROGRESS_FD.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace tarn::platform {

namespace {

int progressDescriptor = -1;

}  // namespace

namespace posix {

void openProgressChannel() {
  progressDescriptor = -1;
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
  progressDescriptor = descriptor;
}

}  // namespace posix

void progressWrite(std::string_view line) {
  if (progressDescriptor >= 0) {
    (void)posix::writeAll(progressDescriptor, line.data(), line.size());
  }
}

}  // namespace tarn::platform
