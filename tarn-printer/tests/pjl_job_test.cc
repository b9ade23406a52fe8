// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_job.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::printer {
namespace {

TEST(PjlJob, OpensAndEndsAJobOfItsOwn) {
  EXPECT_EQ(pjlJobStart("Picture", false),
            "\x1b%-12345X@PJL JOB NAME=\"Picture\"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n");
  EXPECT_EQ(pjlJobStart("", true),
            "\x1b%-12345X@PJL JOB NAME=\"\"\r\n@PJL SET PAPER=A4\r\n@PJL ENTER LANGUAGE=PCL\r\n");
  EXPECT_EQ(pjlJobEnd("Picture"), "\x1b%-12345X@PJL EOJ NAME=\"Picture\"\r\n\x1b%-12345X");
}

TEST(PjlJob, TheNameKeepsPrintableAsciiWithoutQuotesUpToEightyCharacters) {
  struct Row {
    std::string title;
    std::string name;
  };
  const Row rows[] = {
      {"report.txt", "report.txt"},
      {"say \"hi\"\r\n@PJL RESET", "say hi@PJL RESET"},  // no line end: it stays in the quotes
      {"Отчёт 2026", " 2026"},
      {std::string(100, 'x'), std::string(80, 'x')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(pjlJobName(row.title), row.name);
  }
}

}  // namespace
}  // namespace tarn::printer
