// SPDX-License-Identifier: GPL-3.0-or-later
// The translation of whole runs straight into the printer's buffer must give
// the printer exactly the bytes that the byte-by-byte hand-over gives.

#include <random>

#include "common/job_settings.h"
#include "common/print_state.h"
#include "job_test.h"
#include "printer/text_run.h"
#include "printer/translation.h"

namespace tarn::testing {
namespace {

// What the printer gets for a whole job with this room for runs written
// straight into its buffer (0: every byte handed over one by one).
std::string printedWithRoom(const std::vector<std::string>& arguments, const std::string& text,
                            std::size_t room, std::size_t readPiece) {
  fake::reset();
  installFonts();
  fake::world().files["in.txt"] = text;
  fake::world().printerRoomSize = room;
  fake::world().readPiece = readPiece;
  std::vector<std::string> withFile = arguments;
  withFile.push_back("in.txt");
  EXPECT_EQ(fake::runProgram(withFile), 0);
  if (room > (1 << 16)) {
    EXPECT_GT(fake::world().bytesTakenFromRoom, 0u) << "the fast path was not taken";
  }
  return fake::world().printer;
}

std::string hostileText(const std::string& name) {
  std::string text;
  if (name == "every byte value") {
    // ^Z last: it ends the file.
    for (int c = 0; c < 256; ++c) {
      if (c != 0x1a) {
        text.push_back(static_cast<char>(c));
        text.append("x\xa0");
        text.append(20, static_cast<char>(c));
        text.append("\r\n");
      }
    }
    text += "\x1a";
  } else if (name == "long lines") {
    for (int line = 0; line < 20; ++line) {
      for (int i = 0; i < 1000; ++i) {
        text += static_cast<char>(i % 7 == 0 ? ' ' : (i % 3 == 0 ? 0x8f + line : 'a' + i % 26));
      }
      text += "\r\n";
    }
  } else if (name == "shift changes at every piece edge") {
    // Runs of 1..33 letters of one font, so that changes fall on every
    // position of a sixteen-byte piece and at the ends of lines.
    for (int length = 1; length <= 33; ++length) {
      for (int run = 0; run < 6; ++run) {
        text += std::string(static_cast<std::size_t>(length), run % 2 == 0 ? '\xe0' : 'q');
      }
      text += "\r\n";
      text += std::string(static_cast<std::size_t>(length), '\xf1') + "\xb3\xf0\r\n";
    }
  } else if (name == "FF and ^Z at block edges") {
    const std::string line = "\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0! text \xb3\r\n";
    while (text.size() < 65534) {
      text += line;
    }
    text.resize(65535);
    text += "\f\f";  // FFs on both sides of the first block's end
    while (text.size() < 2 * 65536 - 1) {
      text += line;
    }
    text.resize(2 * 65536 - 1);
    text += "\x1a" + line;  // ^Z right behind the second block's end
  } else if (name == "form feeds inside lines") {
    for (int i = 0; i < 50; ++i) {
      text += "ab\f\xe0\xe1\fcd\f\r\n\f\xa0\r\n";
    }
  }
  return text;
}

TEST(FastPath, GivesThePrinterWhatTheBytePathGives) {
  const std::vector<std::vector<std::string>> optionSets = {
      {}, {"-i1.5"}, {"-b3"}, {"-n1", "-b5"}, {"-m2", "-p2", "-b4"}, {"-ol", "-fd", "-i1"}, {"-fb"}};
  for (const char* name : {"every byte value", "long lines", "shift changes at every piece edge",
                           "FF and ^Z at block edges", "form feeds inside lines"}) {
    const std::string text = hostileText(name);
    for (const std::vector<std::string>& options : optionSets) {
      std::string shown = name;
      for (const std::string& option : options) {
        shown += " " + option;
      }
      SCOPED_TRACE(shown);
      const std::string bytePath = printedWithRoom(options, text, 0, 1 << 20);
      // A large buffer, one that is often too small for a run, and reads of odd sizes.
      EXPECT_EQ(hexDump(printedWithRoom(options, text, 1 << 20, 1 << 20)), hexDump(bytePath));
      EXPECT_EQ(hexDump(printedWithRoom(options, text, 600, 7)), hexDump(bytePath));
    }
  }
}

// Both builds of the run translation against emitChar, on random runs of
// every length with both fonts in force at the start.
TEST(FastPath, BothBuildsTranslateLikeEmitChar) {
  std::mt19937 random(866);
  const bool shuffleHere = __builtin_cpu_supports("ssse3");
  for (bool lineMotion : {false, true}) {
    for (std::size_t length = 0; length <= 70; ++length) {
      for (int trial = 0; trial < 20; ++trial) {
        fake::reset();
        jobSettings.lineMotionOn = lineMotion;
        jobSettings.lineMotion = LineMotionCommand("\x1b&a+75V");
        std::string run;
        for (std::size_t i = 0; i < length; ++i) {
          // Mostly the bytes that change fonts, and line feeds.
          const unsigned pick = random() % 8;
          run += static_cast<char>(pick == 0 ? '\n' : pick < 4 ? 0x80 + random() % 128 : random() % 256);
        }
        const bool startInSecondary = trial % 2 == 1;
        printState.primaryFontActive = !startInSecondary;
        fake::world().printer = "x";  // the port is open
        for (unsigned char c : run) {
          emitChar(c);
        }
        const std::string expected = fake::world().printer.substr(1);
        const bool expectedSecondary = !printState.primaryFontActive;

        for (int build = 0; build < (shuffleHere ? 2 : 1); ++build) {
          SCOPED_TRACE(std::string(build == 0 ? "plain" : "shuffle") + " length " + std::to_string(length));
          std::array<std::uint8_t, 1024> room{};
          RunState state{room.data(), startInSecondary};
          const auto* bytes = reinterpret_cast<const std::uint8_t*>(run.data());
          if (build == 0) {
            emitRunPlain(state, bytes, run.size());
          } else {
            emitRunWithShuffle(state, bytes, run.size());
          }
          const std::string written(reinterpret_cast<const char*>(room.data()),
                                    static_cast<std::size_t>(state.out - room.data()));
          ASSERT_EQ(hexDump(written), hexDump(expected)) << hexDump(run);
          EXPECT_EQ(state.secondaryActive, expectedSecondary);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarn::testing
