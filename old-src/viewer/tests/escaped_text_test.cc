// SPDX-License-Identifier: GPL-3.0-or-later
#include "escaped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::view {
namespace {

// Checks that escapedText writes control bytes and malformed UTF-8 as \xNN while other characters
// pass unchanged, and that running it over its own result changes nothing more.
struct EscapeCase {
  const char* name;
  std::string bytes;
  std::string shown;
};

TEST(EscapedText, ControlBytesAndBrokenUtf8AreWrittenAsHex) {
  // The tab row gives its length, 10, because the NUL would otherwise end the string early.
  // Literals are split after \x9b, or the hex escape would take in the digits 31 too.
  const std::vector<EscapeCase> cases{
      {"plain text", "LETTER a4 ~!", "LETTER a4 ~!"},
      {"window title", "\x1b]2;owned\x07", "\\x1b]2;owned\\x07"},
      {"CSI by ESC [", "\x1b[31mred", "\\x1b[31mred"},
      {"tab, CR, LF, NUL, DEL", std::string("a\tb\rc\nd\0e\x7f", 10), "a\\x09b\\x0dc\\x0ad\\x00e\\x7f"},
      {"CSI as a raw C1 byte",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"CSI as a UTF-8 character",
       "\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"Cyrillic in UTF-8", "\xd0\x9f\xd1\x80\xd0\xb8", "\xd0\x9f\xd1\x80\xd0\xb8"},
      {"no-break space and a four-byte character", "\xc2\xa0\xf0\x9f\x98\x80", "\xc2\xa0\xf0\x9f\x98\x80"},
      {"code page 866 bytes", "\x8f\xe0\xa8", "\\x8f\\xe0\\xa8"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"sequence cut short at the end", "ok\xe2\x82", "ok\\xe2\\x82"},
      {"escaped text again", "\\x1b]2;", "\\x1b]2;"},
  };
  for (const EscapeCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(escapedText(row.bytes), row.shown);
    // A backslash is itself left alone, so text already escaped comes through a second pass as it
    // was.
    EXPECT_EQ(escapedText(escapedText(row.bytes)), row.shown);
  }
}

}  // namespace
}  // namespace tarn::view
