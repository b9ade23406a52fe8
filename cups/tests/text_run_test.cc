// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tarn::cups {
namespace {

// A stand-in for tarn: a shell script that writes what a case asks on its
// standard output (the held stream) and its progress channel.
class TextRunTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so it needs a writable string, and directory is set once
  // that has succeeded. A failed assertion here keeps the test body from running.
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "text-run-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    program = directory + "/tarn";
  }
  // rmdir removes just an empty directory, so the script goes first. The holding files have no
  // name and leave nothing behind.
  void TearDown() override {
    ::unlink(program.c_str());
    ::rmdir(directory.c_str());
  }
  void standIn(const std::string& body) {
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is run. A second call overwrites the first script.
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    ::chmod(program.c_str(), 0700);
  }
  // Closes the document itself but not the holding file, which runTextJob closes on its ways out.
  TextJobOutcome run() {
    FilterJob job;
    job.jobName = "notes";
    job.tarnArguments = {"-fA"};
    const int document = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // O_TMPFILE gives a file without a name. It is opened for reading too, because the stream tarn
    // writes is read back for sending.
    const int holding = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    EXPECT_GE(holding, 0);
    const TextJobOutcome outcome = runTextJob(program, job, "notes.txt", document, holding, sink);
    ::close(document);
    return outcome;
  }

  struct RecordingSink : JobSink {
    bool cancelRequested() override { return cancel; }
    void tell(MessageKind kind, std::string_view text) override {
      // Debug messages are left out: runHeld uses them for the command line and exit status, which
      // the expected texts do not contain.
      if (kind != MessageKind::debug) {
        told += std::string(prefixOf(kind)) + " " + std::string(text) + "\n";
      }
    }
    // Either fails with the chosen error and takes nothing, or takes the whole piece at once;
    // partial writes are not imitated.
    std::size_t write(const char* bytes, std::size_t count, int& error) override {
      if (failWith != 0) {
        error = failWith;
        return 0;
      }
      printer.append(bytes, count);
      return count;
    }
    bool cancel = false;
    int failWith = 0;
    std::string told;
    std::string printer;
  };

  std::string directory;
  std::string program;
  RecordingSink sink;
};

// run() sets no paper, so LETTER here comes from FilterJob's default.
const std::string frameStart =
    "\x1b%-12345X@PJL JOB NAME=\"notes\"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n";
const std::string frameEnd = "\x1b%-12345X@PJL EOJ NAME=\"notes\"\r\n\x1b%-12345X";

TEST_F(TextRunTest, AFinishedJobGoesToTheSinkInItsFrame) {
  standIn(
      R"(printf '\033Ehello\f'; printf 'info Reading file /dev/stdin\npage 1 1\ninfo The end.\nend 1\n' >&3)");
  const TextJobOutcome outcome = run();
  EXPECT_EQ(outcome.end, TextJobEnd::printed);
  EXPECT_EQ(outcome.sheets, 1);
  // The literal is split after \x1b because E is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(sink.printer, frameStart +
                              "\x1b"
                              "Ehello\f" +
                              frameEnd);
  EXPECT_EQ(sink.told, "INFO: Reading file notes.txt\nINFO: Printing page 1\nINFO: The end.\n");
}

// tarn reads the progress channel's name from its environment, and finds
// the channel on descriptor 3.
TEST_F(TextRunTest, TheChannelIsNamedToTarn) {
  // If either check fails, the && chain stops before the end line is written and the job is
  // refused. A job of 0 sheets still counts as printed.
  standIn(R"([ "$TARN_PROGRESS_FD" = 3 ] && [ -p /dev/fd/3 ] && printf 'end 0\n' >&3)");
  EXPECT_EQ(run().end, TextJobEnd::printed);
}

TEST_F(TextRunTest, WithoutTheEndNothingIsSent) {
  struct Row {
    const char* body;
    const char* told;
  };
  // A job is sent when tarn exits with 0 and a complete end line was seen. The rows break one or
  // both conditions: "end 1" without its line end does not count, nor does a complete one followed
  // by exit 3. In the second row tarn's own error takes the place of the general message.
  const Row rows[] = {
      {R"(printf 'data'; printf 'page 1 1\n' >&3)",
       "INFO: Printing page 1\nERROR: tarn did not finish the job (exit status 0)\n"},
      {R"(printf 'data'; printf 'error File x not found\nerror Job terminated.\n' >&3)",
       "ERROR: File x not found\n"},
      {R"(printf 'data'; printf 'end 1' >&3)", "ERROR: tarn did not finish the job (exit status 0)\n"},
      {R"(printf 'data'; printf 'end 1\n' >&3; exit 3)",
       "ERROR: tarn did not finish the job (exit status 3)\n"},
      // The console's words decide nothing.
      {R"(printf 'data'; printf ' The end.\n' >&2)", "ERROR: tarn did not finish the job (exit status 0)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    // told and printer grow with each run, so a row needs a fresh sink.
    sink = RecordingSink{};
    standIn(row.body);
    EXPECT_EQ(run().end, TextJobEnd::refused);
    EXPECT_EQ(sink.printer, "");
    EXPECT_EQ(sink.told, row.told);
  }
}

TEST_F(TextRunTest, ACancelWhileTarnRunsStopsItAndSendsNothing) {
  // exec puts sleep in the shell's place. A separate child could outlive the shell and hold the
  // pipes open, and followTarn reads until both are closed.
  standIn("printf 'data'; exec sleep 30");
  // Set before the run, so followTarn sees it on its first pass.
  sink.cancel = true;
  EXPECT_EQ(run().end, TextJobEnd::cancelledBeforeSending);
  EXPECT_EQ(sink.printer, "");
  EXPECT_EQ(sink.told, "INFO: Job cancelled before anything was sent to the printer\n");
}

TEST_F(TextRunTest, APrinterThatTakesNothingFailsTheJob) {
  standIn(R"(printf 'data'; printf 'end 1\n' >&3)");
  // The script finishes properly, so the failure comes from sending and not from tarn.
  sink.failWith = EIO;
  EXPECT_EQ(run().end, TextJobEnd::sendFailed);
  EXPECT_EQ(sink.told, "ERROR: Cannot send the job to the printer: Input/output error\n");
}

TEST_F(TextRunTest, AProgramThatCannotRunIsSaid) {
  FilterJob job;
  const int holding = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // The start fails before any document is read, so -1 will do for the descriptor.
  EXPECT_EQ(runTextJob(directory + "/missing", job, "", -1, holding, sink).end, TextJobEnd::refused);
  EXPECT_EQ(sink.told, "ERROR: Cannot run " + directory + "/missing: No such file or directory\n");
}

}  // namespace
}  // namespace tarn::cups
