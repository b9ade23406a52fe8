// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_options.h"

namespace tarn::cups {

std::vector<std::string> tarnEnvironment(const FilterJob& job) {
  return jobmodel::tarnCommand(job.choices).environment;
}

FilterJob filterJobOf(const jobmodel::JobChoices& choices, std::string_view title) {
  constexpr std::array<std::string_view, 3> charsetValues = {"auto", "UTF-8", "CP866"};
  FilterJob job;
  job.choices = choices;
  job.jobName = pjlJobName(title);
  job.paper = choices.paper;
  job.charset = charsetValues[static_cast<std::size_t>(choices.charset)];
  job.wrap = choices.wrap;
  job.copies = choices.copies;
  job.tarnArguments = jobmodel::tarnCommand(choices).arguments;
  return job;
}

std::optional<std::string> readJobRequest(const JobRequest& request, FilterJob& job) {
  job = FilterJob{};
  job.jobName = pjlJobName(request.title);
  jobmodel::JobChoices choices;
  if (auto fault = jobmodel::readQueueRequest(request, choices)) {
    return fault;
  }
  job = filterJobOf(choices, request.title);
  return std::nullopt;
}

}  // namespace tarn::cups
