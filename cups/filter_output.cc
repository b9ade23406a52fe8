// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console_messages.h"

namespace tarn::cups {

namespace {

volatile std::sig_atomic_t cancelFlag = 0;

extern "C" void onCancel(int /*signal*/) { cancelFlag = 1; }

constexpr std::size_t copyBlockSize = 64 * 1024;

enum class OnCancel { stop, carryOn };

// Writes the bytes; returns how many reached standard output before a cancel
// (with OnCancel::stop) or an error.
std::size_t writeOut(Delivery& delivery, const char* bytes, std::size_t count, OnCancel onCancel) {
  std::size_t done = 0;
  while (done < count && delivery.error == 0) {
    if (onCancel == OnCancel::stop && cancelRequested()) {
      delivery.cancelled = true;
      break;
    }
    const ssize_t written = ::write(STDOUT_FILENO, bytes + done, count - done);
    if (written < 0) {
      if (errno != EINTR) {
        delivery.error = errno;
      }
      continue;
    }
    done += static_cast<std::size_t>(written);
  }
  return done;
}

void writeStreamBytes(Delivery& delivery, const char* bytes, std::size_t count, OnCancel onCancel,
                      std::size_t& written) {
  written = writeOut(delivery, bytes, count, onCancel);
  for (std::size_t i = 0; i < written;) {
    // The data of a raster row or a character is passed over in one step,
    // all but its last byte, which ends it.
    PclPosition& position = delivery.position;
    if (position.phase == PclPosition::Phase::binaryData && position.dataLeft > 1) {
      const auto skipped = std::min(static_cast<std::size_t>(position.dataLeft - 1), written - i);
      position.dataLeft -= static_cast<std::int64_t>(skipped);
      i += skipped;
      continue;
    }
    advance(position, static_cast<std::uint8_t>(bytes[i++]));
  }
}

}  // namespace

void catchCancel() {
  struct sigaction cancel {};
  cancel.sa_handler = onCancel;
  sigemptyset(&cancel.sa_mask);
  cancel.sa_flags = 0;  // no restart: a blocked write or wait returns and sees the cancel
  sigaction(SIGTERM, &cancel, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool cancelRequested() { return cancelFlag != 0; }

void say(std::string_view prefix, std::string_view text) {
  const std::string line = messageLine(prefix, text);
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // the scheduler has gone; nothing is left to tell
    }
    done += static_cast<std::size_t>(written);
  }
}

std::string systemText(int error) { return std::strerror(error); }

// The stream is held until the job's maker has finished, so memory stays
// flat for any size.
int openHoldingFile(int& error) {
  const char* directory = std::getenv("TMPDIR");
  std::string place = (directory != nullptr && *directory != '\0') ? directory : "/tmp";
  int descriptor = ::open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) {
    return descriptor;
  }
  std::string pattern = place + "/tarn-cups-XXXXXX";
  descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    error = errno;
    return -1;
  }
  ::unlink(pattern.c_str());
  return descriptor;
}

void deliverJob(const FilterJob& job, int holding, Delivery& delivery) {
  const std::string start = pjlJobStart(job);
  writeOut(delivery, start.data(), start.size(), OnCancel::carryOn);
  std::vector<char> block(copyBlockSize);
  for (int copy = 1; copy <= job.copies && delivery.error == 0 && !delivery.cancelled; ++copy) {
    off_t offset = 0;
    for (;;) {
      const ssize_t count = ::pread(holding, block.data(), block.size(), offset);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0) {
        delivery.error = errno;
        break;
      }
      if (count == 0) {
        break;
      }
      std::size_t written = 0;
      writeStreamBytes(delivery, block.data(), static_cast<std::size_t>(count), OnCancel::stop, written);
      offset += static_cast<off_t>(written);
      if (delivery.cancelled) {
        say("INFO:", "Job cancelled; ending the stream with a printer reset");
        // On to the next cut point, then no further.
        while (!atCutPoint(delivery.position) && delivery.error == 0) {
          const ssize_t more = ::pread(holding, block.data(), block.size(), offset);
          if (more <= 0) {
            break;
          }
          std::size_t length = 0;
          PclPosition ahead = delivery.position;
          while (length < static_cast<std::size_t>(more) && !atCutPoint(ahead)) {
            advance(ahead, static_cast<std::uint8_t>(block[length++]));
          }
          writeStreamBytes(delivery, block.data(), length, OnCancel::carryOn, written);
          offset += static_cast<off_t>(written);
        }
        break;
      }
      if (delivery.error != 0) {
        break;
      }
    }
  }
  if (delivery.error != 0) {
    return;
  }
  const std::string end = delivery.cancelled ? cancelledJobEnd(job) : pjlJobEnd(job);
  writeOut(delivery, end.data(), end.size(), OnCancel::carryOn);
}

}  // namespace tarn::cups
