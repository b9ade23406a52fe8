// SPDX-License-Identifier: GPL-3.0-or-later
#include "quoting/quoted_value.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn::quoting {
namespace {

using namespace std::string_view_literals;

TEST(QuotedForMessage, PrintableAsciiUpToFortyCharacters) {
  struct Row {
    std::string value;
    std::string quoted;
  };
  const std::string forty(40, 'x');
  const Row rows[] = {
      {"A4", "A4"},
      {"", ""},
      {forty, forty},                  // exactly the limit: whole
      {forty + "y", forty + "..."},    // one more: cut there
      {"x\ny\rz\"w", "x?y?z?w"},       // no line end, no closing quote
      {std::string("a\0b"sv), "a?b"},  // a NUL is a byte like any other
      {"\xd0\x9f\xd1\x80", "????"},    // UTF-8 beyond ASCII: byte by byte
      {"\x1b[2J\x7f", "?[2J?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.value));
    EXPECT_EQ(quotedForMessage(row.value), row.quoted);
  }
  EXPECT_EQ(quotedForMessage("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace tarn::quoting
