// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter_output.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "progress_messages.h"

namespace tarn::cups {

namespace {

volatile std::sig_atomic_t cancelFlag = 0;

extern "C" void onCancel(int /*signal*/) { cancelFlag = 1; }

constexpr std::size_t copyBlockSize = 64 * 1024;

enum class OnCancel { stop, carryOn };

// Writes the bytes; returns how many reached the sink before a cancel
// (with OnCancel::stop) or an error.
std::size_t writeOut(Delivery& delivery, const char* bytes, std::size_t count, OnCancel onCancel) {
  std::size_t done = 0;
  while (done < count && delivery.error == 0) {
    if (onCancel == OnCancel::stop && delivery.sink.cancelRequested()) {
      delivery.cancelled = true;
      break;
    }
    done += delivery.sink.write(bytes + done, count - done, delivery.error);
  }
  return done;
}

// Steps the position over the bytes of the stream.
void stepOver(PclPosition& position, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count;) {
    // The data of a raster row or a character is passed over in one step,
    // all but its last byte, which ends it.
    if (atCutPoint(position)) {
      // Text up to the next ESC changes nothing.
      const void* next = std::memchr(bytes + i, 0x1B, count - i);
      if (next == nullptr) {
        break;
      }
      i = static_cast<std::size_t>(static_cast<const char*>(next) - bytes);
    }
    const std::int64_t skipped = pclescape::stepOverData(position, static_cast<std::int64_t>(count - i));
    if (skipped > 0) {
      i += static_cast<std::size_t>(skipped);
      continue;
    }
    pclescape::step(position, static_cast<std::uint8_t>(bytes[i++]));
  }
}

// How much of a block the next piece of the held bytes from `offset` up to
// `to` is.
std::size_t pieceUpTo(std::size_t blockSize, off_t offset, off_t to) {
  return static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(blockSize), to - offset));
}

void writeStreamBytes(Delivery& delivery, const char* bytes, std::size_t count, OnCancel onCancel,
                      std::size_t& written) {
  written = writeOut(delivery, bytes, count, onCancel);
  stepOver(delivery.position, bytes, written);
}

// Steps the position over the held bytes from `from` up to `to`. False
// after a failed read (the error is the delivery's).
bool stepOverHeld(int holding, HeldRange range, std::vector<char>& block, Delivery& delivery) {
  for (off_t offset = range.from; offset < range.to;) {
    const std::size_t want = pieceUpTo(block.size(), offset, range.to);
    const ssize_t count = ::pread(holding, block.data(), want, offset);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      delivery.error = count < 0 ? errno : EIO;
      return false;
    }
    stepOver(delivery.position, block.data(), static_cast<std::size_t>(count));
    offset += count;
  }
  return true;
}

// Brings the position up to the last byte sent, over the ranges sent
// straight from the file.
bool catchUpPosition(int holding, std::vector<char>& block, Delivery& delivery) {
  for (const HeldRange& range : delivery.notStepped) {
    if (!stepOverHeld(holding, range, block, delivery)) {
      return false;
    }
  }
  delivery.notStepped.clear();
  return true;
}

// Sends the held bytes straight from the file while the sink takes them so,
// from `offset` up to `to`, and moves `offset` past them. A cancel is looked
// at before each block. Returns false once the delivery is over (failed) or
// cancelled; true when the range is sent, or when the sink cannot take
// bytes from a file and the rest is to be read and written.
bool sendHeldFromFile(int holding, off_t& offset, off_t to, std::size_t blockSize, Delivery& delivery) {
  const off_t from = offset;
  while (offset < to && delivery.fromFile) {
    if (delivery.sink.cancelRequested()) {
      delivery.cancelled = true;
      break;
    }
    const std::size_t want = pieceUpTo(blockSize, offset, to);
    int error = 0;
    const std::size_t sent = delivery.sink.writeFromFile(holding, offset, want, error);
    offset += static_cast<off_t>(sent);
    if (error == ENOSYS) {
      delivery.fromFile = false;
    } else if (error != 0) {
      delivery.error = error;
    }
    if (delivery.error != 0) {
      break;
    }
  }
  if (offset > from) {
    delivery.notStepped.push_back({from, offset});
  }
  return delivery.error == 0 && !delivery.cancelled;
}

// Sends the held bytes from `from` up to `to`. A cancel stops it at the next
// point outside an escape sequence and its data. Returns false once the
// delivery is over: cancelled or failed.
bool sendHeld(int holding, off_t from, off_t to, std::vector<char>& block, Delivery& delivery) {
  off_t offset = from;
  const bool goingOn = sendHeldFromFile(holding, offset, to, block.size(), delivery);
  if (delivery.error != 0) {
    return false;
  }
  if (goingOn && offset == to) {
    return true;
  }
  // Cancelled, or the rest is read and written: from here on the position
  // is kept as the bytes go.
  if (!catchUpPosition(holding, block, delivery)) {
    return false;
  }
  while (offset < to && !delivery.cancelled) {
    const std::size_t want = pieceUpTo(block.size(), offset, to);
    const ssize_t count = ::pread(holding, block.data(), want, offset);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      delivery.error = errno;
      return false;
    }
    if (count == 0) {
      break;
    }
    std::size_t written = 0;
    writeStreamBytes(delivery, block.data(), static_cast<std::size_t>(count), OnCancel::stop, written);
    offset += static_cast<off_t>(written);
    if (delivery.error != 0) {
      return false;
    }
  }
  if (delivery.cancelled) {
    delivery.sink.tell(MessageKind::info, "Job cancelled; ending the stream with a printer reset");
    // On to the next cut point, then no further.
    while (!atCutPoint(delivery.position) && delivery.error == 0) {
      const ssize_t more = ::pread(holding, block.data(), block.size(), offset);
      if (more <= 0) {
        break;
      }
      std::size_t length = 0;
      PclPosition ahead = delivery.position;
      while (length < static_cast<std::size_t>(more) && !atCutPoint(ahead)) {
        pclescape::step(ahead, static_cast<std::uint8_t>(block[length++]));
      }
      std::size_t written = 0;
      writeStreamBytes(delivery, block.data(), length, OnCancel::carryOn, written);
      offset += static_cast<off_t>(written);
    }
    return false;
  }
  return true;
}

// Finds tarn's font download at the start of the held stream.
FontDownloadScan scanHeldDownload(int holding, std::vector<char>& block, int& error) {
  FontDownloadScan scan;
  while (!scan.textReached) {
    const ssize_t count = ::pread(holding, block.data(), block.size(), static_cast<off_t>(scan.offset));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      error = errno;
      break;
    }
    if (count == 0) {
      break;
    }
    scanFontDownload(scan, std::span(reinterpret_cast<const std::uint8_t*>(block.data()),
                                     static_cast<std::size_t>(count)));
  }
  return scan;
}

// Reads the first byte of a file where it lies, without moving the file's
// offset. Returns 0 when it can be read (or the file is empty), else errno.
int firstByteError(int descriptor) {
  char byte = 0;
  while (::pread(descriptor, &byte, 1, 0) < 0) {
    if (errno != EINTR) {
      // A file without offsets (a pipe) cannot be looked at this way; tarn's
      // own read tells its errors.
      return errno == ESPIPE ? 0 : errno;
    }
  }
  return 0;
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

void say(std::string_view prefix, std::string_view text) { sayLines(messageLine(prefix, text)); }

void sayLines(std::string_view line) {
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

int openDocument(int argumentTotal, char** arguments) {
  if (argumentTotal < 7) {
    return STDIN_FILENO;
  }
  const int input = ::open(arguments[6], O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    say("ERROR:", "Cannot open the document: " + systemText(errno));
    return -1;
  }
  // A document that opens yet cannot be read (a directory, a file on a
  // failing disk) is told as such here: the reader behind the filter could
  // only say that its input is not there. The look at the first byte leaves
  // the file's offset, which that reader shares, where it is.
  if (const int readError = firstByteError(input); readError != 0) {
    say("ERROR:", "Cannot read the document: " + systemText(readError));
    ::close(input);
    return -1;
  }
  return input;
}

// The stream is held until the job's maker has finished, so memory stays
// flat for any size.
std::string holdingDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return (directory != nullptr && *directory != '\0') ? directory : "/tmp";
}

int openHoldingFile(int& error) {
  const std::string place = holdingDirectory();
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

int openHoldingFile() {
  int error = 0;
  const int descriptor = openHoldingFile(error);
  if (descriptor < 0) {
    say("ERROR:", "Cannot create a temporary file for the printer stream: " + systemText(error));
  }
  return descriptor;
}

void deliverJob(const FilterJob& job, int holding, Delivery& delivery) {
  std::vector<char> block(copyBlockSize);
  struct stat held {};
  if (::fstat(holding, &held) != 0) {
    delivery.error = errno;
    return;
  }
  const off_t size = held.st_size;
  const FontDownloadScan scan = scanHeldDownload(holding, block, delivery.error);
  if (delivery.error != 0) {
    return;
  }
  const std::string start = pjlJobStart(job);
  writeOut(delivery, start.data(), start.size(), OnCancel::carryOn);
  bool goingOn = delivery.error == 0 && sendHeld(holding, 0, size, block, delivery);
  for (int copy = 2; copy <= job.copies && goingOn; ++copy) {
    if (downloadFound(scan)) {
      goingOn = sendHeld(holding, 0, static_cast<off_t>(scan.begin), block, delivery) &&
                sendHeld(holding, static_cast<off_t>(scan.end), size, block, delivery);
    } else {
      goingOn = sendHeld(holding, 0, size, block, delivery);
    }
  }
  if (delivery.error != 0) {
    return;
  }
  const std::string end = delivery.cancelled ? cancelledJobEnd(job) : pjlJobEnd(job);
  writeOut(delivery, end.data(), end.size(), OnCancel::carryOn);
}

Sent sendHeldJob(const FilterJob& job, int holding, JobSink& sink) {
  Delivery delivery{
      .sink = sink, .position = {}, .error = 0, .cancelled = false, .fromFile = true, .notStepped = {}};
  deliverJob(job, holding, delivery);
  ::close(holding);
  if (delivery.error != 0) {
    sink.tell(MessageKind::error, "Cannot send the job to the printer: " + systemText(delivery.error));
    return Sent::failed;
  }
  if (delivery.cancelled) {
    sink.tell(MessageKind::info, "Job cancelled; the printer was reset and the job ended");
    return Sent::cancelled;
  }
  return Sent::whole;
}

Sent sendHeldJob(const FilterJob& job, int holding) {
  StandardSink sink;
  return sendHeldJob(job, holding, sink);
}

bool StandardSink::cancelRequested() { return cups::cancelRequested(); }

void StandardSink::tell(MessageKind kind, std::string_view text) { say(prefixOf(kind), text); }

void StandardSink::tellAll(const std::vector<Message>& messages) {
  // Some kilobytes at a time: the console lines kept for the log come all
  // at once at the end.
  constexpr std::size_t linesAtOnce = 16384;
  std::string lines;
  for (const Message& message : messages) {
    lines += messageLine(prefixOf(message.kind), message.text);
    if (lines.size() >= linesAtOnce) {
      sayLines(lines);
      lines.clear();
    }
  }
  sayLines(lines);
}

// Straight from the file: copied by the system where standard output is a
// file, sent by it where it is a pipe or a socket, so that the bytes are
// not read in and written out again. A SIGTERM that interrupts it returns
// with nothing taken, as a write does.
std::size_t StandardSink::writeFromFile(int file, off_t offset, std::size_t count, int& error) {
  for (const bool copy : {true, false}) {
    if (copy ? !copyCannot_ : !sendCannot_) {
      off_t from = offset;
      const ssize_t sent = copy ? ::copy_file_range(file, &from, STDOUT_FILENO, nullptr, count, 0)
                                : ::sendfile(STDOUT_FILENO, file, &from, count);
      if (sent > 0) {
        return static_cast<std::size_t>(sent);
      }
      if (sent < 0 && errno == EINTR) {
        return 0;
      }
      // What the system cannot do with these descriptors (standard output
      // opened for appending, say) is left to the next way; a real failure
      // of the output is the job's.
      const int failure = sent == 0 ? ENOSYS : errno;
      if (failure != EINVAL && failure != EXDEV && failure != ENOSYS && failure != EBADF &&
          failure != EOPNOTSUPP) {
        error = failure;
        return 0;
      }
      (copy ? copyCannot_ : sendCannot_) = true;
    }
  }
  error = ENOSYS;
  return 0;
}

// One write: a SIGTERM that interrupts it returns with nothing taken, and the
// delivery sees the cancel before the next.
std::size_t StandardSink::write(const char* bytes, std::size_t count, int& error) {
  const ssize_t written = ::write(STDOUT_FILENO, bytes, count);
  if (written < 0) {
    if (errno != EINTR) {
      error = errno;
    }
    return 0;
  }
  return static_cast<std::size_t>(written);
}

}  // namespace tarn::cups
