// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's contact with the outside world: the scheduler's job
// (job_request.cc), the document and the held printer stream; the job itself
// runs in text_run.cc, as it does in the printer application.

#include "filter_run.h"

#include <fcntl.h>
#include <poll.h>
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
#include "job_request.h"
#include "text_run.h"

namespace tarn::cups {

int runFilter(int argumentTotal, char** arguments) {
  if (argumentTotal != 6 && argumentTotal != 7) {
    say("ERROR:", "Usage: tarn-cups job-id user title copies options [file]");
    return 1;
  }
  catchCancel();

  const JobRequest request = jobRequestOf(argumentTotal, arguments);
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
  // The page log counts sheets: each of tarn's sheets, once per copy.
  for (int sheet = 1; sheet <= outcome.sheets; ++sheet) {
    say("PAGE:", std::to_string(sheet) + " " + std::to_string(job.copies));
  }
  return 0;
}

}  // namespace tarn::cups
