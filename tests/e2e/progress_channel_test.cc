// SPDX-License-Identifier: GPL-3.0-or-later
// The progress channel of the real program: lines for a program on the
// descriptor it names, and nothing else changed.

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

class ProgressChannelTest : public TarnFixture {
 protected:
  // tarn run from a shell that gives it `redirections` (descriptor 3 on the
  // captured standard output, say).
  ProgramRun tarnThroughShell(const std::string& redirections, RunOptions options) {
    if (options.environment.count("TARN_PRINTER") == 0) {
      options.environment["TARN_PRINTER"] = capture;
    }
    options.workingDirectory = directory.path();
    return runProgram("/bin/sh",
                      {"-c", "exec \"$0\" -m2 -p1 -l0 -p2 -l40 pages.txt " + redirections, program}, options);
  }
};

TEST_F(ProgressChannelTest, LinesForTheProgramAndTheConsoleAsItWas) {
  input("pages.txt", "p1\r\n\fp2\r\n\fp3\r\n");
  const ProgramRun plain = tarn({"-m2", "-p1", "-l0", "-p2", "-l40", "pages.txt"});
  const std::string plainPrinter = readWholeFile(capture);
  std::filesystem::remove(capture);

  const ProgramRun told = tarnThroughShell("3>&1 >/dev/null", {.environment = {{"TARN_PROGRESS_FD", "3"}}});
  EXPECT_EQ(told.status, 0);
  EXPECT_EQ(told.standardOutput,
            "info Loading font LFNAR\n"
            "info Loading font LFNAL\n"
            "info Reading file pages.txt\n"
            "page 1 1\n"
            "page 2 1\n"
            "page 3 2\n"
            "info The end.\n"
            "end 2\n");
  EXPECT_EQ(told.standardError, plain.standardError);
  EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(plainPrinter));
}

// A big job's lines, held on and written several at a time, all reach the
// program in order: to the end, and to the run-time error that ends a job.
TEST_F(ProgressChannelTest, EveryLineOfABigJobReachesTheProgram) {
  std::string text;
  for (int line = 0; line < 3000; ++line) text += "line " + std::to_string(line) + "\r\n";
  input("pages.txt", text);
  struct Case {
    const char* printer;
    int pages;  // at least, before the end
    const char* ending;
  };
  const Case cases[] = {
      {"", 3000, "info The end.\nend 3000\n"},
      {"/dev/full", 1, "error Cannot write to printer /dev/full: No space left on device\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.printer);
    RunOptions options{.environment = {{"TARN_PROGRESS_FD", "3"},
                                       {"TARN_PRINTER", row.printer[0] == '\0' ? capture : row.printer}},
                       .workingDirectory = directory.path()};
    const ProgramRun run =
        runProgram("/bin/sh", {"-c", "exec \"$0\" -b1 pages.txt 3>&1 >/dev/null", program}, options);
    std::string expected = "info Loading font LFNAR\ninfo Loading font LFNAL\ninfo Reading file pages.txt\n";
    int page = 1;
    for (; expected.size() < run.standardOutput.size(); ++page) {
      const std::string line = "page " + std::to_string(page) + " " + std::to_string(page) + "\n";
      if (run.standardOutput.compare(expected.size(), line.size(), line) != 0) {
        break;
      }
      expected += line;
    }
    EXPECT_GT(page - 1, row.pages - 1);
    EXPECT_EQ(run.standardOutput, expected + row.ending);
  }
}

// A descriptor that is one of the standard three, a file, or not open takes
// no line: with the printer on standard output, its stream stays exactly as
// it is.
TEST_F(ProgressChannelTest, NoOtherDescriptorTakesTheLines) {
  input("pages.txt", "p1\r\n\fp2\r\n\fp3\r\n");
  const ProgramRun plain = tarnThroughShell("", {.environment = {{"TARN_PRINTER", "-"}}});
  ASSERT_EQ(plain.status, 0);
  for (const char* named : {"0", "1", "2", "9", "x", "", "-1", "00001"}) {
    SCOPED_TRACE(named);
    const ProgramRun run =
        tarnThroughShell("", {.environment = {{"TARN_PRINTER", "-"}, {"TARN_PROGRESS_FD", named}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(hexDump(run.standardOutput), hexDump(plain.standardOutput));
    EXPECT_EQ(run.standardError, plain.standardError);
  }
  const ProgramRun toFile =
      tarnThroughShell("3>progress.txt", {.environment = {{"TARN_PRINTER", "-"}, {"TARN_PROGRESS_FD", "3"}}});
  EXPECT_EQ(hexDump(toFile.standardOutput), hexDump(plain.standardOutput));
  EXPECT_EQ(readWholeFile(directory.file("progress.txt")), "");
}

}  // namespace
}  // namespace tarn::testing
