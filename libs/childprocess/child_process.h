// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarn::childprocess {

// The standard descriptors a child starts with. An input of -1 is
// /dev/null, so that the child never reads what its parent was given.
struct ChildStreams {
  int input = -1;
  int output = -1;
  int error = -1;
  // When set, the child's descriptor 3: a channel of lines meant for the
  // parent program (tarn's progress, named to it as TARN_PROGRESS_FD=3).
  int progress = -1;
};

// Starts `program` (a path, never through a shell) with exactly these
// arguments, argument zero included, and exactly this environment. The child
// gets SIGTERM, SIGINT and SIGPIPE at their default actions and no signal
// blocked, whatever its parent ignores or blocks, so that a cancel reaches
// it; every descriptor past the three standard ones (and the progress
// channel) is closed in it.
// Returns 0 with `process` set, or the error number when it could not start.
[[nodiscard]] int startChild(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, const ChildStreams& streams,
                             pid_t& process);

}  // namespace tarn::childprocess
