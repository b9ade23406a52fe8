// SPDX-License-Identifier: GPL-3.0-or-later
// A capture file's data goes to the disk while the job goes on. A flush to
// the disk costs several milliseconds however little it carries (the file
// system commits its journal and the disk empties its cache), and a single
// flush at the end of a big job waits for everything at once; so a thread of
// this layer's own flushes the file every few megabytes, and the printing
// never waits for it. The flush at the end, which says the job is on the
// disk, then has only the last megabytes to carry.
//
// The thread does nothing but flush: it takes no signal (Ctrl-C and the
// terminal's signals reach the program's own thread, as before), touches no
// record but its own, and is left running when the program ends. A flush
// that fails keeps its error for the printer, which ends the job with it:
// the system reports a lost write once, to the first flush that asks, so it
// must not be dropped here.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix_internal.h"

namespace tarn::platform::posix {

namespace {

struct DiskFlush {
  bool started = false;             // the thread runs
  std::atomic<unsigned> asked{0};   // flushes asked for
  std::atomic<unsigned> done{0};    // flushes finished
  std::atomic<int> descriptor{-1};  // the thread's own descriptor for the file to flush
  std::atomic<int> error{0};        // the first failure of a flush, 0 while none
};
DiskFlush diskFlush;

void* flushWhenAsked(void*) {
  DiskFlush& flush = diskFlush;
  unsigned finished = 0;
  for (;;) {
    flush.asked.wait(finished);
    const unsigned asked = flush.asked.load();
    const int descriptor = flush.descriptor.load();
    int result = 0;
    do {
      result = ::fdatasync(descriptor);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      int none = 0;
      flush.error.compare_exchange_strong(none, errno);
    }
    ::close(descriptor);
    finished = asked;
    flush.done.store(finished);
    flush.done.notify_all();
  }
  return nullptr;
}

// Starts the thread, detached and with every signal blocked. False when the
// system cannot start one: the whole file is then left to the last flush.
bool startThread() {
  sigset_t all;
  sigset_t kept;
  ::sigfillset(&all);
  if (::pthread_sigmask(SIG_SETMASK, &all, &kept) != 0) {
    return false;
  }
  pthread_attr_t attributes;
  bool started = false;
  if (::pthread_attr_init(&attributes) == 0) {
    pthread_t thread;
    started = ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
              ::pthread_create(&thread, &attributes, flushWhenAsked, nullptr) == 0;
    ::pthread_attr_destroy(&attributes);
  }
  ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  return started;
}

}  // namespace

bool flushInBackground(int descriptor) {
  DiskFlush& flush = diskFlush;
  if (flush.done.load() != flush.asked.load()) {
    return false;
  }
  if (!flush.started) {
    flush.started = startThread();
    if (!flush.started) {
      return true;
    }
  }
  // The thread flushes through a descriptor of its own for the same open
  // file, which it closes when done: the printer's may be closed meanwhile.
  const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    return true;
  }
  flush.descriptor.store(own);
  flush.asked.fetch_add(1);
  flush.asked.notify_one();
  return true;
}

int diskFlushError() { return diskFlush.error.load(); }

int awaitDiskFlush() {
  DiskFlush& flush = diskFlush;
  for (unsigned done = flush.done.load(); done != flush.asked.load(); done = flush.done.load()) {
    flush.done.wait(done);
  }
  return flush.error.exchange(0);
}

}  // namespace tarn::platform::posix
