// SPDX-License-Identifier: GPL-3.0-or-later
// The text path: the job's attributes read into the job model, and the text
// job run by the filter's own procedure (cups/text_run.cc) in this process:
// tarn is the job's one child, its stream held and then sent to the printer
// in the job's PJL frame. So a text job here is byte for byte the job a tarn
// CUPS queue prints, made by the same code.

#include "text_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "childprocess/child_process.h"
#include "job_guard.h"
#include "job_output.h"
#include "job_settings.h"
#include "printer_defaults.h"
#include "server_life.h"
#include "text_run.h"

namespace tarn::printer {

namespace {

constexpr std::size_t messageLimit = 200;
// The filter's progress becomes the job's message at most this often.
// PAPPL 1.3.1 copies a job's message into a Get-Jobs answer holding only
// the printer's lock, while papplJobSetMessage frees the old message under
// the job's: a message changed while a client lists the jobs can be read
// after it is freed. Set for every page (thousands a second), that took a
// client's listing into freed memory within seconds of a big job; so the
// message changes seldom while the job runs, and its last progress is set
// once at the job's end.
constexpr auto progressMessageEvery = std::chrono::seconds(1);

TextJob textJobOf(pappl_job_t* job, pappl_pr_options_t* options) {
  TextJob text;
  text.a4 = std::string_view(options->media.size_name).starts_with("iso_a4");
  // "none" lets the printer choose: tarn's own portrait.
  const int orientation = static_cast<int>(options->orientation_requested);
  text.orientation = orientation >= IPP_ORIENT_PORTRAIT && orientation <= IPP_ORIENT_REVERSE_PORTRAIT
                         ? orientation
                         : IPP_ORIENT_PORTRAIT;
  text.copies = options->copies < 1 ? 1 : options->copies;
  SettingList jobValues;
  for (int i = 0; i < options->num_vendor; ++i) {
    jobValues.emplace_back(options->vendor[i].name, options->vendor[i].value);
  }
  text.settings = mergedSettings(jobValues, printerDefaults(papplJobGetPrinter(job)));
  return text;
}

// The job's side of the text job: the printer's connection, the job's
// messages and log, and its cancel (or the server's stop).
class PrinterSink final : public cups::JobSink {
 public:
  PrinterSink(pappl_job_t* job, JobOutput& output) : job_(job), output_(output) {}

  bool cancelRequested() override {
    output_.takeStatus();
    return papplJobIsCanceled(job_) || serverStopping();
  }

  void tell(cups::MessageKind kind, std::string_view text) override {
    const std::string message(text.substr(0, messageLimit));
    switch (kind) {
      case cups::MessageKind::error:
        // The first complaint stays the job's message; the printer's own
        // failure, when it came first, is the message instead.
        if (error_.empty()) {
          error_ = message;
          if (!outputFailed_) {
            papplJobSetMessage(job_, "%s", message.c_str());
          }
        }
        papplLogJob(job_, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
        break;
      case cups::MessageKind::info:
        // The filter's progress (files, fonts, every page) is the job's
        // message, at most once a second (the rest waits for the next
        // change or the end), and a debugging line of the log: a big job's
        // pages would otherwise push the history of every other job out of
        // the log.
        if (error_.empty() && !outputFailed_) {
          const auto now = std::chrono::steady_clock::now();
          if (progressShown_ && now - progressShownAt_ < progressMessageEvery) {
            progress_ = message;
          } else {
            progress_.clear();
            progressShown_ = true;
            progressShownAt_ = now;
            papplJobSetMessage(job_, "%s", message.c_str());
          }
        }
        papplLogJob(job_, PAPPL_LOGLEVEL_DEBUG, "%s", message.c_str());
        break;
      case cups::MessageKind::debug:
        papplLogJob(job_, PAPPL_LOGLEVEL_DEBUG, "%s", message.c_str());
        break;
    }
  }

  std::size_t write(const char* bytes, std::size_t count, int& error) override {
    if (!output_.send(std::string_view(bytes, count))) {
      if (!outputFailed_) {
        outputFailed_ = true;
        papplJobSetMessage(job_, "%s", output_.failure().c_str());
      }
      error = EIO;
      return 0;
    }
    return count;
  }

  [[nodiscard]] bool outputFailed() const { return outputFailed_; }

  // The last progress held back, once the filter has ended.
  void showLastProgress() {
    if (!progress_.empty() && error_.empty() && !outputFailed_) {
      papplJobSetMessage(job_, "%s", progress_.c_str());
    }
    progress_.clear();
  }

 private:
  pappl_job_t* job_;
  JobOutput& output_;
  std::string error_;
  bool outputFailed_ = false;
  std::string progress_;
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point progressShownAt_;
};

bool runTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  // The job's own values, else the printer's defaults, else tarn's; the
  // job model reads them, and a value outside the printer's range ends the
  // job before a byte is sent.
  const TextJob text = textJobOf(job, options);
  jobmodel::JobChoices choices;
  if (const auto fault = readTextJob(text, choices)) {
    papplJobSetMessage(job, "%s", fault->c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", fault->c_str());
    return false;
  }
  const char* title = papplJobGetName(job);
  const char* file = papplJobGetFilename(job);
  if (file == nullptr) {
    papplJobSetMessage(job, "The job has no document");
    return false;
  }
  const int document = ::open(file, O_RDONLY | O_CLOEXEC);
  if (document < 0) {
    papplJobSetMessage(job, "Cannot open the document: %s", std::strerror(errno));
    return false;
  }
  int holdingError = 0;
  const int holding = cups::openHoldingFile(holdingError);
  if (holding < 0) {
    papplJobSetMessage(job, "Cannot create a temporary file for the printer stream: %s",
                       std::strerror(holdingError));
    ::close(document);
    return false;
  }
  const cups::FilterJob filterJob = cups::filterJobOf(choices, title != nullptr ? title : "");
  // Nothing goes to the printer before the held stream's first byte: a job
  // tarn does not finish sends nothing at all.
  JobOutput output(job, device);
  if (output.failed()) {
    papplJobSetMessage(job, "%s", output.failure().c_str());
    ::close(document);
    ::close(holding);
    return false;
  }
  PrinterSink sink(job, output);
  const cups::TextJobOutcome outcome =
      // tarn lies beside this program's resolved executable.
      cups::runTextJob(childprocess::besideThisProgram("tarn"), filterJob, title != nullptr ? title : "",
                       document, holding, sink);
  sink.showLastProgress();
  ::close(document);
  bool delivered = outcome.end == cups::TextJobEnd::printed || outcome.end == cups::TextJobEnd::cancelled;
  // A cancelled job's end (the printer reset) is confirmed like a whole job's.
  if (delivered && output.sentAny() && !output.finish()) {
    delivered = false;
    papplJobSetMessage(job, "%s", output.failure().c_str());
  }
  if (outcome.end == cups::TextJobEnd::printed && delivered) {
    // Each of tarn's sheets, once per copy. PAPPL adds one impression of its
    // own when a print-file callback returns true; it is taken back here so
    // that the job counts exactly the sheets printed.
    const int sheets = outcome.sheets * filterJob.copies;
    papplJobSetImpressions(job, sheets);
    papplJobSetImpressionsCompleted(job, sheets - 1);
    return true;
  }
  // A cancelled job ends as PAPPL's cancel says; nothing of it is a failure.
  return delivered || outcome.end == cups::TextJobEnd::cancelledBeforeSending;
}

}  // namespace

bool printTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const int printer = papplPrinterGetID(papplJobGetPrinter(job));
  const JobKey key{printer, papplJobGetID(job)};
  bool succeeded = false;
  if (!claimJob(key, succeeded)) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "The job is printing already; it prints once");
    return succeeded;
  }
  PrintingJob printing;
  {
    const PrinterHold hold(printer);
    succeeded = runTextJob(job, options, device);
  }
  finishJob(key, succeeded);
  if (serverStopping()) {
    // The server ends within moments (server_life.cc) with this job still
    // processing in its state, so that it is printed again after the next
    // start; PAPPL must not take it as ended, nor start the next one.
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "The server stops; the job prints again after the next start");
    printing.parkWhenStopping();
  }
  return succeeded;
}

}  // namespace tarn::printer
