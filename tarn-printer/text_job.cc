// SPDX-License-Identifier: GPL-3.0-or-later
// The text path: tarn-cups, run as a child with the CUPS filter's arguments
// (job-id user title copies options file) and an explicit environment, never
// through a shell. So a text job here is byte for byte the job a tarn CUPS
// queue prints, from the same program that makes it there.

#include "text_job.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "childprocess/child_process.h"
#include "job_guard.h"
#include "job_settings.h"
#include "job_output.h"
#include "printer_defaults.h"
#include "server_life.h"

namespace tarn::printer {

namespace {

constexpr int waitMilliseconds = 250;
constexpr int stopSeconds = 10;
constexpr std::size_t messageLimit = 200;

// tarn-cups lies beside this program's resolved executable, as tarn lies
// beside tarn-cups.
std::string filterPath() {
  std::array<char, PATH_MAX + 1> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (length <= 0) {
    return {};
  }
  std::string own(path.data(), static_cast<std::size_t>(length));
  return own.substr(0, own.rfind('/') + 1) + "tarn-cups";
}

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

struct FilterRun {
  pid_t process = -1;
  int stream = -1;    // tarn-cups's standard output: the printer stream
  int messages = -1;  // its standard error: the scheduler's message lines
  int status = 0;
};

int startFilter(const std::string& program, const std::vector<std::string>& arguments, FilterRun& run) {
  std::array<int, 2> streamPipe{};
  std::array<int, 2> messagePipe{};
  if (::pipe2(streamPipe.data(), O_CLOEXEC) != 0) {
    return errno;
  }
  if (::pipe2(messagePipe.data(), O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(streamPipe[0]);
    ::close(streamPipe[1]);
    return error;
  }
  // The filter keeps its held stream in the temporary directory this
  // program was given, else in /tmp; nothing else of the environment is its business.
  const char* temporary = std::getenv("TMPDIR");
  const std::vector<std::string> environment = {
      std::string("TMPDIR=") + (temporary != nullptr && *temporary == '/' ? temporary : "/tmp")};
  const int error =
      childprocess::startChild(program, arguments, environment,
                               {.input = -1, .output = streamPipe[1], .error = messagePipe[1]}, run.process);
  ::close(streamPipe[1]);
  ::close(messagePipe[1]);
  if (error != 0) {
    ::close(streamPipe[0]);
    ::close(messagePipe[0]);
    return error;
  }
  run.stream = streamPipe[0];
  run.messages = messagePipe[0];
  return 0;
}

// What the filter's message lines tell about the job.
struct JobReport {
  bool outputFailed = false;  // the printer's failure is the job's message
  std::string pendingLine;
  std::string error;  // the first ERROR: line's text
  int sheets = 0;
};

void takeMessageLine(pappl_job_t* job, JobReport& report, std::string_view line) {
  const auto text = [&](std::size_t prefixLength) {
    std::string_view rest = line.substr(prefixLength);
    while (!rest.empty() && rest.front() == ' ') {
      rest.remove_prefix(1);
    }
    return std::string(rest.substr(0, messageLimit));
  };
  if (line.starts_with("ERROR:")) {
    const std::string message = text(6);
    if (report.error.empty()) {
      report.error = message;
      if (!report.outputFailed) {
        papplJobSetMessage(job, "%s", message.c_str());
      }
    }
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
  } else if (line.starts_with("INFO:")) {
    const std::string message = text(5);
    if (report.error.empty() && !report.outputFailed) {
      papplJobSetMessage(job, "%s", message.c_str());
    }
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "%s", message.c_str());
  } else if (line.starts_with("PAGE:")) {
    // "PAGE: sheet copies": each sheet once per copy.
    const std::string numbers = text(5);
    const std::size_t blank = numbers.find(' ');
    const int copies = blank == std::string::npos ? 1 : std::atoi(numbers.c_str() + blank + 1);
    report.sheets += copies > 0 ? copies : 1;
    papplJobSetImpressionsCompleted(job, copies > 0 ? copies : 1);
  } else if (!line.empty()) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "tarn-cups: %s",
                std::string(line.substr(0, messageLimit)).c_str());
  }
}

void takeMessageText(pappl_job_t* job, JobReport& report, std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      takeMessageLine(job, report, report.pendingLine);
      report.pendingLine.clear();
    } else if (report.pendingLine.size() < 4 * messageLimit) {
      report.pendingLine += c;
    }
  }
}

// Follows the filter until it has ended: its stream goes to the printer as it
// comes, its messages to the job. A cancel asks it to stop (SIGTERM: it ends
// the stream at a cut point with a printer reset); it is killed when it has
// not ended within a few seconds of that. Returns false when the printer
// could not take the stream.
bool followFilter(pappl_job_t* job, JobOutput& output, FilterRun& run, JobReport& report) {
  std::array<char, 64 * 1024> buffer{};
  bool delivered = true;
  bool stopAsked = false;
  int waitsLeft = -1;
  bool streamOpen = true;
  bool messagesOpen = true;
  while (streamOpen || messagesOpen) {
    output.takeStatus();
    if (!stopAsked && (papplJobIsCanceled(job) || serverStopping())) {
      stopAsked = true;
      ::kill(run.process, SIGTERM);
      waitsLeft = stopSeconds * 1000 / waitMilliseconds;
    }
    std::array<pollfd, 2> watch{pollfd{streamOpen ? run.stream : -1, POLLIN, 0},
                                pollfd{messagesOpen ? run.messages : -1, POLLIN, 0}};
    const int ready = ::poll(watch.data(), watch.size(), waitMilliseconds);
    if (ready == 0) {
      if (waitsLeft > 0 && --waitsLeft == 0) {
        ::kill(run.process, SIGKILL);
      }
      continue;
    }
    if (ready < 0) {
      continue;
    }
    if (streamOpen && watch[0].revents != 0) {
      const ssize_t count = ::read(run.stream, buffer.data(), buffer.size());
      if (count > 0) {
        // After a write error the rest is read and dropped, so that the filter ends.
        if (delivered && !output.send(std::string_view(buffer.data(), static_cast<std::size_t>(count)))) {
          delivered = false;
          report.outputFailed = true;
          papplJobSetMessage(job, "%s", output.failure().c_str());
          ::kill(run.process, SIGTERM);
        }
      } else if (count == 0 || errno != EINTR) {
        streamOpen = false;
      }
    }
    if (messagesOpen && watch[1].revents != 0) {
      const ssize_t count = ::read(run.messages, buffer.data(), buffer.size());
      if (count > 0) {
        takeMessageText(job, report, std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      } else if (count == 0 || errno != EINTR) {
        messagesOpen = false;
      }
    }
  }
  if (!report.pendingLine.empty()) {
    takeMessageLine(job, report, report.pendingLine);
  }
  ::close(run.stream);
  ::close(run.messages);
  while (::waitpid(run.process, &run.status, 0) < 0 && errno == EINTR) {
  }
  return delivered;
}

bool runTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device) {
  const TextJob text = textJobOf(job, options);
  // A value outside the printer's range ends the job before a byte is sent.
  if (const auto fault = settingsFault(text.settings)) {
    papplJobSetMessage(job, "%s", fault->c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", fault->c_str());
    return false;
  }
  const std::string program = filterPath();
  const char* title = papplJobGetName(job);
  const char* user = papplJobGetUsername(job);
  const char* file = papplJobGetFilename(job);
  if (file == nullptr) {
    papplJobSetMessage(job, "The job has no document");
    return false;
  }
  const std::vector<std::string> arguments = {program,
                                              std::to_string(papplJobGetID(job)),
                                              user != nullptr ? user : "guest",
                                              title != nullptr ? title : "",
                                              std::to_string(text.copies),
                                              filterOptions(text),
                                              file};
  papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "Running %s with the options \"%s\"", program.c_str(),
              arguments[5].c_str());
  // Nothing goes to the printer before tarn-cups's first byte: a job it
  // refuses sends nothing at all.
  JobOutput output(job, device);
  if (output.failed()) {
    papplJobSetMessage(job, "%s", output.failure().c_str());
    return false;
  }
  FilterRun run;
  if (const int error = startFilter(program, arguments, run); error != 0) {
    papplJobSetMessage(job, "Cannot run %s: %s", program.c_str(), std::strerror(error));
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Cannot run %s: %s", program.c_str(), std::strerror(error));
    return false;
  }
  JobReport report;
  bool delivered = followFilter(job, output, run, report);
  // A cancelled job's end (the printer reset) is confirmed like a whole job's.
  if (delivered && output.sentAny() && !output.finish()) {
    delivered = false;
    papplJobSetMessage(job, "%s", output.failure().c_str());
  }
  const bool ended = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  if (!ended && report.error.empty() && delivered) {
    papplJobSetMessage(job, "tarn-cups did not finish the job");
  }
  return delivered && ended && report.error.empty();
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
