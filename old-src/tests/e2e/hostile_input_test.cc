// SPDX-License-Identifier: GPL-3.0-or-later
// Input that tries to break tarn: binary files, every byte value, very long
// lines, a stream of 2 GB, files that vanish after the command line was read.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

std::string pageStart() { return "\x1b&a0L\x1b&a0R\r"; }

// Where code page 866 letters stand in the Cyrillic font, written out by range.
char cyrillicPosition(unsigned char byte) {
  static const std::string capitals = "ABWGDEVZIJKLMNOPRSTUFHC&{}@YX|~Q";
  static const std::string smallFirst = "abwgdevzijklmnop";
  static const std::string smallSecond = "rstufhc*[]'yx\\`q";
  if (byte >= 0x80 && byte <= 0x9F) return capitals[byte - 0x80];
  if (byte >= 0xA0 && byte <= 0xAF) return smallFirst[byte - 0xA0];
  if (byte >= 0xE0 && byte <= 0xEF) return smallSecond[byte - 0xE0];
  if (byte == 0xF0) return '?';
  if (byte == 0xF1) return '/';
  return 0;
}

class HostileInputTest : public TarnFixture {};

TEST_F(HostileInputTest, EveryByteValueInItsOwnLine) {
  std::string text;
  std::string expected = portraitSetup('A') + pageStart();
  bool primary = true;
  for (int value = 0; value < 256; ++value) {
    // CR ends a line, ^Z the file and FF a page: those three are tried elsewhere.
    if (value == 13 || value == 26 || value == 12) {
      continue;
    }
    const auto byte = static_cast<unsigned char>(value);
    text += "<";
    text.push_back(static_cast<char>(byte));
    text += ">\r\n";
    if (!primary) {
      expected += '\x0f';
      primary = true;
    }
    expected += "<";
    if (const char position = cyrillicPosition(byte); position != 0) {
      expected += '\x0e';
      expected += position;
      expected += '\x0f';
    } else {
      expected.push_back(static_cast<char>(byte));
    }
    expected += ">\r\n";
  }
  input("bytes.txt", text);
  const ProgramRun run = tarn({"bytes.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(expected + "\f"));
}

TEST_F(HostileInputTest, NulAndFfBytesAndABinaryFileArePrintedAsText) {
  input("zeros.txt", std::string("\0\0\xff\xff\r\n", 6));
  ProgramRun run = tarn({"zeros.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readWholeFile(capture), portraitSetup('A') + pageStart() + std::string("\0\0\xff\xff\r\n\f", 7));

  run = tarn({program});  // tarn's own executable as the text
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n"));
  EXPECT_TRUE(readWholeFile(capture).ends_with("\f"));
}

TEST_F(HostileInputTest, LinesOfAHundredThousandBytesAreCut) {
  input("long.txt", std::string(100000, 'w') + "\r\nnext\r\n" + std::string(100000, '\n') + "end");
  const ProgramRun run = tarn({"long.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readWholeFile(capture), portraitSetup('A') + pageStart() + std::string(255, 'w') +
                                        "\r\nnext\r\n" + std::string(255, '\n') + "\r\n\f");
}

TEST_F(HostileInputTest, AStreamOfTwoGigabytesKeepsMemoryFlat) {
  const std::string fifo = directory.file("big.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#ifdef TARN_SANITIZED_BUILD
  constexpr std::size_t total = std::size_t{256} << 20;  // the sanitizers slow tarn down many times
#else
  constexpr std::size_t total = std::size_t{2} << 30;
#endif
  std::thread writer(
      [&] { feedFifo(fifo, "\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0! Line of text \xb3 12345\r\n", total); });
  const ProgramRun run = tarn({"-b60", "big.fifo"}, {.environment = {{"TARN_PRINTER", "/dev/null"}}});
  writer.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n"));
#ifndef TARN_SANITIZED_BUILD  // the sanitizers' own bookkeeping takes memory of its own
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  // The largest child so far: tarn itself never holds more than its fixed buffers.
  EXPECT_LT(usage.ru_maxrss, 8 * 1024) << "peak kilobytes";
#endif
}

TEST_F(HostileInputTest, AFileRemovedAfterTheCommandLineEndsWithTheReport) {
  const std::string fifo = directory.file("first.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  input("second.txt", "two\r\n");
  // Held open for writing from the start, so that tarn's read of the FIFO waits
  // for the feeder; by then the command line has long been checked.
  const int descriptor = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  std::thread feeder([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::unlink(directory.file("second.txt").c_str());
    (void)::write(descriptor, "one\r\n", 5);
    ::close(descriptor);
  });
  const ProgramRun run = tarn({"first.fifo", "second.txt"});
  feeder.join();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.standardOutput, "Runtime error 002 at 0003:0010.\n");
  EXPECT_TRUE(run.standardError.ends_with(fileLine("second.txt") +
                                          " Cannot open input file second.txt: No such file or directory\n"))
      << run.standardError;
  // The page already sent reached the printer.
  EXPECT_EQ(readWholeFile(capture), portraitSetup('A') + pageStart() + "one\r\n");
}

TEST_F(HostileInputTest, FileNamesWithBlanksAreOneArgumentEach) {
  input("two words.txt", "x");
  input("two", "never printed");
  const ProgramRun run = tarn({"two words.txt", ""});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError,
            bannerText + fontLines('A') + fileLine("two words.txt") + " Printing page # 1\n The end.\n \n");
}

}  // namespace
}  // namespace tarn::testing
