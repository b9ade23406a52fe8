// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "childprocess/child_process.h"
#include "progress_messages.h"

namespace tarn::cups {

namespace {

constexpr int waitMilliseconds = 250;
constexpr int tarnStopSeconds = 5;

struct TarnRun {
  childprocess::ChildProcess process;
  int console = -1;   // the read end of tarn's standard error
  int progress = -1;  // the read end of tarn's progress channel
  int status = 0;
};

int startTarn(const std::string& program, const FilterJob& job, int input, int holding, TarnRun& run) {
  std::array<int, 2> consolePipe{};
  std::array<int, 2> progressPipe{};
  if (::pipe2(consolePipe.data(), O_CLOEXEC) != 0) {
    return errno;
  }
  if (::pipe2(progressPipe.data(), O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(consolePipe[0]);
    ::close(consolePipe[1]);
    return error;
  }
  // The document reaches tarn as its standard input: no file name of the
  // scheduler's, however long or odd, is ever read as an option or cut.
  std::vector<std::string> arguments;
  arguments.push_back(program);
  arguments.insert(arguments.end(), job.tarnArguments.begin(), job.tarnArguments.end());
  arguments.emplace_back("/dev/stdin");
  // What tarn tells about the job comes on its descriptor 3, never from its console.
  std::vector<std::string> environment = tarnEnvironment(job);
  environment.emplace_back("TARN_PROGRESS_FD=3");
  const int error = run.process.start(
      program, arguments, environment,
      {.input = input, .output = holding, .error = consolePipe[1], .progress = progressPipe[1]});
  ::close(consolePipe[1]);
  ::close(progressPipe[1]);
  if (error != 0) {
    ::close(consolePipe[0]);
    ::close(progressPipe[0]);
    return error;
  }
  run.console = consolePipe[0];
  run.progress = progressPipe[0];
  return 0;
}

void passMessages(ProgressTranslator& translator, JobSink& sink) {
  if (!translator.messages.empty()) {
    sink.tellAll(translator.messages);
    translator.messages.clear();
  }
}

// Passes tarn's progress and console on as they come; on cancel stops tarn
// (SIGTERM is its break request), and kills it when it has not stopped
// within a few seconds.
void followTarn(TarnRun& run, ProgressTranslator& translator, JobSink& sink) {
  std::array<char, 4096> buffer{};
  bool consoleOpen = true;
  bool progressOpen = true;
  while (consoleOpen || progressOpen) {
    if (!run.process.stopAsked() && sink.cancelRequested()) {
      run.process.stop(std::chrono::seconds(tarnStopSeconds));
    }
    run.process.killIfOverdue();
    std::array<pollfd, 2> watch{pollfd{progressOpen ? run.progress : -1, POLLIN, 0},
                                pollfd{consoleOpen ? run.console : -1, POLLIN, 0}};
    const int ready = ::poll(watch.data(), watch.size(), waitMilliseconds);
    if (ready == 0) {
      continue;
    }
    if (ready < 0) {
      continue;  // EINTR: the cancel is seen at the top
    }
    for (std::size_t which = 0; which < watch.size(); ++which) {
      if (watch[which].fd < 0 || watch[which].revents == 0) {
        continue;
      }
      const ssize_t count = ::read(watch[which].fd, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        (which == 0 ? progressOpen : consoleOpen) = false;
        continue;
      }
      const std::string_view text(buffer.data(), static_cast<std::size_t>(count));
      if (which == 0) {
        takeProgressText(translator, text);
      } else {
        takeConsoleText(translator, text);
      }
      passMessages(translator, sink);
    }
  }
  finishTexts(translator);
  passMessages(translator, sink);
  ::close(run.console);
  ::close(run.progress);
  run.status = run.process.wait();
}

std::string statusInWords(int status) {
  if (WIFEXITED(status)) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return std::string("signal ") + strsignal(WTERMSIG(status));
  }
  return "status " + std::to_string(status);
}

TextJobOutcome runHeld(const std::string& program, const FilterJob& job, std::string_view documentName,
                       int document, int holding, JobSink& sink) {
  TextJobOutcome outcome;
  TarnRun run;
  if (const int spawnError = startTarn(program, job, document, holding, run); spawnError != 0) {
    sink.tell(MessageKind::error, "Cannot run " + program + ": " + std::strerror(spawnError));
    return outcome;
  }
  std::string command = "Running tarn";
  for (const std::string& argument : job.tarnArguments) {
    command += ' ';
    command += argument;
  }
  command += " with";
  for (const std::string& setting : tarnEnvironment(job)) {
    command += ' ';
    command += setting;
  }
  sink.tell(MessageKind::debug, command);
  ProgressTranslator translator;
  translator.documentName = documentName;
  translator.holdingPlace = holdingDirectory();
  followTarn(run, translator, sink);

  if (run.process.stopAsked()) {
    sink.tell(MessageKind::info, "Job cancelled before anything was sent to the printer");
    outcome.end = TextJobEnd::cancelledBeforeSending;
    return outcome;
  }
  const bool finished = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 && translator.endSeen;
  if (!finished) {
    if (!translator.errorSeen) {
      sink.tell(MessageKind::error, "tarn did not finish the job (" + statusInWords(run.status) + ")");
    }
    sink.tell(MessageKind::debug,
              "tarn ended with " + statusInWords(run.status) + "; nothing was sent to the printer");
    return outcome;
  }
  outcome.sheets = translator.sheets;
  switch (sendHeldJob(job, holding, sink)) {
    case Sent::whole:
      outcome.end = TextJobEnd::printed;
      break;
    case Sent::cancelled:
      outcome.end = TextJobEnd::cancelled;
      break;
    case Sent::failed:
      outcome.end = TextJobEnd::sendFailed;
      break;
  }
  return outcome;
}

}  // namespace

TextJobOutcome runTextJob(const std::string& program, const FilterJob& job, std::string_view documentName,
                          int document, int holding, JobSink& sink) {
  const TextJobOutcome outcome = runHeld(program, job, documentName, document, holding, sink);
  // Once sent (whole, cancelled or failed) the held stream is closed by
  // sendHeldJob; on the other ways out it is closed here.
  if (outcome.end == TextJobEnd::refused || outcome.end == TextJobEnd::cancelledBeforeSending) {
    ::close(holding);
  }
  return outcome;
}

}  // namespace tarn::cups
