// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the queue's filters send out: messages to the scheduler on standard
// error, and the held printer stream to standard output inside its PJL job,
// ended cleanly when the job is cancelled.

#include <sys/types.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "job_options.h"
#include "pjl_wrapper.h"
#include "progress_messages.h"

namespace tarn::cups {

// SIGTERM, the scheduler's cancel, sets a flag that the filter polls; a
// blocked write or wait returns and sees it. SIGPIPE is ignored: a write to
// a vanished reader fails with an error instead.
void catchCancel();
[[nodiscard]] bool cancelRequested();

// One "PREFIX: text" line on standard error.
void say(std::string_view prefix, std::string_view text);

// Ready lines on standard error, in one write where the scheduler takes them.
void sayLines(std::string_view lines);

[[nodiscard]] std::string systemText(int error);

// The document: the file named as the sixth argument, else standard input.
// Returns the descriptor, or -1 after an ERROR: message.
[[nodiscard]] int openDocument(int argumentTotal, char** arguments);

// An unnamed file in the temporary directory (TMPDIR, else /tmp), where a
// printer stream is held until it is complete. Returns the descriptor, or -1
// with `error` set.
[[nodiscard]] int openHoldingFile(int& error);

// The same for the filter: -1 after an ERROR: message.
[[nodiscard]] int openHoldingFile();

// The directory the held stream is kept in: $TMPDIR, else /tmp.
[[nodiscard]] std::string holdingDirectory();

// Where a job's printer stream goes and what is said about it: the
// scheduler's standard output and error for a filter, the printer's
// connection and the job's messages for the printer application.
class JobSink {
 public:
  virtual ~JobSink() = default;
  // Polled: the job is to stop.
  [[nodiscard]] virtual bool cancelRequested() = 0;
  // One message about the job.
  virtual void tell(MessageKind kind, std::string_view text) = 0;
  // Several, in order: by default one at a time.
  virtual void tellAll(const std::vector<Message>& messages) {
    for (const Message& message : messages) {
      tell(message.kind, message.text);
    }
  }
  // Takes some of the bytes, at least one unless a cancel interrupts it or it
  // fails; returns how many it took, and sets `error` (errno) on a failure.
  [[nodiscard]] virtual std::size_t write(const char* bytes, std::size_t count, int& error) = 0;
  // The same for `count` bytes of the file from `offset`, taken by the system
  // straight from the file where the sink can. A sink that cannot sets
  // `error` to ENOSYS, and the bytes are then read and written instead.
  [[nodiscard]] virtual std::size_t writeFromFile(int file, off_t offset, std::size_t count, int& error) {
    (void)file;
    (void)offset;
    (void)count;
    error = ENOSYS;
    return 0;
  }
};

// The filter's sink: standard output, messages on standard error, the
// scheduler's SIGTERM as the cancel.
class StandardSink final : public JobSink {
 public:
  [[nodiscard]] bool cancelRequested() override;
  void tell(MessageKind kind, std::string_view text) override;
  // All in one write: a big job's thousands of page lines are not a write each.
  void tellAll(const std::vector<Message>& messages) override;
  [[nodiscard]] std::size_t write(const char* bytes, std::size_t count, int& error) override;
  [[nodiscard]] std::size_t writeFromFile(int file, off_t offset, std::size_t count, int& error) override;

 private:
  bool copyCannot_ = false;  // the system cannot copy the file to standard output
  bool sendCannot_ = false;  // nor send it there
};

// A stretch of the held stream, from one offset up to another.
struct HeldRange {
  off_t from;
  off_t to;
};

// The state of the sink while a job is delivered.
struct Delivery {
  JobSink& sink;
  PclPosition position;
  int error = 0;  // errno of a failed write; nothing more is written then
  bool cancelled = false;
  // Whether the sink is still offered the held bytes straight from the
  // file, and the ranges sent so that position has not stepped over yet:
  // it is caught up only when a cancel needs to know where the stream is.
  bool fromFile = true;
  std::vector<HeldRange> notStepped;
};

// The held stream inside the one PJL job: the first copy whole, every further
// copy without the font download, which the printer keeps. A cancel stops it
// at the next point outside an escape sequence and its data, then resets the
// printer.
void deliverJob(const FilterJob& job, int holding, Delivery& delivery);

enum class Sent { whole, cancelled, failed };

// Delivers the held stream, closes it and says how it went: an error message
// when the printer could not take it, an info message for a cancel.
[[nodiscard]] Sent sendHeldJob(const FilterJob& job, int holding, JobSink& sink);

// The same, to the filter's standard output.
[[nodiscard]] Sent sendHeldJob(const FilterJob& job, int holding);

}  // namespace tarn::cups
