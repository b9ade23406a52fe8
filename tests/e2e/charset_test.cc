// SPDX-License-Identifier: GPL-3.0-or-later
// The real tarn reading UTF-8 text and text that must not command the printer.

#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

// The text in UTF-8, converted by the C library on the test's side.
std::string cp866ToUtf8(const std::string& text) {
  const iconv_t converter = ::iconv_open("UTF-8", "CP866");
  // Code page 866 has one byte to a character and UTF-8 at most four, so the buffer cannot run out
  // in the middle of the conversion.
  std::string out(text.size() * 4, '\0');
  // iconv takes a pointer to non-const input, though it only reads the bytes; hence the cast.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(::iconv(converter, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
  ::iconv_close(converter);
  // iconv has lowered outLeft by the bytes it wrote. The five letters of слово get a buffer of 20
  // bytes, 10 stay unused, and the string is cut to 10.
  out.resize(out.size() - outLeft);
  return out;
}

class CharsetTest : public TarnFixture {};

TEST_F(CharsetTest, Utf8SamplePrintsExactlyAsTheCodePage866Sample) {
  const std::string sample = readWholeFile(std::string(TARN_SOURCE_DIR) + "/examples/sample.txt");
  input("sample.txt", sample);
  const ProgramRun plain = tarn({"sample.txt", "-n1"});
  // Every run here leaves its stream at the same capture path, so the expected bytes are copied
  // out before the next run replaces them.
  const std::string expected = readWholeFile(capture);
  ASSERT_EQ(plain.status, 0) << plain.standardError;

  input("utf8.txt", cp866ToUtf8(sample));
  for (const char* characterSet : {"UTF-8", "auto"}) {
    SCOPED_TRACE(characterSet);
    const ProgramRun converted = tarn({"utf8.txt", "-n1"}, {.environment = {{"TARN_CHARSET", characterSet}}});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(expected));
    std::string console = plain.standardError;
    // The console names the input file, the one difference allowed between the runs. The 10 is the
    // length of "sample.txt"; replace throws if the name was not found.
    console.replace(console.find("sample.txt"), 10, "utf8.txt");
    EXPECT_EQ(converted.standardError, console);
  }
}

TEST_F(CharsetTest, AUtf8FilePrintsWholeInAUtf8LocaleAndAsBeforeInTheCLocale) {
  // A paragraph of 179 columns in UTF-8 with TARN_CHARSET unset.
  const std::string word = "\xE1\xAB\xAE\xA2\xAE";  // слово in code page 866
  std::string paragraph;
  for (int index = 0; index < 30; ++index) paragraph += (index > 0 ? " " : "") + word;
  paragraph += "\nend\n";
  input("notes.txt", cp866ToUtf8(paragraph));

  // The run with the character set named outright is the reference; the locale runs below must
  // match both its stream and its console.
  const ProgramRun asked = tarn({"notes.txt", "-n1"}, {.environment = {{"TARN_CHARSET", "UTF-8"}}});
  ASSERT_EQ(asked.status, 0) << asked.standardError;
  const std::string converted = readWholeFile(capture);
  for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
    SCOPED_TRACE(locale);
    const ProgramRun run = tarn({"notes.txt", "-n1"}, {.environment = {{"LANG", locale}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(converted));
    EXPECT_EQ(run.standardError, asked.standardError);
  }

  // The same UTF-8 bytes read as code page 866 give the second reference, for locales that do not
  // ask for UTF-8.
  const ProgramRun dos = tarn({"notes.txt", "-n1"}, {.environment = {{"TARN_CHARSET", "cp866"}}});
  ASSERT_EQ(dos.status, 0) << dos.standardError;
  const std::string asBefore = readWholeFile(capture);
  // Without this difference both loops could pass even if the locale had no effect at all.
  EXPECT_NE(asBefore, converted);
  // No locale at all, LC_ALL overruling a UTF-8 LANG, and POSIX by name: all three must leave the
  // bytes read as code page 866.
  for (const std::map<std::string, std::string>& locale : std::vector<std::map<std::string, std::string>>{
           {}, {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, {{"LANG", "POSIX"}}}) {
    // The number of variables, 0, 2 or 1, is enough to tell the three cases apart in a failure.
    SCOPED_TRACE(locale.size());
    const ProgramRun run = tarn({"notes.txt", "-n1"}, {.environment = locale});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(asBefore));
    EXPECT_EQ(run.standardError, dos.standardError);
  }
}

TEST_F(CharsetTest, LongUtf8LinesPrintAsTheSameTextWrappedByHand) {
  // Thirty words of five Cyrillic letters make a line of 179 columns; font A
  // on Letter in portrait has room for 80, so for 13 words to a line.
  const std::string word = "\xE1\xAB\xAE\xA2\xAE";  // слово in code page 866
  // A line of n words is 6n - 1 columns: 13 words take 77 and fit in 80, while 14 would take 83.
  const auto words = [&word](int count) {
    std::string line;
    for (int index = 0; index < count; ++index) line += (index > 0 ? " " : "") + word;
    return line;
  };
  // The 30 words split by hand as 13, 13 and 4, then the closing line: four lines, which -b2 puts
  // on two pages.
  input("byhand.txt", words(13) + "\r\n" + words(13) + "\r\n" + words(4) + "\r\nend\r\n");
  const ProgramRun byHand = tarn({"byhand.txt", "-b2", "-n1"});
  ASSERT_EQ(byHand.status, 0) << byHand.standardError;
  const std::string expected = readWholeFile(capture);

  const std::string paragraph = words(30) + "\nend\n";
  input("notes.txt", cp866ToUtf8(paragraph));
  const ProgramRun wrapped = tarn({"notes.txt", "-b2", "-n1"}, {.environment = {{"TARN_CHARSET", "UTF-8"}}});
  EXPECT_EQ(wrapped.status, 0);
  EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(expected));
  // The page count shows that wrapped lines count towards the page length: the file has only two
  // lines of its own, which would fill a single page.
  EXPECT_NE(wrapped.standardError.find(" Printing page # 1\n Printing page # 2\n The end."),
            std::string::npos)
      << wrapped.standardError;

  // The same paragraph left in code page 866 with bare line feeds. Here line ends and wrapping are
  // both asked for by their settings, and the result must equal the text wrapped by hand.
  input("linux.txt", paragraph);
  const ProgramRun asked =
      tarn({"linux.txt", "-b2", "-n1"}, {.environment = {{"TARN_LINE_ENDS", "any"}, {"TARN_WRAP", "ON"}}});
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(expected));

  // Unasked, a code page 866 file keeps its stream: one line, cut by the printer.
  const ProgramRun unasked = tarn({"linux.txt", "-b2", "-n1"});
  EXPECT_EQ(unasked.status, 0);
  const std::string stream = readWholeFile(capture);
  const std::string sent = "slowo";  // слово in the Cyrillic font's positions
  const std::size_t first = stream.find(sent);
  const std::size_t last = stream.rfind(sent);
  ASSERT_NE(first, std::string::npos);
  // The first carriage return after the first word lies beyond the last word, so nothing broke the
  // line between them.
  EXPECT_GT(stream.find('\r', first), last);
  EXPECT_EQ(occurrences(stream, sent), 30U);
}

TEST_F(CharsetTest, EscapesOfTheTextAreDroppedWhenAsked) {
  // The literal is split before the E because a hex escape takes every hex digit that follows:
  // "\x1bE" would be read as one number, not as an escape byte and a letter.
  input("commands.txt",
        "\x1b%-12345X@PJL\r\n\x1b"
        "E\x1b&l2A text\r\n");
  const ProgramRun passed = tarn({"commands.txt"});
  ASSERT_EQ(passed.status, 0);
  const std::string withEscapes = readWholeFile(capture);
  const ProgramRun dropped = tarn({"commands.txt"}, {.environment = {{"TARN_ESCAPES", "drop"}}});
  ASSERT_EQ(dropped.status, 0);
  const std::string withoutEscapes = readWholeFile(capture);
  // The job's own commands come before the text; the text's come out as text.
  const std::string text = "%-12345X@PJL\r\nE&l2A text\r\n";
  EXPECT_NE(withoutEscapes.find(text), std::string::npos);
  // The text holds three escape bytes, and dropping them must shorten the stream by exactly three,
  // with nothing else added or lost.
  EXPECT_EQ(withEscapes.size(), withoutEscapes.size() + 3);
}

TEST_F(CharsetTest, AnUnknownCharacterSetTouchesNoPrinter) {
  input("a.txt", "a\r\n");
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_CHARSET", "KOI8-R"}}});
  // The exit status is 0 even for a refused job, so the console's ending and the missing capture
  // file are what show the refusal.
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      run.standardError.ends_with("Unknown character set KOI8-R in TARN_CHARSET\n   Job terminated. \n\n"))
      << run.standardError;
  EXPECT_FALSE(pathExists(capture));
}

TEST_F(CharsetTest, AUtf8StreamKeepsMemoryFlat) {
  const std::string fifo = directory.file("big.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#ifdef TARN_SANITIZED_BUILD
  constexpr std::size_t total = std::size_t{32} << 20;
#else
  constexpr std::size_t total = std::size_t{256} << 20;
#endif
  // The writer needs its own thread: a FIFO holds little, so a write of this size can only proceed
  // while tarn reads. The lambda borrows fifo by reference, so the thread is joined before the
  // test returns.
  std::thread writer([&] {
    // Characters cut at the ends of the writes land across reads.
    feedFifo(fifo,
             "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xC2\xAB\xD0\xBC\xD0\xB8\xD1\x80\xC2\xBB "
             "\xE2\x80\x94 12345\n",
             total);
  });
  const ProgramRun run =
      tarn({"-b60", "big.fifo"}, {.environment = {{"TARN_PRINTER", "/dev/null"}, {"TARN_CHARSET", "UTF-8"}}});
  writer.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n")) << run.standardError.substr(0, 2000);
#ifndef TARN_SANITIZED_BUILD
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  // On Linux ru_maxrss is in kilobytes and gives the largest child waited for so far, so this
  // run's peak is covered. The limit is 8 MiB against 256 MiB of text, far too little to hold the
  // input whole.
  EXPECT_LT(usage.ru_maxrss, 8 * 1024) << "peak kilobytes";
#endif
}

}  // namespace
}  // namespace tarn::testing
