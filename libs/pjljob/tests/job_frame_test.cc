// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjljob/job_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::pjljob {
namespace {

// Checks the PJL strings byte for byte, since a printer reads them literally. The job frame is
// compared whole, then tables of rows run titles and panel texts through the same cleaning, with
// Cyrillic written as UTF-8 bytes. The tests share no state, and each table row is traced by its
// input.
TEST(PjlJob, OpensAndEndsAJobOfItsOwn) {
  EXPECT_EQ(pjlJobStart("Picture", JobPaper::letter),
            "\x1b%-12345X@PJL JOB NAME=\"Picture\"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n");
  // An empty name still gives its pair of quotes; the NAME field is not dropped.
  EXPECT_EQ(pjlJobStart("", JobPaper::a4),
            "\x1b%-12345X@PJL JOB NAME=\"\"\r\n@PJL SET PAPER=A4\r\n@PJL ENTER LANGUAGE=PCL\r\n");
  EXPECT_EQ(pjlJobEnd("Picture"), "\x1b%-12345X@PJL EOJ NAME=\"Picture\"\r\n\x1b%-12345X");
}

// The limit counts characters after cleaning: the eight bytes of the Cyrillic row become the four
// letters "Ofis".
TEST(PanelMessage, ShowsPrintableTextOfAtMostSixteenCharacters) {
  struct Row {
    std::string text;
    std::string shown;
  };
  const std::vector<Row> rows = {
      {"office", "office"},
      {"", ""},
      {std::string(20, 'x'), std::string(16, 'x')},
      // Nothing of the text can end its quotes or its line.
      {"a\"\r\n@PJL RESET", "a@PJL RESET"},
      {"\xd0\x9e\xd1\x84\xd0\xb8\xd1\x81", "Ofis"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(pjlPanelMessage(row.text),
              "\x1b%-12345X@PJL RDYMSG DISPLAY=\"" + row.shown + "\"\r\n\x1b%-12345X");
  }
}

TEST(JobName, TitleCutToPrintableAsciiWithoutQuotes) {
  struct Row {
    std::string title;
    std::string name;
  };
  const std::vector<Row> rows = {
      {"report.txt", "report.txt"},
      {"a \"quoted\" name", "a quoted name"},
      {"line\r\n@PJL SET COPIES=99\r\n", "line@PJL SET COPIES=99"},
      {"\x1b%-12345X@PJL", "%-12345X@PJL"},
      {"\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 2026", "Otchet 2026"},
      {"$(reboot) `id` ; | & \\", "$(reboot) `id` ; | & \\"},
      {std::string(100, 'x'), std::string(80, 'x')},
      {std::string(79, 'x').append("\x01\"yz"), std::string(79, 'x').append("y")},
      // Cyrillic in Latin letters, other characters as "?".
      {"\xd0\xa9\xd1\x83\xd0\xba\xd0\xb0 \xd0\xb8 \xd0\x9e\xd0\xb1\xd1\x8a\xd1\x91\xd0\xbc.txt",
       "Shchuka i Obieem.txt"},
      {"\xd0\x96\xd0\xa3\xd0\xa0\xd0\x9d\xd0\x90\xd0\x9b \xd1\x8d\xd1\x85\xd0\xbe", "ZhURNAL ekho"},
      {"\xd0\xaf\xd1\x86\xd1\x8b\xd0\xba \xd0\xa5\xd1\x8c\xd1\x8e", "Iatsyk Khiu"},
      {"\xd0\x87\xd0\xb6\xd0\xb0\xd0\xba \xd1\x9e", "Izhak u"},
      {"\xc2\xab\xd0\x98\xd1\x82\xd0\xbe\xd0\xb3\xc2\xbb \xe2\x84\x96"
       "5",
       "?Itog? ?5"},
      {"bad \xff\xd0 end\xd1", "bad ?? end?"},
      {"\xed\xa0\x80 \xe0\x80\x80", "??? ???"},
      {std::string(40, 'x') +
           [] {
             std::string shch;
             // Each of these letters becomes four, so ten of them fill the 40 places left after
             // the x's (40 + 10 * 4 = 80) and the other ten are dropped.
             for (int i = 0; i < 20; ++i) shch += "\xd1\x89";
             return shch;
           }(),
       std::string(40, 'x').append("shchshchshchshchshchshchshchshchshchshch")},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(pjlJobName(row.title), row.name);
  }
}

}  // namespace
}  // namespace tarn::pjljob
