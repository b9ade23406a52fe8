// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/progress.h"

#include "job_test.h"

namespace tarn::testing {
namespace {

class ProgressTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    installFonts();
  }
};

// One line a page with its sheet, the progress lines, and the end with the
// sheets: what the console says in words, for a program.
TEST_F(ProgressTest, APageLineEachAndTheEndWithTheSheets) {
  world().files["five.txt"] = "p1\r\n\fp2\r\n\fp3\r\n\fp4\r\n\fp5\r\n";
  EXPECT_EQ(run({"-m2", "-p1", "-l0", "-p2", "-l40", "five.txt"}), 0);
  EXPECT_EQ(world().progress,
            "info Loading font LFNAR\n"
            "info Loading font LFNAL\n"
            "info Reading file five.txt\n"
            "page 1 1\n"
            "page 2 1\n"
            "page 3 2\n"
            "page 4 2\n"
            "page 5 3\n"
            "info The end.\n"
            "end 3\n");
}

// A sheet begins where the page numbers put the first slot, not at the first
// page printed: page 2 alone is the right half of the first sheet.
TEST_F(ProgressTest, SheetsFollowTheSlotsOfThePageNumbers) {
  world().files["a.txt"] = "a\fb\fc";
  EXPECT_EQ(run({"-n2", "-m2", "-p1", "-p2", "a.txt"}), 0);
  EXPECT_TRUE(world().progress.ends_with("page 2 1\npage 3 2\npage 4 2\ninfo The end.\nend 2\n"))
      << world().progress;
}

TEST_F(ProgressTest, AComplaintIsAnErrorLineAndNoEndFollows) {
  EXPECT_EQ(run({"missing.txt"}), 0);
  EXPECT_NE(world().progress.find("error File missing.txt not found\n"), std::string::npos)
      << world().progress;
  EXPECT_EQ(world().progress.find("end "), std::string::npos);
  EXPECT_EQ(world().progress.find("page "), std::string::npos);
}

TEST_F(ProgressTest, APrinterFailureIsAnErrorLine) {
  world().files["a.txt"] = "a\r\n";
  world().printerFailsAtByte = 0;
  world().printerError = 28;  // ENOSPC
  run({"a.txt"});
  EXPECT_NE(world().progress.find("error Cannot write to printer"), std::string::npos) << world().progress;
  EXPECT_EQ(world().progress.find("end "), std::string::npos);
}

TEST_F(ProgressTest, ATextLineNeverBreaksTheChannelsLines) {
  reportLine(ProgressKind::error, "one\ntwo\rthree");
  reportLine(ProgressKind::info, std::string(600, 'x'));
  const std::string& progress = world().progress;
  EXPECT_TRUE(progress.starts_with("error one two three\ninfo xxx"));
  EXPECT_EQ(progress.size(), std::string("error one two three\n").size() + 512);
  EXPECT_EQ(progress.back(), '\n');
}

}  // namespace
}  // namespace tarn::testing
