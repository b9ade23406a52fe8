// SPDX-License-Identifier: GPL-3.0-or-later
#include "state_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::printer {
namespace {

TEST(StateText, KeepsEveryByteButTheLineBreaks) {
  struct Row {
    std::string value;
    std::size_t limit;
    std::string kept;
  };
  const Row rows[] = {
      {"Report", 255, "Report"},
      {"a\nb", 255, "a b"},
      {"a\r\nb\r", 255, "a  b "},
      {"tab\tesc\x1b\"q\\", 255, "tab\tesc\x1b\"q\\"},  // the loader reads these back as they are
      {"Отчёт", 255, "Отчёт"},
      {"abcdef", 4, "abcd"},
      {"абв", 5, "аб"},  // not cut inside the second byte of "в"
      {"абв", 4, "аб"},
      {"а", 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(stateValue(row.value, row.limit), row.kept);
  }
}

TEST(StateText, QuotesAnOptionAsTheLoaderReadsIt) {
  EXPECT_EQ(stateOption("name", "Memo", 255), " name=\"Memo\"");
  EXPECT_EQ(stateOption("name", "say \"hi\" \\o/", 255), " name=\"say \\\"hi\\\" \\\\o/\"");
  // A line feed cannot open a directive of its own.
  EXPECT_EQ(stateOption("name", "x\"\n</Printer>\n<Printer id=7>", 255),
            " name=\"x\\\" </Printer> <Printer id=7>\"");
  // The limit is of the value, before escaping: 255 quotes become 510 bytes.
  EXPECT_EQ(stateOption("name", std::string(300, '"'), 255).size(), std::string(" name=\"\"").size() + 510);
}

}  // namespace
}  // namespace tarn::printer
