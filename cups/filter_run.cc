// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's contact with the outside world: the scheduler's arguments and
// options, the queue's PPD, the document and the held printer stream; the
// job itself runs in text_run.cc, as it does in the printer application.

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
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "childprocess/child_process.h"
#include "filter_output.h"
#include "job_options.h"
#include "text_run.h"

// The PPD calls are marked deprecated, yet a filter learns the queue's option
// defaults from its PPD through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace tarn::cups {

namespace {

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
  for (const jobmodel::Setting setting : jobmodel::ppdSettings) {
    const std::string name(jobmodel::ruleOf(setting).queueName);
    if (const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, name.c_str())) {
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
  StandardSink sink;
  // tarn lies beside the filter's resolved executable, as its fonts lie beside it.
  const TextJobOutcome outcome =
      runTextJob(childprocess::besideThisProgram("tarn"), job, request.title, input, holding, sink);
  switch (outcome.end) {
    case TextJobEnd::printed:
      break;
    case TextJobEnd::cancelledBeforeSending:
    case TextJobEnd::cancelled:
      return 0;
    case TextJobEnd::refused:
    case TextJobEnd::sendFailed:
      return 1;
  }
  // The page log counts sheets: each of tarn's sheets, once per copy. The
  // lines go out some thousands at a time, not a write each.
  constexpr std::size_t pageLinesAtOnce = 60000;
  std::string pageLines;
  for (int sheet = 1; sheet <= outcome.sheets; ++sheet) {
    pageLines += messageLine("PAGE:", std::to_string(sheet) + " " + std::to_string(job.copies));
    if (pageLines.size() >= pageLinesAtOnce || sheet == outcome.sheets) {
      sayLines(pageLines);
      pageLines.clear();
    }
  }
  return 0;
}

}  // namespace tarn::cups

#pragma GCC diagnostic pop
