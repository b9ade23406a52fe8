// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cups {
namespace {

// Runs text through a ProgressTranslator and checks the messages and flags that come out. Progress
// text goes in by takeProgressText and turns into messages at once, while console text goes in by
// takeConsoleText and waits for finishTexts. The results are read back as rendered lines from
// messageLines, or as sheets, endSeen and errorSeen. Tests build their own translators, so no
// state passes between them.
TEST(ProgressMessages, PagesProgressAndTheEnd) {
  ProgressTranslator translator;
  // The third piece stops inside a line: "pa" has to be held until the next call brings "ge 2 1",
  // or page 2 would be lost.
  const std::vector<std::string> pieces = {
      "info Loading font LFNAR\n",
      "info Reading file /dev/stdin\n",
      "page 1 1\npa",
      "ge 2 1\n",
      "page 3 2\n",
      "info 2 characters had no equivalent in code page 866 and were printed as ?\n",
      "info The end.\n",
      "end 2\n"};
  for (const std::string& piece : pieces) {
    takeProgressText(translator, piece);
  }
  finishTexts(translator);
  EXPECT_EQ(messageLines(translator.messages),
            "INFO: Loading font LFNAR\n"
            "INFO: Reading file /dev/stdin\n"
            "INFO: Printing page 1\n"
            "INFO: Printing page 2\n"
            "INFO: Printing page 3\n"
            "INFO: 2 characters had no equivalent in code page 866 and were printed as ?\n"
            "INFO: The end.\n");
  // The second number of a page line is the sheet. Three pages here end on sheet 2, so sheets is 2
  // and not 3.
  EXPECT_EQ(translator.sheets, 2);
  EXPECT_TRUE(translator.endSeen);
  EXPECT_FALSE(translator.errorSeen);
}

// The console's words decide nothing: a console line that reads like the end
// or a page is only passed to the log.
TEST(ProgressMessages, TheConsoleIsOnlyLogged) {
  ProgressTranslator translator;
  // Five lines go in and four messages come out: leading blanks are dropped, and the line holding
  // just a blank yields nothing.
  takeConsoleText(translator,
                  " \u250C\u2500\u2510\n Printing page # 1 2\n The end.\n Illegal value -b0\n \n");
  finishTexts(translator);
  EXPECT_EQ(messageLines(translator.messages),
            "DEBUG: tarn: \u250C\u2500\u2510\n"
            "DEBUG: tarn: Printing page # 1 2\n"
            "DEBUG: tarn: The end.\n"
            "DEBUG: tarn: Illegal value -b0\n");
  EXPECT_EQ(translator.sheets, 0);
  EXPECT_FALSE(translator.endSeen);
  EXPECT_FALSE(translator.errorSeen);
}

// The console comes after tarn's messages, whatever came first: the job's
// messages are the same every time.
TEST(ProgressMessages, TheConsoleFollowsTheMessages) {
  ProgressTranslator translator;
  takeConsoleText(translator, " The end.\n");
  takeProgressText(translator, "info The end.\n");
  // The console line came first but is still held back at this point; finishTexts releases it.
  EXPECT_EQ(messageLines(translator.messages), "INFO: The end.\n");
  finishTexts(translator);
  EXPECT_EQ(messageLines(translator.messages), "INFO: The end.\nDEBUG: tarn: The end.\n");
  // The log keeps the first 64 KiB of a long console.
  ProgressTranslator talkative;
  // With its line end a line is 1001 bytes, so 65 lines make 65065, still below 65536. The 66th
  // crosses the limit and is kept whole; what follows, "lost" included, is dropped.
  for (int line = 0; line < 70; ++line) {
    takeConsoleText(talkative, std::string(1000, 'x') + "\n");
  }
  takeConsoleText(talkative, "lost\n");
  finishTexts(talkative);
  EXPECT_EQ(talkative.messages.size(), 66U);
  EXPECT_EQ(talkative.messages.back().text, "tarn: " + std::string(1000, 'x'));
}

TEST(ProgressMessages, TheFirstComplaintIsTheError) {
  ProgressTranslator translator;
  // The second error line is lowered to DEBUG, which leaves the user with the cause and not its
  // consequence.
  takeProgressText(translator, "error Illegal value -b0\nerror Job terminated.\n");
  EXPECT_EQ(messageLines(translator.messages), "ERROR: Illegal value -b0\nDEBUG: Job terminated.\n");
  EXPECT_TRUE(translator.errorSeen);
  EXPECT_FALSE(translator.endSeen);
}

// A line cut off without its line end (tarn killed while writing it) is not
// taken: no half "end" completes a job.
TEST(ProgressMessages, ACutLineIsNotTaken) {
  ProgressTranslator translator;
  takeProgressText(translator, "page 1 1\nend 1");
  finishTexts(translator);
  EXPECT_FALSE(translator.endSeen);
  EXPECT_EQ(translator.sheets, 1);
  // The page number does not fit in 32 bits, yet the sheet after it must still be taken.
  takeProgressText(translator, "\npage 99999999999 2\n");
  EXPECT_EQ(translator.sheets, 2);
  ProgressTranslator odd;
  // Missing, negative and non-numeric values, an unknown word and an empty line must leave no
  // trace.
  takeProgressText(odd, "end\nend x\npage 1\npage 1 -3\npage x 1\nsheet 9\n\n");
  EXPECT_FALSE(odd.endSeen);
  EXPECT_EQ(odd.sheets, 0);
  EXPECT_TRUE(odd.messages.empty());
}

TEST(ProgressMessages, TheDocumentIsNamedByTheJobsTitle) {
  ProgressTranslator translator;
  translator.documentName = "\u041E\u0442\u0447\u0451\u0442.txt";
  takeProgressText(translator,
                   "info Reading file /dev/stdin\nerror Cannot read /dev/stdin: Input/output error\n");
  EXPECT_EQ(messageLines(translator.messages),
            "INFO: Reading file \u041E\u0442\u0447\u0451\u0442.txt\n"
            "ERROR: Cannot read \u041E\u0442\u0447\u0451\u0442.txt: Input/output error\n");
  // A title cannot start a message line of its own.
  takeConsoleText(translator, "  Reading file /dev/stdin\n");
  finishTexts(translator);
  EXPECT_TRUE(messageLines(translator.messages)
                  .ends_with("DEBUG: tarn: Reading file \u041E\u0442\u0447\u0451\u0442.txt\n"));
  ProgressTranslator hostile;
  // The line end in the title becomes '?'. Otherwise CUPS would read the rest as a PAGE: message
  // and count 99 copies.
  hostile.documentName = "x\nPAGE: 1 99";
  takeProgressText(hostile, "info Reading file /dev/stdin\n");
  EXPECT_EQ(messageLines(hostile.messages), "INFO: Reading file x?PAGE: 1 99\n");
  EXPECT_EQ(hostile.sheets, 0);
}

TEST(ProgressMessages, AFullHoldingPlaceIsNamed) {
  ProgressTranslator translator;
  // The held stream is tarn's standard output, so a full disk there is reported with the holding
  // directory in place of the printer, and the system's reason is kept.
  translator.holdingPlace = "/var/tmp/jobs";
  takeProgressText(translator,
                   "error Cannot write to printer - (standard output): No space left on device\n");
  EXPECT_EQ(messageLines(translator.messages),
            "ERROR: Cannot keep the printer stream in /var/tmp/jobs: No space left on device\n");
}

TEST(ProgressMessages, ControlBytesNeverStartAMessage) {
  EXPECT_EQ(messageLine("ERROR:", "a\rPAGE: 1 1\x7f"), "ERROR: a?PAGE: 1 1?\n");
  ProgressTranslator translator;
  // "ERROR:" is 6 characters, and with 994 of text it makes 1000, the space and line end not
  // counted.
  takeProgressText(translator, "error " + std::string(3000, 'x') + "\n");
  EXPECT_EQ(messageLines(translator.messages), "ERROR: " + std::string(994, 'x') + "\n");
}

}  // namespace
}  // namespace tarn::cups
