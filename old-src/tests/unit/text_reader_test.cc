// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/text_reader.h"

#include "common/job_settings.h"
#include "common/print_state.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// The tests give the reader whole files and compare the single character stream it makes of them.
// streamOf puts the page length into the shared jobSettings and lets readerStream run the job to
// its end; side effects are then read from printState, the fake console and the fake printer. One
// test calls startReader, peekChar and nextChar itself to see when files are opened and closed. A
// test that runs more than one job calls fake::reset() between them, so that counts and output do
// not carry over.
class TextReaderTest : public JobTest {
 protected:
  // The whole stream the reader yields for these files, up to the end of the job.
  static std::string streamOf(const std::vector<std::string>& contents, std::int16_t linesPerPage = -1) {
    jobSettings.linesPerPage = linesPerPage;
    return readerStream(contents);
  }
};

struct LineCase {
  const char* name;
  std::string input;
  std::int16_t linesPerPage;
  std::string expected;
};

TEST_F(TextReaderTest, LinesGetTheirEndings) {
  const std::string letters300(300, 'x');
  const std::string text254(254, 'y');
  const std::string text255(255, 'z');
  // A line ends at a CR, with or without an LF, or at an FF, which then stands in place of CR LF.
  // It holds at most 255 characters, and the rest up to its end is dropped: 300 letters give 255
  // and a CR LF, and the next line starts at q. A lone LF is ordinary text and counts towards the
  // 255.
  const LineCase cases[] = {
      {"two lines", "ab\r\ncd\r\n", -1, "ab\r\ncd\r\n"},
      {"last line without CR LF", "ab\r\ncd", -1, "ab\r\ncd\r\n"},
      {"empty line", "\r\n", -1, "\r\n"},
      {"CR CR LF", "a\r\r\n", -1, "a\r\n\r\n"},
      {"lone CR", "a\rb", -1, "a\r\nb\r\n"},
      {"lone LF is text", "a\nb\r\n", -1, "a\nb\r\n"},
      {"LF-only lines form one line", "a\nb\nc\n", -1, "a\nb\nc\n\r\n"},
      {"LF-only file longer than a line", std::string(300, '\n'), -1, std::string(255, '\n') + "\r\n"},
      {"300 letters", letters300 + "\r\nq\r\n", -1, std::string(255, 'x') + "\r\nq\r\n"},
      {"FF alone", "\f", -1, "\f"},
      {"FF at line end", "ab\f\r\ncd\r\n", -1, "ab\fcd\r\n"},
      {"three lines a page", "1\r\n2\r\n3\r\n4\r\n", 3, "1\r\n2\r\n3\f4\r\n"},
      {"one line a page", "1\r\n2\r\n", 1, "1\f2\r\n"},
      {"^Z ends the file", "ab\x1a\r\ncd\r\n", -1, "ab\r\n"},
      {"^Z first",
       "\x1a"
       "ab\r\n",
       -1, ""},
      {"empty file", "", -1, ""},
      {"254 bytes", text254 + "\r\nq", -1, text254 + "\r\nq\r\n"},
      {"254 bytes ending in FF", std::string(253, 'y') + "\f\r\nq", -1, std::string(253, 'y') + "\fq\r\n"},
      {"254 bytes last of page", text254 + "\r\nq", 1, text254 + "\fq\r\n"},
      {"255 bytes", text255 + "\r\nq", -1, text255 + "\r\nq\r\n"},
      {"255 bytes last of page", text255 + "\r\nq", 1, text255 + "\fq\r\n"},
      {"255th byte LF", std::string(254, 'z') + "\n\r\nq", -1, std::string(254, 'z') + "\n\r\nq\r\n"},
      {"255th byte FF", std::string(254, 'z') + "\fmore\r\nq", -1, std::string(254, 'z') + "\fq\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    // Comparing hex dumps makes a wrong control byte visible in the failure message.
    EXPECT_EQ(hexDump(streamOf({c.input}, c.linesPerPage)), hexDump(c.expected));
  }
}

TEST_F(TextReaderTest, FilesFormOneStreamAndAreAnnouncedWhenNeeded) {
  // The b has no CR LF but is the second line of a two-line page, so it ends in FF. The empty file
  // and the one starting with ^Z add nothing to the stream, yet both are announced.
  EXPECT_EQ(streamOf({"a\r\nb", "", "\x1a", "c\r\n"}, 2), "a\r\nb\fc\r\n");
  EXPECT_EQ(fake::colouredConsole(), "{13}" + fileLine("f1.txt") + fileLine("f2.txt") + fileLine("f3.txt") +
                                         fileLine("f4.txt") + "{3} The end.\n{7} \n");
  EXPECT_EQ(world().openFiles, 0);
}

TEST_F(TextReaderTest, TheNextFileIsOpenedOnlyWhenItsFirstLineIsNeeded) {
  jobSettings.fileCount = 2;
  // File names are numbered from 1.
  jobSettings.fileNames[1] = FileName("one");
  jobSettings.fileNames[2] = FileName("two");
  world().files["one"] = "1\r\n";
  world().files["two"] = "2\r\n";
  startReader();
  peekChar();
  EXPECT_EQ(nextChar(), '1');
  EXPECT_EQ(nextChar(), '\r');
  EXPECT_EQ(nextChar(), '\n');
  EXPECT_EQ(world().openFiles, 0);  // the first file is closed after its last line
  EXPECT_EQ(fake::consoleText(), fileLine("one"));
  // The peek opens and announces the second file but consumes nothing: the 2 is still there for
  // nextChar.
  peekChar();
  EXPECT_EQ(fake::consoleText(), fileLine("one") + fileLine("two"));
  EXPECT_EQ(nextChar(), '2');
}

TEST_F(TextReaderTest, TheEndEjectsADirtySheetAndClosesTheStatusLine) {
  // Both flags call for work at the end even though the file is empty: the dirty page costs one
  // FF, and the status line that is not fresh is closed with a newline.
  printState.pageDirty = true;
  printState.statusLineFresh = false;
  EXPECT_EQ(streamOf({""}), "");
  EXPECT_EQ(world().printer, "\f");
  EXPECT_EQ(fake::consoleText(), "\n" + fileLine("f1.txt") + " The end.\n \n");
  EXPECT_EQ(world().exitStatus, 0);
  // The printer has everything before the end is announced.
  EXPECT_EQ(world().bytesAtFinish, 1u);
}

TEST_F(TextReaderTest, LinesAreCountedAcrossFilesAndResetByFormFeeds) {
  streamOf({"a\r\nb\r\n", "c\r\n"});
  // The count runs on from file to file: two lines and one line make 3. In the second job the FF
  // after b sets it back to 0, so only c is counted.
  EXPECT_EQ(printState.lineCount, 3);
  fake::reset();
  streamOf({"a\r\nb\fc\r\n"});
  EXPECT_EQ(printState.lineCount, 1);
}

TEST_F(TextReaderTest, WithoutPaginationNoPageBreakComesHoweverManyLines) {
  // A 16-bit line count would wrap to -1, the value that means "no pagination".
  std::string text;
  for (int line = 0; line < 70000; ++line) {
    text += "x\r\n";
  }
  const std::string stream = streamOf({text});
  EXPECT_EQ(stream.size(), text.size());
  EXPECT_EQ(stream.find('\f'), std::string::npos);
  // The count stops at its largest value, 32767, instead of following the 70000 lines.
  EXPECT_EQ(printState.lineCount, INT16_MAX);
}

TEST_F(TextReaderTest, ShortReadsDoNotChangeTheStream) {
  // With one byte per read, CR and LF arrive separately, and the bytes after ^Z come in reads of
  // their own.
  world().readPiece = 1;
  EXPECT_EQ(streamOf({"ab\r\n\r\ncd\x1a"
                      "ef"}),
            "ab\r\n\r\ncd\r\n");
}

}  // namespace
}  // namespace tarn::testing
