// SPDX-License-Identifier: GPL-3.0-or-later
// What the scheduler says about a job, as both filters read it: the
// arguments, the job's options, the queue's choices in its PPD and the
// document's character set.

#include "job_request.h"

#include <cups/cups.h>
#include <strings.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "filter_output.h"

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

JobRequest jobRequestOf(int argumentTotal, char** arguments) {
  JobRequest request;
  request.title = arguments[3];
  request.copies = arguments[4];
  request.fileNamed = argumentTotal == 7;
  request.jobOptions = jobOptionList(arguments[5]);
  request.queueDefaults = queueDefaultList(arguments[5]);
  request.contentCharset = contentCharset();
  return request;
}

}  // namespace tarn::cups

#pragma GCC diagnostic pop
