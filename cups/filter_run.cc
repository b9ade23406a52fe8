// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's contact with the outside world: the scheduler's arguments and
// options, the queue's PPD, tarn run as a child with an explicit environment
// and never through a shell, the held printer stream, and cancellation.

#include "filter_run.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "childprocess/child_process.h"
#include "console_messages.h"
#include "filter_output.h"
#include "job_options.h"
#include "pjl_wrapper.h"

// The PPD calls are marked deprecated, yet a filter learns the queue's option
// defaults from its PPD through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace tarn::cups {

namespace {

constexpr int consoleWaitMilliseconds = 250;
constexpr int tarnStopSeconds = 5;
void passMessages(ConsoleTranslator& translator) {
  std::size_t done = 0;
  while (done < translator.messages.size()) {
    const ssize_t written =
        ::write(STDERR_FILENO, translator.messages.data() + done, translator.messages.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  translator.messages.clear();
}

OptionList jobOptionList(const char* encoded) {
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(encoded, 0, &options);
  OptionList list;
  for (int i = 0; i < count; ++i) {
    list.emplace_back(options[i].name, options[i].value);
  }
  cupsFreeOptions(count, options);
  return list;
}

// The queue's own choices: the PPD's defaults as the administrator left them,
// with what libcups maps from the job's other options (media=A4 to PageSize).
OptionList queueDefaultList(const char* encoded) {
  OptionList list;
  const char* ppdPath = std::getenv("PPD");
  if (ppdPath == nullptr || *ppdPath == '\0') {
    return list;
  }
  ppd_file_t* ppd = ppdOpenFile(ppdPath);
  if (ppd == nullptr) {
    say("DEBUG:", std::string("Cannot read the PPD ") + ppdPath + "; the built-in defaults hold");
    return list;
  }
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(encoded, 0, &options);
  ppdMarkDefaults(ppd);
  cupsMarkOptions(ppd, count, options);
  for (const char* name : {"PageSize", "TarnFont", "TarnCharset", "TarnPageNumbers"}) {
    if (const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, name)) {
      list.emplace_back(name, choice->choice);
    }
  }
  cupsFreeOptions(count, options);
  ppdClose(ppd);
  return list;
}

// The scheduler gives the charset= of the document's format as CHARSET, and
// utf-8 when the format names none: so utf-8 there cannot tell a client's
// choice from the default, and only another character set overrides the
// queue's choice (under the default Auto, UTF-8 text is read as UTF-8 anyway).
std::string contentCharset() {
  const char* charset = std::getenv("CHARSET");
  if (charset == nullptr) {
    return {};
  }
  const std::string_view name(charset);
  if (name.empty() || strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0) {
    return {};
  }
  return std::string(name);
}

struct TarnRun {
  childprocess::ChildProcess process;
  int console = -1;  // the read end of tarn's standard error
  int status = 0;
};

int startTarn(const std::string& program, const FilterJob& job, int input, int holding, TarnRun& run) {
  std::array<int, 2> consolePipe{};
  if (::pipe2(consolePipe.data(), O_CLOEXEC) != 0) {
    return errno;
  }
  // The document reaches tarn as its standard input: no file name of the
  // scheduler's, however long or odd, is ever read as an option or cut.
  std::vector<std::string> arguments;
  arguments.push_back(program);
  arguments.insert(arguments.end(), job.tarnArguments.begin(), job.tarnArguments.end());
  arguments.emplace_back("/dev/stdin");
  const int error = run.process.start(program, arguments, tarnEnvironment(job),
                                      {.input = input, .output = holding, .error = consolePipe[1]});
  ::close(consolePipe[1]);
  if (error != 0) {
    ::close(consolePipe[0]);
    return error;
  }
  run.console = consolePipe[0];
  return 0;
}

// Passes tarn's console on as it comes; on cancel stops tarn (SIGTERM is its
// break request), and kills it when it has not stopped within a few seconds.
void followTarn(TarnRun& run, ConsoleTranslator& translator) {
  std::array<char, 4096> buffer{};
  for (;;) {
    if (cancelRequested()) {
      run.process.stop(std::chrono::seconds(tarnStopSeconds));
    }
    run.process.killIfOverdue();
    pollfd watch{run.console, POLLIN, 0};
    const int ready = ::poll(&watch, 1, consoleWaitMilliseconds);
    if (ready == 0) {
      continue;
    }
    if (ready < 0) {
      continue;  // EINTR: the cancel is seen at the top
    }
    const ssize_t count = ::read(run.console, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    takeConsoleText(translator, std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    passMessages(translator);
  }
  finishConsoleText(translator);
  passMessages(translator);
  ::close(run.console);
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

}  // namespace

int runFilter(int argumentTotal, char** arguments) {
  if (argumentTotal != 6 && argumentTotal != 7) {
    say("ERROR:", "Usage: tarn-cups job-id user title copies options [file]");
    return 1;
  }
  catchCancel();

  JobRequest request;
  request.title = arguments[3];
  request.copies = arguments[4];
  request.fileNamed = argumentTotal == 7;
  request.jobOptions = jobOptionList(arguments[5]);
  request.queueDefaults = queueDefaultList(arguments[5]);
  request.contentCharset = contentCharset();
  FilterJob job;
  if (const auto fault = readJobRequest(request, job)) {
    say("ERROR:", *fault);
    return 1;
  }

  const int input = openDocument(argumentTotal, arguments);
  if (input < 0) {
    return 1;
  }
  const int holding = openHoldingFile();
  if (holding < 0) {
    return 1;
  }
  // tarn lies beside the filter's resolved executable, as its fonts lie beside it.
  const std::string program = childprocess::besideThisProgram("tarn");
  TarnRun run;
  if (const int spawnError = startTarn(program, job, input, holding, run); spawnError != 0) {
    say("ERROR:", "Cannot run " + program + ": " + systemText(spawnError));
    return 1;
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
  say("DEBUG:", command);
  ConsoleTranslator translator;
  translator.documentName = request.title;
  translator.holdingPlace = holdingDirectory();
  followTarn(run, translator);

  if (run.process.stopAsked()) {
    say("INFO:", "Job cancelled before anything was sent to the printer");
    return 0;
  }
  const bool finished = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 && translator.endSeen;
  if (!finished) {
    if (!translator.errorSeen) {
      say("ERROR:", "tarn did not finish the job (" + statusInWords(run.status) + ")");
    }
    say("DEBUG:", "tarn ended with " + statusInWords(run.status) + "; nothing was sent to the printer");
    return 1;
  }

  const Sent sent = sendHeldJob(job, holding);
  if (sent != Sent::whole) {
    return sent == Sent::failed ? 1 : 0;
  }
  // The page log counts sheets: each of tarn's sheets, once per copy.
  for (int sheet = 1; sheet <= translator.sheets; ++sheet) {
    say("PAGE:", std::to_string(sheet) + " " + std::to_string(job.copies));
  }
  return 0;
}

}  // namespace tarn::cups

#pragma GCC diagnostic pop
