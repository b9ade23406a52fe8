// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/text_source.h"

#include <map>

#include "common/job_settings.h"
#include "input/text_reader.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// Sends whole files through the text reader under chosen settings and compares the resulting
// stream byte for byte. The settings travel through the fake world's environment: a test first
// puts in the variables it needs, then streamOf adds the character set and the escape rule, has
// the settings read and returns the reader's stream. Counts of replaced characters stay in the
// shared textSource and are checked after the stream has been read. Loops over cases call
// fake::reset() before preparing each case, so one case does not inherit another's environment.
// Tests of console messages run a complete job instead.
class TextSourceTest : public JobTest {
 protected:
  // The reader's whole stream for these files, read with these settings.
  static std::string streamOf(const std::vector<std::string>& contents, const std::string& characterSet,
                              const std::string& escapes = "") {
    // Both variables are written on each call, so a value a test gave them beforehand is lost;
    // pass them as arguments instead.
    world().environment["TARN_CHARSET"] = characterSet;
    world().environment["TARN_ESCAPES"] = escapes;
    // The environment is turned into settings here. TARN_WRAP, TARN_LINE_ENDS and the like must
    // therefore be in place before streamOf is called.
    readTextSettings();
    return readerStream(contents);
  }
};

// A row read as UTF-8. The two results are checked separately because a "?" in the stream does not
// tell whether it was typed or stands for a replaced character.
struct ConversionCase {
  const char* name;
  std::string input;
  std::string expected;   // the reader's stream
  std::int64_t replaced;  // characters printed as "?"
};

// Letters map one to one: U+041C is 12 past U+0410, so it becomes 0x80 + 12 = 0x8C. Broken text is
// replaced byte by byte, not sequence by sequence: the two-byte overlong form and the three-byte
// surrogate give five "?" and a count of 5. A last line without an end still gets CR LF.
TEST_F(TextSourceTest, Utf8TextBecomesCodePage866) {
  const ConversionCase cases[] = {
      {"Cyrillic letters", "\xD0\x9C\xD0\xB8\xD1\x80 \xD0\x81\xD1\x91\r\n", "\x8C\xA8\xE0 \xF0\xF1\r\n", 0},
      {"guillemets, dashes, ellipsis", "\xC2\xABq\xC2\xBB \xE2\x80\x94 \xE2\x80\x93 \xE2\x80\xA6\r\n",
       "<<q>> -- - ...\r\n", 0},
      {"numero sign and box drawing", "\xE2\x84\x96 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x91\r\n",
       "\xFC \xC9\xCD\xBB\xB0\r\n", 0},
      {"byte-order mark dropped", "\xEF\xBB\xBFok\r\n", "ok\r\n", 0},
      {"only the first byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF\r\n", "?\r\n", 1},
      {"a letter with a nearest equivalent", "\xC3\xA4\r\n", "a\r\n", 0},
      {"no equivalent", "a\xF0\x9F\x98\x80z\r\n", "a?z\r\n", 1},
      {"invalid bytes each", "a\xFF\xFE\x80z\r\n", "a???z\r\n", 3},
      {"overlong form and surrogate", "\xC0\xAF\xED\xA0\x80\r\n", "?????\r\n", 5},
      {"a character cut by the end of the file", "ab\xD0", "ab?\r\n", 1},
      {"lines ending in LF alone", "one\ntwo\n", "one\r\ntwo\r\n", 0},
      {"CR LF stays", "one\r\ntwo\r\n", "one\r\ntwo\r\n", 0},
      {"lone CR ends a line", "a\rb", "a\r\nb\r\n", 0},
      {"^Z ends the file", "ab\x1a\ncd\n", "ab\r\n", 0},
      {"form feeds stay", "a\fb\n", "a\fb\r\n", 0},
      {"ESC passes", "\x1b&l1O\n", "\x1b&l1O\r\n", 0},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    EXPECT_EQ(hexDump(streamOf({c.input}, "UTF-8")), hexDump(c.expected));
    EXPECT_EQ(textSource.replacedCharacters, c.replaced);
  }
}

// CR LF counts as one line end only when the two bytes are adjacent. In "a\r\r\nb" the first CR
// ends "a" and the pair ends an empty line. An ESC between CR and LF keeps them apart when passed,
// but when dropped it leaves one CR LF, so dropping has to come before line ends are recognised.
TEST_F(TextSourceTest, ALoneLineFeedEndsALineAsCrLfDoes) {
  struct LineEndCase {
    const char* name;
    std::string input;
    std::string expected;  // the reader's stream
    const char* escapes;
  };
  const std::string x300(300, 'x');
  const LineEndCase cases[] = {
      {"an empty line between", "a\n\nb\n", "a\r\n\r\nb\r\n", ""},
      {"a lone LF first", "\na", "\r\na\r\n", ""},
      {"CR, then CR LF", "a\r\r\nb", "a\r\n\r\nb\r\n", ""},
      {"a lone LF after CR LF", "a\r\n\nb", "a\r\n\r\nb\r\n", ""},
      {"LF, then a lone CR", "a\n\rb", "a\r\n\r\nb\r\n", ""},
      {"an ESC between CR and LF, kept", "a\r\x1b\nb", "a\r\n\x1b\r\nb\r\n", "pass"},
      {"an ESC between CR and LF, dropped", "a\r\x1b\nb", "a\r\nb\r\n", "drop"},
      {"^Z after a lone LF", "a\n\x1a\nb", "a\r\n", ""},
  };
  // The eight cases must give the same stream with wrapping off or on and in either character set,
  // which makes 32 runs.
  for (const char* wrap : {"off", "on"}) {
    for (const char* characterSet : {"UTF-8", "cp866"}) {
      for (const LineEndCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + characterSet + ", wrapping " + wrap);
        fake::reset();
        world().environment["TARN_WRAP"] = wrap;
        // Asked for explicitly, because code page 866 would otherwise keep a lone LF as text and
        // the two character sets would differ.
        world().environment["TARN_LINE_ENDS"] = "any";
        EXPECT_EQ(hexDump(streamOf({c.input}, characterSet, c.escapes)), hexDump(c.expected));
      }
    }
  }
  // The rest of a line past 255 bytes is dropped up to its lone LF.
  fake::reset();
  world().environment["TARN_WRAP"] = "off";
  // Of the 300 bytes the first 255 stay and 45 go; "b" must still start its own line, which fails
  // if the lone LF is dropped with them.
  EXPECT_EQ(streamOf({x300 + "\nb\n"}, "UTF-8"), std::string(255, 'x') + "\r\nb\r\n");
  // Blanks with no room before a lone LF end the line with it.
  fake::reset();
  world().environment["TARN_WRAP"] = "on";
  // The 80 letters fill the line exactly, so the three blanks must not open a second line of their
  // own.
  EXPECT_EQ(streamOf({std::string(80, 'y') + "   \nb\n"}, "UTF-8"), std::string(80, 'y') + "\r\nb\r\n");
}

TEST_F(TextSourceTest, ShortReadsAndLongFilesConvertTheSame) {
  // A multi-byte character split by every read, and characters across the 64 KiB block edge.
  std::string text;
  std::string expected;
  for (int line = 0; line < 3000; ++line) {
    text += "\xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C \xC2\xAB" + std::to_string(line) + "\xC2\xBB\n";
    expected += "\xA6\xA8\xA7\xAD\xEC <<" + std::to_string(line) + ">>\r\n";
  }
  EXPECT_EQ(streamOf({text}, "utf8"), expected);
  fake::reset();
  // With one byte a read, the lead byte of a letter arrives without its continuation and has to be
  // held until the next read.
  world().readPiece = 1;
  EXPECT_EQ(streamOf({text}, "utf8"), expected);
}

// The spellings differ in case and prefix but select the same reading, in which the lone LF gets
// no CR.
TEST_F(TextSourceTest, CodePage866IsReadAsItIs) {
  for (const char* name : {"", "CP866", "cp866", "IBM866", "866"}) {
    SCOPED_TRACE(name);
    fake::reset();
    EXPECT_EQ(streamOf({"\x8C\xA8\xE0\nx\r\n"}, name), "\x8C\xA8\xE0\nx\r\n");
  }
}

TEST_F(TextSourceTest, AutomaticChoiceIsMadePerFile) {
  const std::string utf8 = "\xD0\x9C\xD0\xB8\xD1\x80\n";
  // 0x8C cannot begin a UTF-8 character, so this file fails the UTF-8 check and is taken as code
  // page 866.
  const std::string cp866 = "\x8C\xA8\xE0\r\nx\ny\r\n";
  // A code page 866 file keeps its lone LF as text; the UTF-8 file and the
  // ASCII file get line ends for theirs.
  EXPECT_EQ(hexDump(streamOf({cp866, utf8, "plain\nascii\r\n"}, "auto")),
            hexDump(cp866 + "\x8C\xA8\xE0\r\n" + "plain\r\nascii\r\n"));
}

TEST_F(TextSourceTest, AFileThatStartsInAsciiKeepsItsCodePage866Letters) {
  // The first 64 KiB are ASCII with lines ending in LF alone; code page 866
  // letters come later and print as they are.
  std::string text;
  // Lines of 11 bytes stop at 70004, safely past the 65536 bytes that the choice is made from.
  while (text.size() < 70000) {
    text += "plain line\n";
  }
  text += "\x8C\xA8\xE0\n";
  const std::string stream = streamOf({text}, "auto");
  // One CR is added to each line. The text has 70008 bytes, and 70008 / 11 rounds down to 6364
  // full lines, plus 1 for the short last line: 6365 more bytes.
  EXPECT_EQ(stream.size(), text.size() + text.size() / 11 + 1);
  EXPECT_TRUE(stream.ends_with("plain line\r\n\x8C\xA8\xE0\r\n"));
  EXPECT_EQ(stream.find('?'), std::string::npos);
  EXPECT_EQ(textSource.replacedCharacters, 0);
}

TEST_F(TextSourceTest, AutomaticChoiceLooksAtTheFirst64KiB) {
  // Invalid UTF-8 beyond the first 64 KiB does not change the choice; its bytes become "?".
  const std::string ascii(65535, 'a');
  // The lead byte 0xD0 is the last of the first 65536 bytes. A sample that ends inside a character
  // must still count as UTF-8 when the file goes on.
  std::string text = ascii + "\xD0\xB6\xFF\r\n";  // the letter is cut by the 64 KiB boundary
  world().environment["TARN_WRAP"] = "off";       // the automatic choice would wrap the long line
  const std::string stream = streamOf({text}, "AUTO");
  // Asking for 7 bytes and getting two also proves that nothing follows the line end.
  EXPECT_EQ(stream.substr(255, 7), "\r\n");  // the long line is cut to 255 bytes
  // The "?" for 0xFF lies beyond the 255 bytes kept, yet it is counted: the count is taken at
  // conversion, before the reader cuts the line.
  EXPECT_EQ(textSource.replacedCharacters, 1);
  // A file shorter than 64 KiB that ends inside a character is not UTF-8.
  fake::reset();
  EXPECT_EQ(hexDump(streamOf({"ab\xD0\xB6\xD0"}, "auto")), hexDump("ab\xD0\xB6\xD0\r\n"));
}

TEST_F(TextSourceTest, EscapesAreDroppedWhenAsked) {
  // The literal is split after the first ESC because "\x1bE" would be read as a single hexadecimal
  // escape.
  const std::string text =
      "\x1b"
      "E\x1b&l1O text\x1b\x1b\r\n";
  for (const char* characterSet : {"cp866", "utf-8"}) {
    SCOPED_TRACE(characterSet);
    fake::reset();
    // Just the ESC bytes go; the rest of each sequence, such as "&l1O", remains as ordinary text.
    EXPECT_EQ(streamOf({text}, characterSet, "drop"), "E&l1O text\r\n");
    fake::reset();
    EXPECT_EQ(streamOf({text}, characterSet, "pass"), text);
  }
  // A read of nothing but ESC bytes is not the end of the file.
  fake::reset();
  // Each ESC is now a read of its own that leaves no bytes after dropping. Taking that for the end
  // of the file would lose the "b".
  world().readPiece = 1;
  EXPECT_EQ(streamOf({"a\x1b\x1b\x1b"
                      "b\r\n"},
                     "", "DROP"),
            "ab\r\n");
}

TEST_F(TextSourceTest, ReplacedCharactersAreCountedBeforeTheEnd) {
  installFonts();
  // The four-byte emoji is one character and the invalid 0xFF another, hence the 2 in the message.
  world().files["u.txt"] = "\xF0\x9F\x98\x80\xFF\r\n";
  world().environment["TARN_CHARSET"] = "UTF-8";
  EXPECT_EQ(run({"u.txt"}), 0);
  const std::string console = fake::colouredConsole();
  const std::string ending =
      "{3} Printing page # 1\n 2 characters had no equivalent in code page 866 and were printed as ?\n"
      " The end.\n{7} \n";
  // Without this guard a shorter console would make the subtraction below wrap around and substr
  // throw, hiding the real difference.
  ASSERT_GE(console.size(), ending.size());
  EXPECT_EQ(console.substr(console.size() - ending.size()), ending);
}

// Each case sets one bad variable and leaves a printable file and the fonts in place, so the
// setting alone can stop the job. The message repeats the value as the user wrote it.
TEST_F(TextSourceTest, UnknownSettingsEndTheJobBeforeThePrinter) {
  struct SettingCase {
    const char* variable;
    const char* value;
    const char* message;
  };
  const SettingCase cases[] = {
      {"TARN_CHARSET", "latin1", "Unknown character set latin1 in TARN_CHARSET"},
      {"TARN_CHARSET", "UTF-16", "Unknown character set UTF-16 in TARN_CHARSET"},
      {"TARN_ESCAPES", "keep", "Unknown value keep in TARN_ESCAPES"},
      {"TARN_LINE_ENDS", "unix", "Unknown value unix in TARN_LINE_ENDS"},
      {"TARN_WRAP", "yes", "Unknown value yes in TARN_WRAP"},
      {"TARN_PAPER", "legal", "Unknown value legal in TARN_PAPER"},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.value);
    fake::reset();
    installFonts();
    world().files["a.txt"] = "a\r\n";
    world().environment[c.variable] = c.value;
    // The exit code is 0 even for a terminated job, so the empty printer and the console message
    // are what show the failure.
    EXPECT_EQ(run({"a.txt"}), 0);
    EXPECT_EQ(world().printer, "");
    EXPECT_NE(fake::colouredConsole().find(std::string("{12}") + c.message + "\n   Job terminated."),
              std::string::npos)
        << fake::colouredConsole();
  }
}

// A given value wins over the character set: "any" gives code page 866 text a CR before its lone
// LF, and "dos" takes it away from UTF-8 text. Letter case does not matter.
TEST_F(TextSourceTest, LineEndsFollowTheCharacterSetUnlessGiven) {
  struct LineEndCase {
    const char* characterSet;
    const char* lineEnds;
    std::string expected;
  };
  const std::string text = "a\nb\r\n";
  const LineEndCase cases[] = {
      {"", "", "a\nb\r\n"},        {"cp866", "DOS", "a\nb\r\n"}, {"cp866", "any", "a\r\nb\r\n"},
      {"utf-8", "", "a\r\nb\r\n"}, {"utf-8", "dos", "a\nb\r\n"}, {"auto", "", "a\r\nb\r\n"},
      {"auto", "Dos", "a\nb\r\n"},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(std::string(c.characterSet) + " " + c.lineEnds);
    fake::reset();
    world().environment["TARN_LINE_ENDS"] = c.lineEnds;
    EXPECT_EQ(hexDump(streamOf({text}, c.characterSet)), hexDump(c.expected));
  }
  // The automatic choice decides per file: a code page 866 file keeps its lone LF.
  fake::reset();
  EXPECT_EQ(hexDump(streamOf({"\x8C\xA8\xE0\nx\r\n", "y\nz\r\n"}, "auto")),
            hexDump("\x8C\xA8\xE0\nx\r\ny\r\nz\r\n"));
}

TEST_F(TextSourceTest, WrappingFollowsTheCharacterSetUnlessGiven) {
  struct WrapCase {
    const char* characterSet;
    const char* wrap;
    std::vector<std::string> files;
    bool wraps;
  };
  // A length of 100 lies between the 80 columns of a wrapped line and the 255-byte limit, so only
  // wrapping can move the first line end.
  const std::string longLine = std::string(100, 'x') + "\r\n";
  // One letter and 99 x make 100 bytes again, so both files share the expected positions; the 0x8C
  // is there to steer the automatic choice.
  const std::string cyrillicLong = "\x8C" + std::string(99, 'x') + "\r\n";
  const WrapCase cases[] = {
      {"", "", {longLine}, false},
      {"cp866", "on", {longLine}, true},
      {"utf-8", "", {longLine}, true},
      {"utf-8", "OFF", {longLine}, false},
      {"auto", "", {longLine}, true},
      {"auto", "", {cyrillicLong}, false},  // taken as code page 866: the DOS stream
      {"auto", "on", {cyrillicLong}, true},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(std::string(c.characterSet) + " " + c.wrap + " " + std::to_string(c.files.front().size()));
    fake::reset();
    world().environment["TARN_WRAP"] = c.wrap;
    const std::string stream = streamOf(c.files, c.characterSet);
    const std::size_t lineEnd = stream.find("\r\n");
    EXPECT_EQ(lineEnd, c.wraps ? 80U : 100U) << stream;
  }
}

// Near forms are applied when UTF-8 is converted for font B or D. Code page 866 input passes
// unchanged even with those fonts, since its bytes are not converted.
TEST_F(TextSourceTest, FontsBAndDGetNearFormsOfWhatTheirPrinterFontLacks) {
  // Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space, as UTF-8 and as code page 866.
  const std::string utf8 =
      "\xD0\x84\xD1\x94\xD0\x87\xD1\x97\xD0\x8E\xD1\x9E\xC2\xB0\xE2\x88\x99\xC2\xB7\xE2\x88\x9A"
      "\xE2\x84\x96\xC2\xA4\xE2\x96\xA0\xC2\xA0\r\n";
  const std::string cp866 = "\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF\r\n";
  // Eight of the fourteen characters change: six letters, the numero sign to N, and the currency
  // sign to "?". That last one counts as a near form, not as a replaced character, which is why
  // replacedCharacters stays 0 below.
  const std::string nearForms = "EeIiUu\xF8\xF9\xFA\xFBN?\xFE\xFF\r\n";
  struct FormCase {
    char font;
    const char* characterSet;
    std::string input;
    std::string expected;
    std::int64_t nearForms;
  };
  const FormCase cases[] = {
      {'A', "utf-8", utf8, cp866, 0},     {'C', "utf-8", utf8, cp866, 0},  {'B', "utf-8", utf8, nearForms, 8},
      {'D', "utf-8", utf8, nearForms, 8}, {'B', "cp866", cp866, cp866, 0}, {'D', "auto", cp866, cp866, 0},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.font) + " " + c.characterSet);
    fake::reset();
    // The font must be set before the stream is read, because the conversion depends on it.
    jobSettings.fontLetter = c.font;
    EXPECT_EQ(hexDump(streamOf({c.input}, c.characterSet)), hexDump(c.expected));
    EXPECT_EQ(textSource.nearFormCharacters, c.nearForms);
    EXPECT_EQ(textSource.replacedCharacters, 0);
  }
}

TEST_F(TextSourceTest, NearFormsAreCountedBeforeTheEnd) {
  installFonts();
  // One character for each count: the numero sign has a code page 866 byte but not in this font,
  // while the emoji has none at all. The two messages must not count the same character twice.
  world().files["u.txt"] = "\xE2\x84\x96 1, \xF0\x9F\x98\x80\r\n";  // № 1, and an emoji
  world().environment["TARN_CHARSET"] = "UTF-8";
  EXPECT_EQ(run({"u.txt", "-fd"}), 0);
  EXPECT_NE(world().printer.find("N 1, ?\r\n"), std::string::npos);
  const std::string console = fake::colouredConsole();
  const std::string ending =
      "{3} Printing page # 1\n 1 characters had no equivalent in code page 866 and were printed as ?\n"
      " 1 characters are not in the printer's own font and were printed in their nearest form\n"
      " The end.\n{7} \n";
  ASSERT_GE(console.size(), ending.size());
  EXPECT_EQ(console.substr(console.size() - ending.size()), ending);
}

// The first of LC_ALL, LC_CTYPE and LANG that is set decides, so LC_ALL=C hides a UTF-8 LANG. A
// UTF-8 locale selects the choice per file, not plain UTF-8, and an explicit TARN_CHARSET
// overrides the locale.
TEST_F(TextSourceTest, AnUnsetCharacterSetFollowsTheLocale) {
  struct LocaleCase {
    std::map<std::string, std::string> locale;
    const char* characterSet;  // TARN_CHARSET
    CharacterSet expected;
  };
  const LocaleCase cases[] = {
      {{}, "", CharacterSet::cp866},
      {{{"LANG", "C.UTF-8"}}, "", CharacterSet::chosenPerFile},
      {{{"LANG", "ru_RU.utf8"}}, "", CharacterSet::chosenPerFile},
      {{{"LC_CTYPE", "ru_RU.UTF-8@euro"}, {"LANG", "C"}}, "", CharacterSet::chosenPerFile},
      {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, "", CharacterSet::cp866},
      {{{"LC_ALL", "POSIX"}, {"LC_CTYPE", "C.UTF-8"}}, "", CharacterSet::cp866},
      {{{"LANG", "ru_RU.KOI8-R"}}, "", CharacterSet::cp866},
      {{{"LANG", "ru_RU"}}, "", CharacterSet::cp866},
      {{{"LANG", "C.UTF-8"}}, "cp866", CharacterSet::cp866},
      {{{"LANG", "C.UTF-8"}}, "UTF-8", CharacterSet::utf8},
  };
  for (const LocaleCase& c : cases) {
    std::string name = c.characterSet;
    for (const auto& [variable, value] : c.locale) {
      name += " " + variable + "=" + value;
    }
    SCOPED_TRACE(name);
    fake::reset();
    for (const auto& [variable, value] : c.locale) {
      world().environment[variable] = value;
    }
    world().environment["TARN_CHARSET"] = c.characterSet;
    // Called directly, without streamOf, because the chosen setting itself is checked and no file
    // is read.
    readTextSettings();
    EXPECT_EQ(textSource.characterSet, c.expected);
  }
  // On a UTF-8 system a code page 866 file still prints as it is.
  fake::reset();
  world().environment["LANG"] = "C.UTF-8";
  EXPECT_EQ(hexDump(streamOf({"\x8C\xA8\xE0\nx\r\n", "\xD0\x9C\n"}, "")),
            hexDump("\x8C\xA8\xE0\nx\r\n\x8C\r\n"));
}

// A positive result is the length of a valid character, 0 means the bytes can never become one,
// and -1 means they are valid so far but end too early. A lone 0xD0 gives -1, while 0xD0 followed
// by "z" gives 0, since more input could not repair it.
TEST(Utf8Validity, CharacterLengths) {
  struct LengthCase {
    std::string bytes;
    int length;
  };
  const LengthCase cases[] = {
      {"a", 1},
      {"\xD0\xB6", 2},
      {"\xE2\x80\x94", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\x80", 0},
      {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},
      {"\xED\xA0\x80", 0},
      {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0},
      {"\xD0", -1},
      {"\xE2\x80", -1},
      {"\xD0z", 0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(hexDump(c.bytes));
    // The size passed is exactly what the case holds, so the end of the string plays the part of
    // the end of a block.
    EXPECT_EQ(utf8CharacterLength(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()),
              c.length);
  }
}

}  // namespace
}  // namespace tarn::testing
