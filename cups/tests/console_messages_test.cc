// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cups {
namespace {

// Feeds tarn's console text to a ConsoleTranslator and checks the CUPS message lines it builds.
// takeConsoleText gathers text up to a line end, so a line may arrive in pieces; finishConsoleText
// gives out a last line that has no end. The translator keeps its messages, sheet count and end
// and error marks from one call to the next, and the document and holding place names are set
// before the text that needs them.
TEST(ConsoleMessages, ProgressPagesAndTheEnd) {
  ConsoleTranslator translator;
  const std::vector<std::string> pieces = {
      " \u250C\u2500\u2510\n",
      " \u2502  Print files to LaserJet  \u2502\n",
      "\n",
      "   Loading font LFNAR.TRN\n",
      "                 Reading file /dev/stdin\n",
      " Printing page #",
      " 1",
      " 2",
      "\n",
      " Printing page #",
      " 3\n",
      " 2 characters had no equivalent in code page 866 and were printed as ?\n",
      " The end.\n",
      " \n"};
  for (const std::string& piece : pieces) {
    takeConsoleText(translator, piece);
  }
  // The last piece was a blank line with its end, so this must add no message.
  finishConsoleText(translator);
  EXPECT_EQ(translator.messages,
            "DEBUG: \u250C\u2500\u2510\n"
            "DEBUG: \u2502  Print files to LaserJet  \u2502\n"
            "INFO: Loading font LFNAR.TRN\n"
            "INFO: Reading file /dev/stdin\n"
            "INFO: Printing page # 1 2\n"
            "INFO: Printing page # 3\n"
            "INFO: 2 characters had no equivalent in code page 866 and were printed as ?\n"
            "INFO: The end.\n");
  // Sheets are counted by "Printing page #" lines, not by page numbers: pages 1 and 2 share one
  // line, page 3 has another.
  EXPECT_EQ(translator.sheets, 2);
  EXPECT_TRUE(translator.endSeen);
  EXPECT_FALSE(translator.errorSeen);
}

TEST(ConsoleMessages, TheFirstComplaintIsTheError) {
  ConsoleTranslator translator;
  takeConsoleText(translator,
                  "Illegal value -b0\n\n  Syntax:    TARN <File(s)> <Option(s)>\n   Job terminated. \n");
  // Once a complaint has become the ERROR, the lines after it go out as DEBUG, so the first cause
  // stands as the job's error.
  EXPECT_EQ(
      translator.messages,
      "ERROR: Illegal value -b0\nDEBUG: Syntax:    TARN <File(s)> <Option(s)>\nDEBUG: Job terminated.\n");
  EXPECT_TRUE(translator.errorSeen);
  EXPECT_FALSE(translator.endSeen);
}

TEST(ConsoleMessages, RuntimeFailureAndAnUnendedLine) {
  ConsoleTranslator translator;
  takeConsoleText(translator,
                  " Cannot write to printer -: No space left on device\nRuntime error 028 at 0003:0002.");
  // Without this call the runtime error, which has no line end, would stay unreported.
  finishConsoleText(translator);
  EXPECT_EQ(
      translator.messages,
      "ERROR: Cannot write to printer -: No space left on device\nDEBUG: Runtime error 028 at 0003:0002.\n");
}

TEST(ConsoleMessages, TheDocumentIsNamedByTheJobsTitle) {
  ConsoleTranslator translator;
  translator.documentName = "\u041E\u0442\u0447\u0451\u0442.txt";
  takeConsoleText(translator,
                  "                 Reading file /dev/stdin\n Cannot read /dev/stdin: Input/output error\n");
  EXPECT_EQ(translator.messages,
            "INFO: Reading file \u041E\u0442\u0447\u0451\u0442.txt\n"
            "ERROR: Cannot read \u041E\u0442\u0447\u0451\u0442.txt: Input/output error\n");
  // A title cannot start a message line of its own.
  ConsoleTranslator hostile;
  // The newline must become "?", or the scheduler would read the rest as a PAGE: message and count
  // 99 copies.
  hostile.documentName = "x\nPAGE: 1 99";
  takeConsoleText(hostile, " Reading file /dev/stdin\n");
  EXPECT_EQ(hostile.messages, "INFO: Reading file x?PAGE: 1 99\n");
  EXPECT_EQ(hostile.sheets, 0);
}

TEST(ConsoleMessages, AFullHoldingPlaceIsNamed) {
  ConsoleTranslator translator;
  translator.holdingPlace = "/var/tmp/jobs";
  takeConsoleText(translator, " Cannot write to printer - (standard output): No space left on device\n");
  // The stream's own write error is reworded to name the directory that is full; the system's
  // reason after the colon is kept.
  EXPECT_EQ(translator.messages, "ERROR: Cannot keep the printer stream in /var/tmp/jobs: No space left on device\n");
}

TEST(ConsoleMessages, ControlBytesNeverStartAMessage) {
  EXPECT_EQ(messageLine("ERROR:", "a\rPAGE: 1 1\x7f"), "ERROR: a?PAGE: 1 1?\n");
  ConsoleTranslator translator;
  // An unknown first line counts as the error, and its text is cut from 3000 to 1000 characters.
  takeConsoleText(translator, std::string(3000, 'x') + "\n");
  EXPECT_EQ(translator.messages, "ERROR: " + std::string(1000, 'x') + "\n");
}

}  // namespace
}  // namespace tarn::cups
