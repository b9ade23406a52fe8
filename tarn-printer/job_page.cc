// SPDX-License-Identifier: GPL-3.0-or-later
// PAPPL 1.3.1's job list (the printer's page and its Jobs page) shows a
// job's state and time but not its job-state-message, so an aborted job
// never said why there: a bad tarn-font, a format the printer does not
// take, a printer that hung up. This page lists the same jobs with it.

#include "job_page.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace tarn::printer {

namespace {

// Jobs on one page of the list, as PAPPL's own list shows them.
constexpr int jobsPerPage = 20;

// What the page shows of one job, copied while PAPPL holds the printer's
// job list, so that nothing is written to the client under its lock.
struct JobRow {
  int id = 0;
  std::string name;
  std::string owner;
  int sheets = 0;
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  bool canceling = false;
  time_t when = 0;
  std::string message;
};

void collectJob(pappl_job_t* job, void* data) {
  auto& rows = *static_cast<std::vector<JobRow>*>(data);
  JobRow row;
  row.id = papplJobGetID(job);
  const char* name = papplJobGetName(job);
  const char* owner = papplJobGetUsername(job);
  row.name = name != nullptr ? name : "";
  row.owner = owner != nullptr ? owner : "";
  row.sheets = papplJobGetImpressionsCompleted(job);
  row.state = papplJobGetState(job);
  switch (row.state) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
      row.when = papplJobGetTimeCreated(job);
      break;
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
      row.canceling = papplJobIsCanceled(job);
      row.when = papplJobGetTimeProcessed(job);
      break;
    default:
      row.when = papplJobGetTimeCompleted(job);
      break;
  }
  // PAPPL reads a job's message without the job's lock too (Get-Jobs
  // does): the message is copied at once, and the jobs change it seldom
  // while they run (text_job.cc) and not at all once they have ended.
  if (const char* message = papplJobGetMessage(job); message != nullptr) {
    row.message = message;
  }
  rows.push_back(std::move(row));
}

// The time of day, with the date too when it is not today's: the history
// outlives the day and a restart.
std::string timeText(time_t when) {
  tm date{};
  tm today{};
  const time_t now = std::time(nullptr);
  localtime_r(&when, &date);
  localtime_r(&now, &today);
  std::array<char, 64> text{};
  const bool sameDay = date.tm_year == today.tm_year && date.tm_yday == today.tm_yday;
  std::strftime(text.data(), text.size(), sameDay ? "%X" : "%Y-%m-%d %X", &date);
  return text.data();
}

// The state with its time, in the words of PAPPL's own list (so that its
// translations apply), and "Held" for a held job, which PAPPL calls queued.
std::string stateText(pappl_client_t* client, const JobRow& row) {
  pappl_loc_t* loc = papplClientGetLoc(client);
  const std::string when = timeText(row.when);
  std::array<char, 256> text{};
  switch (row.state) {
    case IPP_JSTATE_PENDING:
      papplLocFormatString(loc, text.data(), text.size(), "Queued at %s", when.c_str());
      break;
    case IPP_JSTATE_HELD:
      papplLocFormatString(loc, text.data(), text.size(), "Held since %s", when.c_str());
      break;
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
      if (row.canceling) {
        return papplClientGetLocString(client, "Canceling");
      }
      papplLocFormatString(loc, text.data(), text.size(), "Started at %s", when.c_str());
      break;
    case IPP_JSTATE_ABORTED:
      papplLocFormatString(loc, text.data(), text.size(), "Aborted at %s", when.c_str());
      break;
    case IPP_JSTATE_CANCELED:
      papplLocFormatString(loc, text.data(), text.size(), "Canceled at %s", when.c_str());
      break;
    case IPP_JSTATE_COMPLETED:
      papplLocFormatString(loc, text.data(), text.size(), "Completed at %s", when.c_str());
      break;
  }
  return text.data();
}

// The first job shown (1-based) from the query, "?job-index=21": the page's
// first job when it is a number of the list, else the first.
int firstJob(pappl_client_t* client, int jobCount) {
  int first = 1;
  cups_option_t* form = nullptr;
  const int count = papplClientGetForm(client, &form);
  if (const char* value = cupsGetOption("job-index", count, form); value != nullptr) {
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && number >= 1 && number <= jobCount) {
      first = static_cast<int>(number - (number - 1) % jobsPerPage);
    }
  }
  cupsFreeOptions(count, form);
  return first;
}

// Links to the other pages of the list, when it has more than one.
void showPager(pappl_client_t* client, const char* path, int first, int jobCount) {
  if (jobCount <= jobsPerPage) {
    return;
  }
  papplClientHTMLPuts(client, "          <div class=\"pager\">");
  for (int start = 1, page = 1; start <= jobCount; start += jobsPerPage, ++page) {
    if (start == first) {
      papplClientHTMLPrintf(client, " %d", page);
    } else {
      papplClientHTMLPrintf(client, " <a class=\"btn\" href=\"%s?job-index=%d\">%d</a>", path, start, page);
    }
  }
  papplClientHTMLPuts(client, "</div>\n");
}

bool jobPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  // Nothing is changed here: a POST is refused and its connection closed
  // (its body is not read). PAPPL answers HEAD itself.
  if (papplClientGetMethod(client) != HTTP_STATE_GET) {
    papplClientRespond(client, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr, nullptr, 0, 0);
    return false;
  }
  std::array<char, 1024> path{};
  papplPrinterGetPath(printer, "job-messages", path.data(), path.size());
  const int jobCount = papplPrinterGetNumberOfJobs(printer);
  const int first = firstJob(client, jobCount);
  std::vector<JobRow> rows;
  papplPrinterIterateAllJobs(printer, collectJob, &rows, first, jobsPerPage);

  // Refreshed while the printer prints, as PAPPL's Jobs page is.
  const int refresh = papplPrinterGetState(printer) == IPP_PSTATE_PROCESSING ? 10 : 0;
  papplClientHTMLPrinterHeader(client, printer, "Job Messages", refresh, nullptr, nullptr);
  if (rows.empty()) {
    papplClientHTMLPrintf(client, "        <p>%s</p>\n",
                          papplClientGetLocString(client, "No jobs in history."));
    papplClientHTMLPrinterFooter(client);
    return true;
  }
  showPager(client, path.data(), first, jobCount);
  papplClientHTMLPrintf(client,
                        "          <table class=\"list\" summary=\"Jobs\">\n"
                        "            <thead>\n"
                        "              <tr><th>%s</th><th>%s</th><th>%s</th><th>%s</th><th>%s</th>"
                        "<th>%s</th></tr>\n"
                        "            </thead>\n"
                        "            <tbody>\n",
                        papplClientGetLocString(client, "Job #"), papplClientGetLocString(client, "Name"),
                        papplClientGetLocString(client, "Owner"), papplClientGetLocString(client, "Sheets"),
                        papplClientGetLocString(client, "Status"),
                        papplClientGetLocString(client, "Message"));
  // The name, owner and message are the clients' and the printer's words:
  // %s of papplClientHTMLPrintf writes them escaped (&, < and ").
  for (const JobRow& row : rows) {
    papplClientHTMLPrintf(client,
                          "              <tr><td>%d</td><td>%s</td><td>%s</td><td>%d</td><td>%s</td>"
                          "<td>%s</td></tr>\n",
                          row.id, row.name.c_str(), row.owner.c_str(), row.sheets,
                          stateText(client, row).c_str(), row.message.c_str());
  }
  papplClientHTMLPuts(client, "            </tbody>\n          </table>\n");
  showPager(client, path.data(), first, jobCount);
  papplClientHTMLPrinterFooter(client);
  return true;
}

}  // namespace

void addJobPage(pappl_printer_t* printer) {
  std::array<char, 1024> path{};
  papplPrinterGetPath(printer, "job-messages", path.data(), path.size());
  papplSystemAddResourceCallback(papplPrinterGetSystem(printer), path.data(), "text/html", jobPage, printer);
  // In the printer's navigation bar (on each of its pages, the Jobs page
  // too) and beside the job list of its main page.
  papplPrinterAddLink(printer, "Job Messages", path.data(),
                      static_cast<pappl_loptions_t>(PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_JOB));
}

}  // namespace tarn::printer
