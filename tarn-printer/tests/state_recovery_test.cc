// SPDX-License-Identifier: GPL-3.0-or-later
#include "state_recovery.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::printer {
namespace {

// Feeds whole state texts to recoverInterruptedJobs and compares the returned text with the one
// expected, so no printer, server or file takes part. Each row pairs a text before with the text
// after, and the rows are independent of one another. Together they cover the jobs that must
// change, the jobs that must not, and text that only looks like a job's state.
struct Row {
  const char* what;
  std::string before;
  std::string after;
};

TEST(StateRecovery, AJobLeftProcessingIsPutBackOnceThenAborted) {
  const Row rows[] = {
      {"processing becomes pending, marked", "Job id=\"1\" name=\"note\" state=\"5\" username=\"tester\"\n",
       "Job id=\"1\" name=\"note\" state=\"3\" username=\"tester\" state_reasons=\"64\"\n"},
      {"put back before: aborted by the system", "Job id=\"2\" state=\"5\" state_reasons=\"64\"\n",
       "Job id=\"2\" state=\"8\" state_reasons=\"65\"\n"},
      {"other reasons are kept", "Job id=\"3\" state=\"5\" state_reasons=\"4194304\"\n",
       "Job id=\"3\" state=\"3\" state_reasons=\"4194368\"\n"},
      {"pending, held and ended jobs stay", "Job id=\"4\" state=\"3\"\nJob id=\"5\" state=\"9\"\n",
       "Job id=\"4\" state=\"3\"\nJob id=\"5\" state=\"9\"\n"},
      {"a name that says state=5 is only a name",
       "Job id=\"6\" name=\"x state=\\\"5\\\" \\\\\" state=\"9\"\n",
       "Job id=\"6\" name=\"x state=\\\"5\\\" \\\\\" state=\"9\"\n"},
      {"quotes and backslashes survive the rewrite", "Job id=\"7\" name=\"a \\\"b\\\" c\\\\\" state=\"5\"\n",
       "Job id=\"7\" name=\"a \\\"b\\\" c\\\\\" state=\"3\" state_reasons=\"64\"\n"},
      {"other lines are kept byte for byte",
       "<Printer office>\nDeviceURI socket://x state=\"5\"\nJob id=\"8\" state=\"5\"",
       "<Printer office>\nDeviceURI socket://x state=\"5\"\nJob id=\"8\" state=\"3\" state_reasons=\"64\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The whole text is compared, so an added or lost line break fails too: the last row has none
    // at its end and must get none. Reasons are joined, not replaced: 4194304 with 64 gives
    // 4194368.
    EXPECT_EQ(recoverInterruptedJobs(row.before), row.after);
  }
}

}  // namespace
}  // namespace tarn::printer
