// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cups {
namespace {

// Builds job requests and checks what readJobRequest makes of them: tarn's arguments, the paper,
// the character set and the copies, or the text of a refusal. A request goes from requestWith into
// readJobRequest, which fills a FilterJob and returns nullopt, or returns a message when it
// refuses a value. tarnEnvironment then works from the filled job, so it is called after a
// successful read. printerPageLines is tested by itself, and its line counts turn up again as the
// -b values of the argument table.
std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += (text.empty() ? "" : " ") + argument;
  }
  return text;
}

// Makes a request that is valid apart from what a test puts in: one copy and a named file, so that
// copies count. The lists are taken by value and moved in, which lets a test pass a braced list or
// a row's own list without changing the row.
JobRequest requestWith(OptionList options, OptionList defaults = {}, std::string charset = {}) {
  JobRequest request;
  request.title = "notes.txt";
  request.copies = "1";
  request.fileNamed = true;
  request.jobOptions = std::move(options);
  request.queueDefaults = std::move(defaults);
  request.contentCharset = std::move(charset);
  return request;
}

// The rows also fix which choice wins. A job option beats the queue default of the same name, and
// a job's cpi beats the queue's TarnFont, but a TarnFont in the job beats cpi. In the same way
// tarn-line-spacing beats lpi, tarn-lines-per-page beats the computed line count, columns=2 beats
// number-up=1, and tarn-first-page turns numbering on even where TarnPageNumbers is False. Options
// the filter does not know are passed over.
TEST(JobOptions, TableRowsBecomeTarnArguments) {
  struct Row {
    OptionList options;
    OptionList defaults;
    // The expected arguments joined by spaces, so their order counts too: font, orientation,
    // columns, lines, spacing, first page number. Two columns force landscape, and the -l after
    // -p2 is where the second column starts, counted in characters: on Letter 53 for fonts A and
    // B, 63 for C and 88 for D, as narrower characters need a higher count to reach the same
    // place.
    std::string arguments;
    Paper paper;
    std::string charset;
  };
  // How -b comes about, on portrait Letter with font A's 50-dot line: spacing 1.5 makes 75 dots a
  // line and 40 lines, while spacing 0.2 makes 10 dots, which would fit more than 200 lines and is
  // held at 200. Page numbers take two lines, so 60 becomes 58, but the count does not fall below
  // 1. For lpi=8 the line is 300 / 8 = 37.5, rounded to 38 dots, so -i is 38 / 50 = 0.76 with font
  // A and 1 with font D, whose line is 38 dots already.
  const std::vector<Row> rows = {
      {{}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"PageSize", "A4"}}, {}, "-fA -op -b64", Paper::a4, "auto"},
      {{{"pagesize", "a4"}}, {}, "-fA -op -b64", Paper::a4, "auto"},
      {{}, {{"PageSize", "A4"}, {"TarnFont", "C"}}, "-fC -op -b64", Paper::a4, "auto"},
      {{{"TarnFont", "B"}}, {{"TarnFont", "C"}}, "-fB -op -b60", Paper::letter, "auto"},
      {{{"TarnFont", "d"}}, {}, "-fD -op -b60", Paper::letter, "auto"},
      {{{"TarnCharset", "UTF-8"}}, {}, "-fA -op -b60", Paper::letter, "UTF-8"},
      {{{"TarnCharset", "CP866"}}, {}, "-fA -op -b60", Paper::letter, "CP866"},
      {{{"TarnPageNumbers", "True"}}, {}, "-fA -op -b58 -n1", Paper::letter, "auto"},
      {{{"TarnPageNumbers", "False"}}, {{"TarnPageNumbers", "True"}}, "-fA -op -b60", Paper::letter, "auto"},
      {{}, {{"TarnPageNumbers", "True"}}, "-fA -op -b58 -n1", Paper::letter, "auto"},
      {{{"landscape", "true"}}, {}, "-fA -ol -b45", Paper::letter, "auto"},
      {{{"landscape", "false"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"orientation-requested", "4"}}, {}, "-fA -ol -b45", Paper::letter, "auto"},
      {{{"orientation-requested", "3"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"number-up", "1"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"number-up", "2"}}, {}, "-fA -ol -m2 -p1 -l0 -p2 -l53 -b45", Paper::letter, "auto"},
      {{{"number-up", "2"}, {"TarnFont", "B"}},
       {},
       "-fB -ol -m2 -p1 -l0 -p2 -l53 -b45",
       Paper::letter,
       "auto"},
      {{{"number-up", "2"}, {"TarnFont", "C"}},
       {},
       "-fC -ol -m2 -p1 -l0 -p2 -l63 -b45",
       Paper::letter,
       "auto"},
      {{{"number-up", "2"}, {"TarnFont", "D"}},
       {},
       "-fD -ol -m2 -p1 -l0 -p2 -l88 -b45",
       Paper::letter,
       "auto"},
      {{{"number-up", "2"}, {"PageSize", "A4"}}, {}, "-fA -ol -m2 -p1 -l0 -p2 -l56 -b43", Paper::a4, "auto"},
      {{{"number-up", "2"}, {"PageSize", "A4"}, {"TarnFont", "C"}},
       {},
       "-fC -ol -m2 -p1 -l0 -p2 -l67 -b43",
       Paper::a4,
       "auto"},
      {{{"number-up", "2"}, {"PageSize", "A4"}, {"TarnFont", "D"}},
       {},
       "-fD -ol -m2 -p1 -l0 -p2 -l94 -b43",
       Paper::a4,
       "auto"},
      {{{"number-up", "2"}, {"TarnPageNumbers", "True"}},
       {},
       "-fA -ol -m2 -p1 -l0 -p2 -l53 -b43 -n1",
       Paper::letter,
       "auto"},
      {{{"number-up", "2"}, {"PageSize", "A4"}, {"tarn-first-page", "7"}},
       {},
       "-fA -ol -m2 -p1 -l0 -p2 -l56 -b41 -n7",
       Paper::a4,
       "auto"},
      {{{"number-up", "2"}, {"tarn-lines-per-page", "30"}},
       {},
       "-fA -ol -m2 -p1 -l0 -p2 -l53 -b30",
       Paper::letter,
       "auto"},
      {{{"tarn-lines-per-page", "200"}}, {}, "-fA -op -b200", Paper::letter, "auto"},
      {{{"tarn-line-spacing", "1.5"}}, {}, "-fA -op -b40 -i1.5", Paper::letter, "auto"},
      {{{"tarn-line-spacing", "0"}}, {}, "-fA -op -b60 -i0", Paper::letter, "auto"},
      {{{"tarn-line-spacing", "0.2"}}, {}, "-fA -op -b200 -i0.2", Paper::letter, "auto"},
      {{{"tarn-first-page", "32767"}}, {}, "-fA -op -b58 -n32767", Paper::letter, "auto"},
      {{{"tarn-first-page", "5"}, {"TarnPageNumbers", "False"}},
       {},
       "-fA -op -b58 -n5",
       Paper::letter,
       "auto"},
      {{{"some-other-option", "whatever"}, {"media", "Letter"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"PageSize", "A4"}, {"TarnPageNumbers", "True"}}, {}, "-fA -op -b62 -n1", Paper::a4, "auto"},
      {{{"landscape", ""}, {"PageSize", "A4"}}, {}, "-fA -ol -b43", Paper::a4, "auto"},
      // A spacing so wide that one line fills the page still prints a line a page.
      {{{"tarn-line-spacing", "600"}, {"TarnPageNumbers", "True"}},
       {},
       "-fA -op -b1 -i600 -n1",
       Paper::letter,
       "auto"},
      // CUPS's own text options.
      {{{"cpi", "10"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"cpi", "12"}}, {}, "-fC -op -b60", Paper::letter, "auto"},
      {{{"cpi", "17"}}, {}, "-fD -op -b60", Paper::letter, "auto"},
      {{{"cpi", "12"}}, {{"TarnFont", "D"}}, "-fC -op -b60", Paper::letter, "auto"},
      {{{"cpi", "17"}, {"TarnFont", "B"}}, {}, "-fB -op -b60", Paper::letter, "auto"},
      {{{"lpi", "6"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"lpi", "8"}}, {}, "-fA -op -b78 -i0.76", Paper::letter, "auto"},
      {{{"lpi", "8"}, {"cpi", "17"}}, {}, "-fD -op -b78 -i1", Paper::letter, "auto"},
      {{{"lpi", "8"}, {"TarnFont", "C"}}, {}, "-fC -op -b78 -i0.864", Paper::letter, "auto"},
      {{{"lpi", "8"}, {"landscape", "true"}, {"PageSize", "A4"}},
       {},
       "-fA -ol -b56 -i0.76",
       Paper::a4,
       "auto"},
      {{{"lpi", "8"}, {"tarn-line-spacing", "1"}}, {}, "-fA -op -b60 -i1", Paper::letter, "auto"},
      {{{"lpi", "8"}, {"tarn-lines-per-page", "30"}}, {}, "-fA -op -b30 -i0.76", Paper::letter, "auto"},
      {{{"columns", "1"}}, {}, "-fA -op -b60", Paper::letter, "auto"},
      {{{"columns", "2"}}, {}, "-fA -ol -m2 -p1 -l0 -p2 -l53 -b45", Paper::letter, "auto"},
      {{{"columns", "2"}, {"number-up", "1"}},
       {},
       "-fA -ol -m2 -p1 -l0 -p2 -l53 -b45",
       Paper::letter,
       "auto"},
      {{{"columns", "2"}, {"lpi", "8"}, {"TarnPageNumbers", "True"}},
       {},
       "-fA -ol -m2 -p1 -l0 -p2 -l53 -b57 -i0.76 -n1",
       Paper::letter,
       "auto"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    FilterJob job;
    // An ASSERT, since a refused request leaves no job worth comparing; it ends the whole test, so
    // later rows do not run.
    ASSERT_EQ(readJobRequest(requestWith(row.options, row.defaults), job), std::nullopt);
    EXPECT_EQ(joined(job.tarnArguments), row.arguments);
    EXPECT_EQ(job.paper, row.paper);
    EXPECT_EQ(job.charset, row.charset);
  }
}

// A bad value refuses the job instead of falling back to a default. That holds even where another
// option would have decided the matter: cpi=16.67 is refused although TarnFont=D is given and
// would win over cpi.
TEST(JobOptions, BadValuesNameTheOptionAndTheValue) {
  struct Row {
    OptionList options;
    std::string message;
  };
  // Numbers are checked as whole strings: a sign, a leading "$", an exponent or trailing text is
  // refused, and twenty nines must be refused too, not wrapped into the range. Limits are tested
  // just outside: 201 lines, page 32768, and spacing 656, which is 656 * 50 = 32800 dots with font
  // A.
  const std::vector<Row> rows = {
      {{{"PageSize", "Legal"}}, "Unsupported value \"Legal\" for option PageSize: use Letter or A4"},
      {{{"TarnFont", "E"}}, "Unsupported value \"E\" for option TarnFont: use A, B, C or D"},
      {{{"TarnFont", ""}}, "Unsupported value \"\" for option TarnFont: use A, B, C or D"},
      {{{"TarnCharset", "KOI8-R"}},
       "Unsupported value \"KOI8-R\" for option TarnCharset: use Auto, UTF-8 or CP866"},
      {{{"TarnPageNumbers", "maybe"}},
       "Unsupported value \"maybe\" for option TarnPageNumbers: use False or True"},
      {{{"landscape", "sideways"}}, "Unsupported value \"sideways\" for option landscape: use true or false"},
      {{{"orientation-requested", "5"}},
       "Unsupported value \"5\" for option orientation-requested: use 3 (portrait) or 4 (landscape)"},
      {{{"number-up", "4"}}, "Unsupported value \"4\" for option number-up: use a whole number from 1 to 2"},
      {{{"tarn-lines-per-page", "0"}},
       "Unsupported value \"0\" for option tarn-lines-per-page: use a whole number from 1 to 200"},
      {{{"tarn-lines-per-page", "201"}},
       "Unsupported value \"201\" for option tarn-lines-per-page: use a whole number from 1 to 200"},
      {{{"tarn-lines-per-page", "$10"}},
       "Unsupported value \"$10\" for option tarn-lines-per-page: use a whole number from 1 to 200"},
      {{{"tarn-lines-per-page", "99999999999999999999"}},
       "Unsupported value \"99999999999999999999\" for option tarn-lines-per-page: use a whole number from 1 "
       "to "
       "200"},
      {{{"tarn-first-page", "32768"}},
       "Unsupported value \"32768\" for option tarn-first-page: use a whole number from 1 to 32767"},
      {{{"tarn-first-page", "-1"}},
       "Unsupported value \"-1\" for option tarn-first-page: use a whole number from 1 to 32767"},
      {{{"tarn-line-spacing", "-1"}},
       "Unsupported value \"-1\" for option tarn-line-spacing: use a number from 0 up (digits and a point), "
       "the line height times "
       "it at "
       "most 32767 dots"},
      {{{"tarn-line-spacing", "nan"}},
       "Unsupported value \"nan\" for option tarn-line-spacing: use a number from 0 up (digits and a point), "
       "the line height "
       "times it "
       "at most 32767 dots"},
      // The driverless printer takes digits and a point; so does the queue.
      {{{"tarn-line-spacing", "2e-1"}},
       "Unsupported value \"2e-1\" for option tarn-line-spacing: use a number from 0 up (digits and a "
       "point), "
       "the line height times it at most 32767 dots"},
      {{{"tarn-line-spacing", "656"}},
       "Unsupported value \"656\" for option tarn-line-spacing: use a number from 0 up (digits and a point), "
       "the line height "
       "times it "
       "at most 32767 dots"},
      // A value that would smuggle a second message line or PJL into the log is shown defused.
      {{{"TarnFont", "A\nPAGE: 1 999"}},
       "Unsupported value \"A?PAGE: 1 999\" for option TarnFont: use A, B, C or D"},
      {{{"TarnFont", "A\"\r\n@PJL SET COPIES=99"}},
       "Unsupported value \"A???@PJL SET COPIES=99\" for option TarnFont: use A, B, C or D"},
      {{{"cpi", "11"}}, "Unsupported value \"11\" for option cpi: use 10, 12 or 17"},
      {{{"cpi", "16.67"}, {"TarnFont", "D"}}, "Unsupported value \"16.67\" for option cpi: use 10, 12 or 17"},
      {{{"lpi", "7"}}, "Unsupported value \"7\" for option lpi: use 6 or 8"},
      {{{"columns", "3"}}, "Unsupported value \"3\" for option columns: use 1 or 2"},
      {{{"wrap", "sometimes"}}, "Unsupported value \"sometimes\" for option wrap: use true or false"},
      {{{"tarn-lines-per-page", "1;rm -rf /"}},
       "Unsupported value \"1;rm -rf /\" for option tarn-lines-per-page: use a whole number from 1 to 200"},
      // A value is shown up to 40 characters, a longer one cut there with "...".
      {{{"TarnFont", std::string(40, 'x')}},
       "Unsupported value \"" + std::string(40, 'x') + "\" for option TarnFont: use A, B, C or D"},
      {{{"TarnFont", std::string(40, 'x') + "yz"}},
       "Unsupported value \"" + std::string(40, 'x') + "...\" for option TarnFont: use A, B, C or D"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    FilterJob job;
    // Compares the full text, which the user sees. A value wrongly accepted gives nullopt, which
    // equals no message, so it fails here too.
    EXPECT_EQ(readJobRequest(requestWith(row.options), job), row.message);
  }
}

TEST(JobOptions, LineSpacingLimitDependsOnTheFont) {
  // 655 lines of 50 dots is 32750; font D's 38-dot line allows up to 862.
  FilterJob job;
  EXPECT_EQ(readJobRequest(requestWith({{"tarn-line-spacing", "655"}}), job), std::nullopt);
  // 700 * 50 = 35000 dots is over the limit of 32767; with font D, 700 * 38 = 26600 is under it.
  EXPECT_NE(readJobRequest(requestWith({{"tarn-line-spacing", "700"}}), job), std::nullopt);
  EXPECT_EQ(readJobRequest(requestWith({{"tarn-line-spacing", "700"}, {"TarnFont", "D"}}), job),
            std::nullopt);
  // A line of 26600 dots leaves room for just one on the page, hence -b1.
  EXPECT_EQ(joined(job.tarnArguments), "-fD -op -b1 -i700");
  // tarn reads 60 bytes of an argument; a longer value would be read cut.
  EXPECT_NE(readJobRequest(requestWith({{"tarn-line-spacing", "1." + std::string(57, '0')}}), job),
            std::nullopt);
  // The two letters of "-i" count towards the 60 bytes: "1." and 56 zeros make 58 + 2 = 60, which
  // fits, while one more zero makes 61.
  EXPECT_EQ(readJobRequest(requestWith({{"tarn-line-spacing", "1." + std::string(56, '0')}}), job),
            std::nullopt);
}

// TarnCharset is CP866 in each row of the table, so the UTF-8 results can only come from the
// document's own character set.
TEST(JobOptions, ContentTypeCharsetWinsOverTheQueueChoice) {
  struct Row {
    std::string contentCharset;
    std::string charset;
  };
  // Names match without regard to case, and "UTF8" and "cp866" are taken as other spellings. Plain
  // ASCII text can go as CP866 because the two agree on the ASCII codes.
  const std::vector<Row> rows = {
      {"utf-8", "UTF-8"}, {"UTF8", "UTF-8"}, {"ibm866", "CP866"}, {"cp866", "CP866"}, {"us-ascii", "CP866"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.contentCharset);
    FilterJob job;
    ASSERT_EQ(readJobRequest(requestWith({{"TarnCharset", "CP866"}}, {}, row.contentCharset), job),
              std::nullopt);
    EXPECT_EQ(job.charset, row.charset);
  }
  FilterJob job;
  // An unknown character set of the document is refused, not replaced by the queue's choice, as
  // the text could print as the wrong letters.
  EXPECT_EQ(readJobRequest(requestWith({}, {}, "koi8-r"), job),
            "Unsupported character set \"koi8-r\" of the document: use UTF-8 or IBM866");
}

// By the CUPS convention a filter that reads standard input leaves the copies to an earlier
// filter; making them here as well would multiply them.
TEST(JobOptions, CopiesCountOnlyForANamedFile) {
  FilterJob job;
  JobRequest request = requestWith({});
  request.copies = "3";
  ASSERT_EQ(readJobRequest(request, job), std::nullopt);
  EXPECT_EQ(job.copies, 3);
  request.fileNamed = false;
  ASSERT_EQ(readJobRequest(request, job), std::nullopt);
  // The job still held 3 from the read before, so readJobRequest must set the count anew on each
  // call.
  EXPECT_EQ(job.copies, 1);
  request.fileNamed = true;
  // The copies argument is checked like an option: zero, text that is no number and a count as
  // high as 10000 are refused.
  for (std::string bad : {"0", "", "x", "10000"}) {
    SCOPED_TRACE(bad);
    request.copies = bad;
    EXPECT_NE(readJobRequest(request, job), std::nullopt);
  }
}

// tarn gets its paper, character set and wrapping through these variables, and the rest stay the
// same in each row. "no" turns wrapping off just as "false" does, although the refusal text names
// only true and false.
TEST(JobOptions, WrapAndTheEnvironmentOfTarn) {
  struct Row {
    OptionList options;
    std::vector<std::string> environment;
  };
  const std::vector<Row> rows = {
      {{},
       {"TARN_PRINTER=-", "TARN_ESCAPES=drop", "TARN_CHARSET=auto", "TARN_LINE_ENDS=any", "TARN_WRAP=on",
        "TARN_PAPER=letter", "NO_COLOR=1"}},
      {{{"wrap", "false"}, {"PageSize", "A4"}, {"TarnCharset", "CP866"}},
       {"TARN_PRINTER=-", "TARN_ESCAPES=drop", "TARN_CHARSET=CP866", "TARN_LINE_ENDS=any", "TARN_WRAP=off",
        "TARN_PAPER=a4", "NO_COLOR=1"}},
      {{{"wrap", "true"}, {"TarnCharset", "UTF-8"}},
       {"TARN_PRINTER=-", "TARN_ESCAPES=drop", "TARN_CHARSET=UTF-8", "TARN_LINE_ENDS=any", "TARN_WRAP=on",
        "TARN_PAPER=letter", "NO_COLOR=1"}},
      {{{"wrap", "no"}},
       {"TARN_PRINTER=-", "TARN_ESCAPES=drop", "TARN_CHARSET=auto", "TARN_LINE_ENDS=any", "TARN_WRAP=off",
        "TARN_PAPER=letter", "NO_COLOR=1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(joined(row.environment));
    FilterJob job;
    ASSERT_EQ(readJobRequest(requestWith(row.options), job), std::nullopt);
    // The vectors are compared element by element, so the order of the variables is part of what
    // is checked.
    EXPECT_EQ(tarnEnvironment(job), row.environment);
  }
}

// lineMotion is the distance between baselines in dots, 300 to the inch; 0 stands for plain line
// feeds and gives the same 60 lines on portrait Letter as 50 dots do.
TEST(PageLines, TheLinesThatFillThePrintersTextArea) {
  struct Row {
    Paper paper;
    Orientation orientation;
    int lineMotion;
    int lines;
  };
  // On portrait Letter the first and last baselines can lie up to 2962 dots apart, as the 1-dot
  // row shows with its 2963 lines. The count is that span divided by the motion, rounded down,
  // plus one for the first line: 2962 / 75 gives 39, so 40 lines; 2962 / 49 gives 60, so 61. A
  // motion longer than the span still leaves one line.
  const std::vector<Row> rows = {
      // Line feeds of 1/6 inch: the printer's own text length.
      {Paper::letter, Orientation::portrait, 0, 60},
      {Paper::letter, Orientation::portrait, 50, 60},
      {Paper::a4, Orientation::portrait, 0, 64},
      {Paper::letter, Orientation::landscape, 0, 45},
      {Paper::a4, Orientation::landscape, 0, 43},
      // Line motions: the last baseline stays within the text area.
      {Paper::letter, Orientation::portrait, 38, 78},
      {Paper::a4, Orientation::portrait, 38, 84},
      {Paper::letter, Orientation::landscape, 38, 59},
      {Paper::letter, Orientation::portrait, 75, 40},
      {Paper::letter, Orientation::portrait, 49, 61},
      {Paper::letter, Orientation::portrait, 1, 2963},
      {Paper::letter, Orientation::portrait, 32767, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lineMotion) + " dots, " + std::to_string(row.lines) + " lines");
    EXPECT_EQ(printerPageLines(row.paper, row.orientation, row.lineMotion), row.lines);
  }
}

// media picks one of the two papers by the PPD's or the PWG name; any other
// size is refused as a PageSize the PPD lacks, never printed on Letter.
TEST(JobOptions, MediaNamesOneOfTheTwoPapersOrIsRefused) {
  struct Row {
    OptionList options;
    OptionList defaults;
    Paper paper;
  };
  // Names match in upper or lower case. A job's media beats the queue's PageSize default, while a
  // PageSize in the job beats its media whichever comes first in the list.
  const std::vector<Row> rows = {
      {{{"media", "A4"}}, {}, Paper::a4},
      {{{"media", "a4"}}, {}, Paper::a4},
      {{{"media", "iso_a4_210x297mm"}}, {}, Paper::a4},
      {{{"media", "Letter"}}, {{"PageSize", "A4"}}, Paper::letter},
      {{{"MEDIA", "NA_LETTER_8.5X11IN"}}, {{"PageSize", "A4"}}, Paper::letter},
      // The PPD's own option, when the job names both, stands.
      {{{"media", "A4"}, {"PageSize", "Letter"}}, {}, Paper::letter},
      {{{"PageSize", "A4"}, {"media", "na_letter_8.5x11in"}}, {}, Paper::a4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options.front().second);
    FilterJob job;
    ASSERT_EQ(readJobRequest(requestWith(row.options, row.defaults), job), std::nullopt);
    EXPECT_EQ(job.paper, row.paper);
  }
  const std::string allowed = ": use Letter, A4, na_letter_8.5x11in or iso_a4_210x297mm";
  // Near matches are refused as well: a tray after a comma or a suffix such as ".Fullbleed" is not
  // cut off to find a known paper.
  for (const std::string value :
       {"Legal", "na_legal_8.5x14in", "A4,Tray1", "", "iso_a4_210x297mm.Fullbleed"}) {
    SCOPED_TRACE(value);
    FilterJob job;
    // PageSize=A4 is valid and would win over a good media value, yet the bad one must still be
    // reported, so media is checked even when it does not choose the paper.
    EXPECT_EQ(readJobRequest(requestWith({{"media", value}, {"PageSize", "A4"}}), job),
              "Unsupported value \"" + value + "\" for option media" + allowed);
  }
}

}  // namespace
}  // namespace tarn::cups
