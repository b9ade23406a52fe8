// SPDX-License-Identifier: GPL-3.0-or-later
// Input and font files, opened read-only.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace tarn::platform {

namespace {

using NameBuffer = std::array<char, PATH_MAX + 1>;

}  // namespace

bool fileExists(std::string_view name) {
  NameBuffer path{};
  if (!posix::terminatedCopy(name.data(), name.size(), path.data(), path.size())) {
    return false;
  }
  // O_NONBLOCK: testing a FIFO must not wait for its writer.
  const int descriptor = ::open(path.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    return false;
  }
  struct stat status {};
  const bool isDirectory = ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(descriptor);
  return !isDirectory;
}

int openFile(std::string_view name, FileHandle& file) {
  NameBuffer path{};
  if (!posix::terminatedCopy(name.data(), name.size(), path.data(), path.size())) {
    return ENAMETOOLONG;
  }
  for (;;) {
    const int descriptor = ::open(path.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor >= 0) {
      struct stat status {};
      if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return EISDIR;
      }
      file.descriptor = descriptor;
      return 0;
    }
    if (errno != EINTR) {
      return errno;
    }
    if (breakRequested()) {
      stopOnBreak();
    }
  }
}

int readFile(FileHandle file, std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  // A read from a pipe or a terminal may wait; a file's does not.
  if (posix::consoleHoldsLines()) {
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
      posix::showHeldLines();
    }
  }
  for (;;) {
    const ssize_t got = ::read(file.descriptor, buffer, size);
    if (got >= 0) {
      count = static_cast<std::size_t>(got);
      return 0;
    }
    if (errno != EINTR) {
      count = 0;
      return errno;
    }
    if (breakRequested()) {
      stopOnBreak();
    }
  }
}

int closeFile(FileHandle& file) {
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  // After close the descriptor is gone even on EINTR; only a real error counts.
  if (::close(descriptor) != 0 && errno != EINTR) {
    return errno;
  }
  return 0;
}

}  // namespace tarn::platform
