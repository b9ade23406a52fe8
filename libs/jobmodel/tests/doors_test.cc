// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobmodel/doors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobmodel/option_values.h"

namespace tarn::jobmodel {
namespace {

// One space goes between words and none before the first, so a whole argument list compares
// against a single literal such as "-fA -op -b60". An argument that itself held a space would look
// like two here.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// Hands the options over as the job's own, with the queue's defaults left untouched. The result is
// the refusal's text, or nullopt when the request was taken and choices holds what was read.
std::optional<std::string> throughQueue(const OptionList& options, JobChoices& choices) {
  QueueRequest request;
  request.copies = "1";
  request.fileNamed = true;
  request.jobOptions = options;
  return readQueueRequest(request, choices);
}

// The defaults stand for a Letter page in portrait, so a test that cares only for settings passes
// nothing more. Media and orientation travel as fields of the request, not as settings, unlike at
// the queue, where both are options.
std::optional<std::string> throughPrinter(const OptionList& settings, JobChoices& choices,
                                          std::string media = "na_letter_8.5x11in", int orientation = 3) {
  PrinterRequest request;
  request.media = std::move(media);
  request.orientation = orientation;
  request.settings = settings;
  return readPrinterRequest(request, choices);
}

// A value of each setting, in each door's spelling of it, is taken by both or
// refused by both: a queue and the driverless printer never disagree.
TEST(BothDoors, TakeAndRefuseTheSameValues) {
  struct Row {
    Setting setting;
    const char* queueValue;
    const char* printerValue;
    // The font sent along with the setting. It decides the line spacing rows, since the limit is
    // on the factor times the font's line height: 862 is taken with D (862 * 38 = 32756) and would
    // be far too large with A (862 * 50 = 43100).
    char font;
    bool taken;
  };
  // The number rows stand at both sides of a limit: 200 and 201 lines, first page 32767 and 32768.
  // Digits followed by other text are refused whole, not read up to the first odd character. Zero
  // has no row, because the doors differ on it: the printer takes 0 as not set, while the queue's
  // message asks for 1 to 200.
  const Row rows[] = {
      {Setting::font, "C", "c", 'A', true},
      {Setting::font, "E", "e", 'A', false},
      {Setting::font, "", "", 'A', false},
      {Setting::charset, "CP866", "cp866", 'A', true},
      {Setting::charset, "KOI8-R", "koi8-r", 'A', false},
      {Setting::pageNumbers, "True", "true", 'A', true},
      {Setting::pageNumbers, "Maybe", "maybe", 'A', false},
      {Setting::wrap, "false", "false", 'A', true},
      {Setting::wrap, "sometimes", "sometimes", 'A', false},
      {Setting::linesPerPage, "1", "1", 'A', true},
      {Setting::linesPerPage, "200", "200", 'A', true},
      {Setting::linesPerPage, "201", "201", 'A', false},
      {Setting::linesPerPage, "-1", "-1", 'A', false},
      {Setting::linesPerPage, "$10", "$10", 'A', false},
      {Setting::linesPerPage, "99999999999999999999", "99999999999999999999", 'A', false},
      {Setting::linesPerPage, "1;rm -rf /", "1;rm -rf /", 'A', false},
      {Setting::firstPage, "32767", "32767", 'A', true},
      {Setting::firstPage, "32768", "32768", 'A', false},
      {Setting::firstPage, "1 -fD", "1 -fD", 'A', false},
      {Setting::numberUp, "2", "2", 'A', true},
      {Setting::numberUp, "3", "3", 'A', false},
      {Setting::lineSpacing, "1.5", "1.5", 'A', true},
      {Setting::lineSpacing, ".5", ".5", 'A', true},
      {Setting::lineSpacing, "655.34", "655.34", 'A', true},
      {Setting::lineSpacing, "655.35", "655.35", 'A', false},
      {Setting::lineSpacing, "862", "862", 'D', true},
      {Setting::lineSpacing, "862.3026315", "862.3026315", 'D', true},
      {Setting::lineSpacing, "862.3026316", "862.3026316", 'D', false},
      {Setting::lineSpacing, "863", "863", 'D', false},
      {Setting::lineSpacing, "744", "744", 'C', true},
      {Setting::lineSpacing, "745", "745", 'C', false},
      {Setting::lineSpacing, "2e-1", "2e-1", 'A', false},
      {Setting::lineSpacing, "-1", "-1", 'A', false},
      {Setting::lineSpacing, "nan", "nan", 'A', false},
      {Setting::lineSpacing, "1,5", "1,5", 'A', false},
  };
  for (const Row& row : rows) {
    const SettingRule& rule = ruleOf(row.setting);
    SCOPED_TRACE(std::string(rule.queueName) + "=" + row.queueValue + " / " + std::string(rule.printerName) +
                 "=" + row.printerValue + " font " + row.font);
    const std::string queueFont(1, row.font);
    // The printer spells the font in lower case, so 'D' becomes 'd'.
    const std::string printerFont(1, static_cast<char>(row.font - 'A' + 'a'));
    JobChoices choices;
    OptionList options = {{std::string(rule.queueName), row.queueValue}};
    OptionList settings = {{std::string(rule.printerName), row.printerValue}};
    // A font row already carries the font as its tested value; adding it again would name the same
    // option twice and blur which one was judged.
    if (row.setting != Setting::font) {
      options.emplace_back("TarnFont", queueFont);
      settings.emplace_back("tarn-font", printerFont);
    }
    const auto queueFault = throughQueue(options, choices);
    const auto printerFault = throughPrinter(settings, choices);
    EXPECT_EQ(!queueFault.has_value(), row.taken) << queueFault.value_or("");
    EXPECT_EQ(!printerFault.has_value(), row.taken) << printerFault.value_or("");
    // A refusal must also be the exact message for that setting, quoting the value as that door
    // received it. Otherwise a row could pass because something else in the request, such as the
    // font, was refused.
    if (!row.taken) {
      EXPECT_EQ(queueFault, refusal(Door::queue, row.setting, row.queueValue));
      EXPECT_EQ(printerFault, refusal(Door::printer, row.setting, row.printerValue));
    }
  }
}

TEST(BothDoors, TheReverseOrientationsAreRefusedByBoth) {
  // In IPP's numbering 5 is reverse landscape and 6 reverse portrait; 3 and 4 are the two that are
  // taken. The queue gets the number as option text, the printer as an integer, and both must
  // quote it alike.
  for (const int orientation : {5, 6}) {
    SCOPED_TRACE(orientation);
    JobChoices choices;
    EXPECT_EQ(throughQueue({{"orientation-requested", std::to_string(orientation)}}, choices),
              refusal(Door::queue, Setting::orientation, std::to_string(orientation)));
    EXPECT_EQ(throughPrinter({}, choices, "na_letter_8.5x11in", orientation),
              refusal(Door::printer, Setting::orientation, std::to_string(orientation)));
  }
}

// Each spelling of each option, through the one record, to tarn's
// arguments: the queue's option (and its other spellings: cpi, lpi,
// columns, landscape, media), the printer's attribute, and the printer's
// job handed on as a queue's options, all give the same tarn command.
TEST(BothDoors, EachSpellingReachesTarnsArguments) {
  struct Row {
    // Each list is a complete set of options for one job. The lists are alternatives, tried one at
    // a time, and every one must give the row's command.
    std::vector<OptionList> queueSpellings;
    OptionList printerSettings;
    const char* media;
    int orientation;
    const char* arguments;
    const char* environment;  // TARN_CHARSET, TARN_WRAP and TARN_PAPER
  };
  // The -b figures follow from the paper. Letter in portrait is 3300 dots; less 300 for margins
  // that is 3000, or 60 line feeds of 50. In quarter dots the room is 4 * 3000 - 3 * 50 = 11850,
  // and 11850 / 200 + 1 = 60 lines. Page numbers take two, hence 58. A spacing of 1.5 moves 75
  // dots, so 11850 / 300 + 1 = 40. Two pages on landscape Letter have (3300 - 120) / (2 * 30) = 53
  // columns in font A, hence -l53.
  const std::vector<Row> rows = {
      {{{}}, {}, "na_letter_8.5x11in", 3, "-fA -op -b60", "auto on letter"},
      {{{{"PageSize", "A4"}}, {{"media", "iso_a4_210x297mm"}}, {{"media", "A4"}}},
       {},
       "iso_a4_210x297mm",
       3,
       "-fA -op -b64",
       "auto on a4"},
      {{{{"TarnFont", "C"}}, {{"cpi", "12"}}},
       {{"tarn-font", "c"}},
       "na_letter_8.5x11in",
       3,
       "-fC -op -b60",
       "auto on letter"},
      {{{{"TarnFont", "D"}}, {{"cpi", "17"}}, {{"TarnFont", "d"}}},
       {{"tarn-font", "d"}},
       "na_letter_8.5x11in",
       3,
       "-fD -op -b60",
       "auto on letter"},
      {{{{"TarnCharset", "CP866"}}},
       {{"tarn-charset", "cp866"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b60",
       "CP866 on letter"},
      {{{{"TarnCharset", "UTF-8"}}},
       {{"tarn-charset", "utf-8"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b60",
       "UTF-8 on letter"},
      {{{{"TarnPageNumbers", "True"}}},
       {{"tarn-page-numbers", "true"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b58 -n1",
       "auto on letter"},
      {{{{"tarn-first-page", "7"}}},
       {{"tarn-first-page", "7"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b58 -n7",
       "auto on letter"},
      {{{{"tarn-lines-per-page", "33"}}},
       {{"tarn-lines-per-page", "33"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b33",
       "auto on letter"},
      {{{{"wrap", "false"}}, {{"wrap", "no"}}},
       {{"tarn-wrap", "false"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b60",
       "auto off letter"},
      {{{{"landscape", "true"}}, {{"orientation-requested", "4"}}, {{"landscape", ""}}},
       {},
       "na_letter_8.5x11in",
       4,
       "-fA -ol -b45",
       "auto on letter"},
      {{{{"number-up", "2"}}, {{"columns", "2"}}},
       {{"number-up", "2"}},
       "na_letter_8.5x11in",
       3,
       "-fA -ol -m2 -p1 -l0 -p2 -l53 -b45",
       "auto on letter"},
      {{{{"number-up", "2"}, {"PageSize", "A4"}, {"TarnFont", "D"}}},
       {{"number-up", "2"}, {"tarn-font", "d"}},
       "iso_a4_210x297mm",
       3,
       "-fD -ol -m2 -p1 -l0 -p2 -l94 -b43",
       "auto on a4"},
      {{{{"tarn-line-spacing", "1.5"}}},
       {{"tarn-line-spacing", "1.5"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b40 -i1.5",
       "auto on letter"},
      {{{{"tarn-line-spacing", "0.76"}}, {{"lpi", "8"}}},
       {{"tarn-line-spacing", "0.76"}},
       "na_letter_8.5x11in",
       3,
       "-fA -op -b78 -i0.76",
       "auto on letter"},
      {{{{"tarn-line-spacing", "0.864"}, {"TarnFont", "C"}}, {{"lpi", "8"}, {"cpi", "12"}}},
       {{"tarn-line-spacing", "0.864"}, {"tarn-font", "c"}},
       "na_letter_8.5x11in",
       3,
       "-fC -op -b78 -i0.864",
       "auto on letter"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    // Picks the variables by their place in the list tarnCommand builds, and cuts off
    // "TARN_CHARSET=" (13 characters), "TARN_WRAP=" (10) and "TARN_PAPER=" (11). Reordering or
    // renaming them there means changing the figures here.
    const auto environmentOf = [](const TarnCommand& command) {
      return command.environment[2].substr(13) + " " + command.environment[4].substr(10) + " " +
             command.environment[5].substr(11);
    };
    for (const OptionList& spelling : row.queueSpellings) {
      SCOPED_TRACE(spelling.empty() ? std::string("no options") : spelling.front().first);
      // Fresh for each spelling, so that nothing read from the one before can make a later one
      // pass.
      JobChoices choices;
      ASSERT_EQ(throughQueue(spelling, choices), std::nullopt);
      EXPECT_EQ(joined(tarnCommand(choices).arguments), row.arguments);
      EXPECT_EQ(environmentOf(tarnCommand(choices)), row.environment);
    }
    JobChoices fromPrinter;
    ASSERT_EQ(throughPrinter(row.printerSettings, fromPrinter, row.media, row.orientation), std::nullopt);
    EXPECT_EQ(joined(tarnCommand(fromPrinter).arguments), row.arguments);
    EXPECT_EQ(environmentOf(tarnCommand(fromPrinter)), row.environment);
    // The printer's job as a queue's options reads back to the same command.
    const std::string options = queueOptions(fromPrinter);
    SCOPED_TRACE(options);
    OptionList handedOn;
    std::size_t start = 0;
    while (start < options.size()) {
      // The last word has no space after it: find gives npos, which min brings down to the text's
      // size, and the start then moves past the end and stops the loop.
      const std::size_t end = std::min(options.find(' ', start), options.size());
      const std::string word = options.substr(start, end - start);
      // Splits at the first equals sign, and relies on each word having one. Without it npos + 1
      // wraps round to 0, and the value would be the whole word again.
      handedOn.emplace_back(word.substr(0, word.find('=')), word.substr(word.find('=') + 1));
      start = end + 1;
    }
    JobChoices fromQueue;
    ASSERT_EQ(throughQueue(handedOn, fromQueue), std::nullopt);
    // The whole lists are compared, so the variables that environmentOf leaves out are covered
    // too. The printer's side was already held to the row's text above, so agreement here ties the
    // handed-on job to the same figures.
    EXPECT_EQ(tarnCommand(fromQueue).arguments, tarnCommand(fromPrinter).arguments);
    EXPECT_EQ(tarnCommand(fromQueue).environment, tarnCommand(fromPrinter).environment);
  }
}

// The raster choices: each value in each door's spelling is taken by both
// and reads as the same choice, or is refused by both; the printer's job
// handed on as a queue's options reads back the same.
TEST(BothDoors, TakeAndRefuseTheSameRasterValues) {
  struct Row {
    const char* resolution;  // the same words at both doors
    const char* printScaling;
    // Stays 0 in the refused rows, where neither this nor the scaling is looked at.
    int dotsPerInch;
    PrintScaling scaling;
    // The setting the refusal must name, or nullopt when both values are taken.
    std::optional<Setting> refused;
  };
  // A resolution needs its unit and a single figure: "300" and "300x600dpi" are refused like the
  // unoffered 1200dpi. An empty scaling is refused rather than read as auto, and a known word with
  // more text after it does not count as that word.
  const Row rows[] = {
      {"300dpi", "auto", 300, PrintScaling::automatic, std::nullopt},
      {"600dpi", "auto-fit", 600, PrintScaling::autoFit, std::nullopt},
      {"300dpi", "fill", 300, PrintScaling::fill, std::nullopt},
      {"600dpi", "fit", 600, PrintScaling::fit, std::nullopt},
      {"300dpi", "none", 300, PrintScaling::none, std::nullopt},
      {"1200dpi", "auto", 0, PrintScaling::automatic, Setting::resolution},
      {"300x600dpi", "auto", 0, PrintScaling::automatic, Setting::resolution},
      {"300", "auto", 0, PrintScaling::automatic, Setting::resolution},
      {"300dpi", "stretch", 0, PrintScaling::automatic, Setting::printScaling},
      {"300dpi", "", 0, PrintScaling::automatic, Setting::printScaling},
      {"300dpi", "fit\"@PJL", 0, PrintScaling::automatic, Setting::printScaling},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.resolution) + " " + row.printScaling);
    QueueRequest queueJob;
    queueJob.jobOptions = {{"Resolution", row.resolution}, {"print-scaling", row.printScaling}};
    PrinterRequest printerJob;
    printerJob.resolution = row.resolution;
    printerJob.printScaling = row.printScaling;
    JobChoices fromQueue;
    JobChoices fromPrinter;
    // The raster choices have their own pair of functions, apart from the ones throughQueue and
    // throughPrinter call, so the requests are built here by hand.
    const auto queueFault = readQueueRaster(queueJob, fromQueue);
    const auto printerFault = readPrinterRaster(printerJob, fromPrinter);
    if (row.refused) {
      const std::string value = *row.refused == Setting::resolution ? row.resolution : row.printScaling;
      EXPECT_EQ(queueFault, refusal(Door::queue, *row.refused, value));
      EXPECT_EQ(printerFault, refusal(Door::printer, *row.refused, value));
      // What a refused request leaves in the choices is not checked, and there is no job to hand
      // on.
      continue;
    }
    ASSERT_EQ(queueFault, std::nullopt);
    ASSERT_EQ(printerFault, std::nullopt);
    for (const JobChoices* choices : {&fromQueue, &fromPrinter}) {
      EXPECT_EQ(choices->resolution, row.dotsPerInch);
      EXPECT_EQ(choices->printScaling, row.scaling);
    }
    QueueRequest handedOn;
    const std::string options = queueOptions(fromPrinter);
    SCOPED_TRACE(options);
    for (std::size_t start = 0; start < options.size();) {
      const std::size_t end = std::min(options.find(' ', start), options.size());
      const std::string word = options.substr(start, end - start);
      handedOn.jobOptions.emplace_back(word.substr(0, word.find('=')), word.substr(word.find('=') + 1));
      start = end + 1;
    }
    JobChoices readBack;
    // The rows with 600dpi or a scaling other than auto are the telling ones: a request with no
    // options reads as 300 and automatic, so words lost on the way would go unnoticed in the
    // 300dpi auto row.
    ASSERT_EQ(readQueueRaster(handedOn, readBack), std::nullopt);
    EXPECT_EQ(readBack.resolution, row.dotsPerInch);
    EXPECT_EQ(readBack.printScaling, row.scaling);
  }
}

// A queue's job names its Resolution as the PPD's choice, in any letter
// case, or takes the queue's own; print-scaling is the job's alone.
TEST(QueueDoor, TheResolutionIsTheJobsOrTheQueuesChoice) {
  // The request and the choices are carried from step to step, so the order matters: each reading
  // must overwrite what the last one left, going from 300 to 600 and back.
  QueueRequest request;
  JobChoices choices;
  ASSERT_EQ(readQueueRaster(request, choices), std::nullopt);
  EXPECT_EQ(choices.resolution, 300);
  EXPECT_EQ(choices.printScaling, PrintScaling::automatic);
  request.queueDefaults = {{"Resolution", "600dpi"}};
  ASSERT_EQ(readQueueRaster(request, choices), std::nullopt);
  EXPECT_EQ(choices.resolution, 600);
  // The queue's 600dpi is still in the request, so reading 300 shows that the job's option wins.
  // Both names and both values differ in letter case from the spellings used elsewhere.
  request.jobOptions = {{"resolution", "300DPI"}, {"Print-Scaling", "FIT"}};
  ASSERT_EQ(readQueueRaster(request, choices), std::nullopt);
  EXPECT_EQ(choices.resolution, 300);
  EXPECT_EQ(choices.printScaling, PrintScaling::fit);
}

TEST(PrinterDoor, TheAttributesNotSetValuesLeaveTarnToItsOwn) {
  JobChoices choices;
  ASSERT_EQ(
      throughPrinter({{"tarn-lines-per-page", "0"}, {"tarn-first-page", "0"}, {"tarn-line-spacing", "0"}},
                     choices),
      std::nullopt);
  // Zero lines means the count is worked out from the paper. It is 60 and not 58, so a first page
  // of 0 does not turn page numbers on, and a spacing of 0 adds no -i.
  EXPECT_EQ(joined(tarnCommand(choices).arguments), "-fA -op -b60");
  // The three settings left at 0 are absent, not written as 0, so the queue falls back to its own
  // reading of them. The string is compared whole, so the order of the words is fixed as well.
  EXPECT_EQ(queueOptions(choices),
            "PageSize=Letter orientation-requested=3 TarnFont=A TarnCharset=Auto TarnPageNumbers=False "
            "number-up=1 wrap=true");
}

TEST(PrinterDoor, CopiesUpToTheLimit) {
  PrinterRequest request;
  request.copies = 9999;
  JobChoices choices;
  EXPECT_EQ(readPrinterRequest(request, choices), std::nullopt);
  EXPECT_EQ(choices.copies, 9999);
  // Only the count changes from the request just taken, so the refusal can come from nothing else.
  // The limit itself, 9999, is taken.
  request.copies = 10000;
  EXPECT_EQ(readPrinterRequest(request, choices), "Unsupported number of copies \"10000\": use 1 to 9999");
}

}  // namespace
}  // namespace tarn::jobmodel
