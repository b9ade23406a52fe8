// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cups {
namespace {

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += (text.empty() ? "" : " ") + argument;
  }
  return text;
}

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

TEST(JobOptions, TableRowsBecomeTarnArguments) {
  struct Row {
    OptionList options;
    OptionList defaults;
    std::string arguments;
    Paper paper;
    std::string charset;
  };
  const std::vector<Row> rows = {
      {{}, {}, "-fA -op", Paper::letter, "auto"},
      {{{"PageSize", "A4"}}, {}, "-fA -op", Paper::a4, "auto"},
      {{{"pagesize", "a4"}}, {}, "-fA -op", Paper::a4, "auto"},
      {{}, {{"PageSize", "A4"}, {"TarnFont", "C"}}, "-fC -op", Paper::a4, "auto"},
      {{{"TarnFont", "B"}}, {{"TarnFont", "C"}}, "-fB -op", Paper::letter, "auto"},
      {{{"TarnFont", "d"}}, {}, "-fD -op", Paper::letter, "auto"},
      {{{"TarnCharset", "UTF-8"}}, {}, "-fA -op", Paper::letter, "UTF-8"},
      {{{"TarnCharset", "CP866"}}, {}, "-fA -op", Paper::letter, "CP866"},
      {{{"TarnPageNumbers", "True"}}, {}, "-fA -op -n1", Paper::letter, "auto"},
      {{{"TarnPageNumbers", "False"}}, {{"TarnPageNumbers", "True"}}, "-fA -op", Paper::letter, "auto"},
      {{}, {{"TarnPageNumbers", "True"}}, "-fA -op -n1", Paper::letter, "auto"},
      {{{"landscape", "true"}}, {}, "-fA -ol", Paper::letter, "auto"},
      {{{"landscape", "false"}}, {}, "-fA -op", Paper::letter, "auto"},
      {{{"orientation-requested", "4"}}, {}, "-fA -ol", Paper::letter, "auto"},
      {{{"orientation-requested", "3"}}, {}, "-fA -op", Paper::letter, "auto"},
      {{{"number-up", "1"}}, {}, "-fA -op", Paper::letter, "auto"},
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
      {{{"tarn-line-spacing", "1.5"}}, {}, "-fA -op -i1.5", Paper::letter, "auto"},
      {{{"tarn-line-spacing", "0"}}, {}, "-fA -op -i0", Paper::letter, "auto"},
      {{{"tarn-line-spacing", "2e-1"}}, {}, "-fA -op -i2e-1", Paper::letter, "auto"},
      {{{"tarn-first-page", "32767"}}, {}, "-fA -op -n32767", Paper::letter, "auto"},
      {{{"tarn-first-page", "5"}, {"TarnPageNumbers", "False"}}, {}, "-fA -op -n5", Paper::letter, "auto"},
      {{{"some-other-option", "whatever"}, {"media", "Letter"}}, {}, "-fA -op", Paper::letter, "auto"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    FilterJob job;
    ASSERT_EQ(readJobRequest(requestWith(row.options, row.defaults), job), std::nullopt);
    EXPECT_EQ(joined(job.tarnArguments), row.arguments);
    EXPECT_EQ(job.paper, row.paper);
    EXPECT_EQ(job.charset, row.charset);
  }
}

TEST(JobOptions, BadValuesNameTheOptionAndTheValue) {
  struct Row {
    OptionList options;
    std::string message;
  };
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
       "Unsupported value \"-1\" for option tarn-line-spacing: use a number from 0 up, the line height times "
       "it at "
       "most 32767 dots"},
      {{{"tarn-line-spacing", "nan"}},
       "Unsupported value \"nan\" for option tarn-line-spacing: use a number from 0 up, the line height "
       "times it "
       "at most 32767 dots"},
      {{{"tarn-line-spacing", "656"}},
       "Unsupported value \"656\" for option tarn-line-spacing: use a number from 0 up, the line height "
       "times it "
       "at most 32767 dots"},
      // A value that would smuggle a second message line or PJL into the log is shown defused.
      {{{"TarnFont", "A\nPAGE: 1 999"}},
       "Unsupported value \"A?PAGE: 1 999\" for option TarnFont: use A, B, C or D"},
      {{{"TarnFont", "A\"\r\n@PJL SET COPIES=99"}},
       "Unsupported value \"A???@PJL SET COPIES=99\" for option TarnFont: use A, B, C or D"},
      {{{"tarn-lines-per-page", "1;rm -rf /"}},
       "Unsupported value \"1;rm -rf /\" for option tarn-lines-per-page: use a whole number from 1 to 200"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    FilterJob job;
    EXPECT_EQ(readJobRequest(requestWith(row.options), job), row.message);
  }
}

TEST(JobOptions, LineSpacingLimitDependsOnTheFont) {
  // 655 lines of 50 dots is 32750; font D's 38-dot line allows up to 862.
  FilterJob job;
  EXPECT_EQ(readJobRequest(requestWith({{"tarn-line-spacing", "655"}}), job), std::nullopt);
  EXPECT_NE(readJobRequest(requestWith({{"tarn-line-spacing", "700"}}), job), std::nullopt);
  EXPECT_EQ(readJobRequest(requestWith({{"tarn-line-spacing", "700"}, {"TarnFont", "D"}}), job),
            std::nullopt);
  EXPECT_EQ(joined(job.tarnArguments), "-fD -op -i700");
  // tarn reads 60 bytes of an argument; a longer value would be read cut.
  EXPECT_NE(readJobRequest(requestWith({{"tarn-line-spacing", "1." + std::string(57, '0')}}), job),
            std::nullopt);
  EXPECT_EQ(readJobRequest(requestWith({{"tarn-line-spacing", "1." + std::string(56, '0')}}), job),
            std::nullopt);
}

TEST(JobOptions, ContentTypeCharsetWinsOverTheQueueChoice) {
  struct Row {
    std::string contentCharset;
    std::string charset;
  };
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
  EXPECT_EQ(readJobRequest(requestWith({}, {}, "koi8-r"), job),
            "Unsupported character set \"koi8-r\" of the document: use UTF-8 or IBM866");
}

TEST(JobOptions, CopiesCountOnlyForANamedFile) {
  FilterJob job;
  JobRequest request = requestWith({});
  request.copies = "3";
  ASSERT_EQ(readJobRequest(request, job), std::nullopt);
  EXPECT_EQ(job.copies, 3);
  request.fileNamed = false;
  ASSERT_EQ(readJobRequest(request, job), std::nullopt);
  EXPECT_EQ(job.copies, 1);
  request.fileNamed = true;
  for (std::string bad : {"0", "", "x", "10000"}) {
    SCOPED_TRACE(bad);
    request.copies = bad;
    EXPECT_NE(readJobRequest(request, job), std::nullopt);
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
      {"\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 2026", " 2026"},
      {"$(reboot) `id` ; | & \\", "$(reboot) `id` ; | & \\"},
      {std::string(100, 'x'), std::string(80, 'x')},
      {std::string(79, 'x') + "\x01\"yz", std::string(79, 'x') + "y"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(pjlJobName(row.title), row.name);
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
  for (const std::string value :
       {"Legal", "na_legal_8.5x14in", "A4,Tray1", "", "iso_a4_210x297mm.Fullbleed"}) {
    SCOPED_TRACE(value);
    FilterJob job;
    EXPECT_EQ(readJobRequest(requestWith({{"media", value}, {"PageSize", "A4"}}), job),
              "Unsupported value \"" + value + "\" for option media" + allowed);
  }
}

}  // namespace
}  // namespace tarn::cups
