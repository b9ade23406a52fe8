// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that loses a write, for the end-to-end tests, loaded into tarn with
// LD_PRELOAD. The system reports a lost write once, to the first flush of
// the file that asks; so with TARN_TEST_LOST_WRITE=fdatasync the first
// fdatasync fails with EIO and every flush after it succeeds, and with
// TARN_TEST_LOST_WRITE=fsync the first fsync does. Each flush is logged to
// the file TARN_TEST_FLUSH_LOG, when set, as a line: its name and whether
// the program's first thread made it ("main") or another ("beside").

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Flush = int (*)(int);

std::atomic<bool> lost{false};

void logFlush(const char* name) {
  const char* log = std::getenv("TARN_TEST_FLUSH_LOG");
  if (log == nullptr) {
    return;
  }
  const bool main = ::syscall(SYS_gettid) == ::getpid();
  const std::string line = std::string(name) + (main ? " main\n" : " beside\n");
  const int descriptor = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    (void)::write(descriptor, line.data(), line.size());
    ::close(descriptor);
  }
}

int flush(const char* name, int descriptor) {
  logFlush(name);
  const char* losing = std::getenv("TARN_TEST_LOST_WRITE");
  if (losing != nullptr && std::strcmp(losing, name) == 0 && !lost.exchange(true)) {
    errno = EIO;
    return -1;
  }
  const auto real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, name));
  return real(descriptor);
}

}  // namespace

extern "C" int fdatasync(int descriptor) { return flush("fdatasync", descriptor); }
extern "C" int fsync(int descriptor) { return flush("fsync", descriptor); }
