// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_options.h"

namespace tarn::cups {

std::vector<std::string> tarnEnvironment(const FilterJob& job) {
  return jobmodel::tarnCommand(job.choices).environment;
}

std::optional<std::string> readJobRequest(const JobRequest& request, FilterJob& job) {
  job = FilterJob{};
  job.jobName = pjlJobName(request.title);
  if (auto fault = jobmodel::readQueueRequest(request, job.choices)) {
    return fault;
  }
  constexpr std::array<std::string_view, 3> charsetValues = {"auto", "UTF-8", "CP866"};
  job.paper = job.choices.paper;
  job.charset = charsetValues[static_cast<std::size_t>(job.choices.charset)];
  job.copies = job.choices.copies;
  job.tarnArguments = jobmodel::tarnCommand(job.choices).arguments;
  return std::nullopt;
}

}  // namespace tarn::cups
