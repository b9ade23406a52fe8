// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "job_options.h"

namespace tarn::printer {
namespace {

struct ValueRow {
  const char* name;
  const char* value;
  const char* font;
  bool taken;
};

TEST(VendorValues, TakesWhatTheSettingsAllowAndNothingElse) {
  const ValueRow rows[] = {
      {"tarn-font", "a", "a", true},
      {"tarn-font", "d", "a", true},
      {"tarn-font", "z", "a", false},
      {"tarn-font", "A", "a", false},  // IPP keywords are lower case
      {"tarn-font", "", "a", false},
      {"tarn-charset", "utf-8", "a", true},
      {"tarn-charset", "cp866", "a", true},
      {"tarn-charset", "koi8-r", "a", false},
      {"tarn-page-numbers", "true", "a", true},
      {"tarn-page-numbers", "yes", "a", false},
      {"tarn-lines-per-page", "0", "a", true},
      {"tarn-lines-per-page", "200", "a", true},
      {"tarn-lines-per-page", "201", "a", false},
      {"tarn-lines-per-page", "-1", "a", false},
      {"tarn-lines-per-page", "9999999999", "a", false},
      {"tarn-first-page", "32767", "a", true},
      {"tarn-first-page", "32768", "a", false},
      {"number-up", "2", "a", true},
      {"number-up", "0", "a", false},
      {"number-up", "3", "a", false},
      {"tarn-wrap", "false", "a", true},
      {"tarn-line-spacing", "0", "a", true},
      {"tarn-line-spacing", "1.5", "a", true},
      {"tarn-line-spacing", ".5", "a", true},
      {"tarn-line-spacing", "5.", "a", true},
      {"tarn-line-spacing", "1,5", "a", false},
      {"tarn-line-spacing", "-1", "a", false},
      {"tarn-line-spacing", "1e2", "a", false},
      {"tarn-line-spacing", ".", "a", false},
      {"tarn-line-spacing", "", "a", false},
      // The line height times the factor, rounded, at most 32767 dots: 50 dots for a, 38 for d.
      {"tarn-line-spacing", "655.34", "a", true},
      {"tarn-line-spacing", "655.35", "a", false},
      {"tarn-line-spacing", "656", "a", false},
      {"tarn-line-spacing", "862", "d", true},
      // 32767.5 dots, read exactly: refused, as the queue refuses it.
      {"tarn-line-spacing", "862.3026316", "d", false},
      {"tarn-line-spacing", "862.3026315", "d", true},
      {"tarn-line-spacing", "863", "d", false},
      {"tarn-line-spacing", "744", "c", true},
      {"tarn-line-spacing", "745", "c", false},
  };
  for (const ValueRow& row : rows) {
    SCOPED_TRACE(std::string(row.name) + "=" + row.value + " font " + row.font);
    const VendorAttribute* attribute = findVendorAttribute(row.name);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(!valueFault(*attribute, row.value, row.font).has_value(), row.taken);
  }
}

TEST(VendorValues, TheRefusalNamesTheSettingAndWhatItTakes) {
  EXPECT_EQ(valueFault(*findVendorAttribute("tarn-font"), "z", "a"),
            "Unsupported value \"z\" for tarn-font: use a, b, c or d");
  EXPECT_EQ(valueFault(*findVendorAttribute("tarn-lines-per-page"), "201", "a"),
            "Unsupported value \"201\" for tarn-lines-per-page: use 0 to 200");
  // The value is shown as printable ASCII only.
  EXPECT_EQ(valueFault(*findVendorAttribute("tarn-charset"), "\x1b\n\"x", "a"),
            "Unsupported value \"???x\" for tarn-charset: use auto, utf-8 or cp866");
}

// A value is shown up to 40 characters; a longer one is cut there, with "...".
TEST(VendorValues, TheRefusalShowsFortyCharactersOfTheValue) {
  const std::string forty(40, 'x');
  EXPECT_EQ(valueFault(*findVendorAttribute("tarn-font"), forty, "a"),
            "Unsupported value \"" + forty + "\" for tarn-font: use a, b, c or d");
  EXPECT_EQ(valueFault(*findVendorAttribute("tarn-font"), forty + "yz", "a"),
            "Unsupported value \"" + forty + "...\" for tarn-font: use a, b, c or d");
}

TEST(VendorValues, EveryDefaultIsTaken) {
  for (const VendorAttribute& attribute : vendorAttributes) {
    SCOPED_TRACE(std::string(attribute.name));
    EXPECT_FALSE(valueFault(attribute, attribute.defaultValue, "a").has_value());
  }
}

TEST(JobSettings, TheLineSpacingLimitFollowsTheJobsFont) {
  EXPECT_FALSE(settingsFault({{"tarn-line-spacing", "800"}, {"tarn-font", "d"}}).has_value());
  EXPECT_TRUE(settingsFault({{"tarn-line-spacing", "800"}, {"tarn-font", "a"}}).has_value());
  EXPECT_TRUE(settingsFault({{"tarn-line-spacing", "800"}}).has_value());  // font a by default
  EXPECT_EQ(settingsFault({{"tarn-font", "b"}, {"number-up", "5"}}),
            "Unsupported value \"5\" for number-up: use 1 to 2");
}

TEST(JobSettings, TheJobsValueElseThePrintersDefaultElseTarnsOwn) {
  const SettingList merged =
      mergedSettings({{"tarn-font", "b"}, {"number-up", "2"}},
                     {{"tarn-font", "c"}, {"tarn-wrap", "false"}, {"tarn-charset", "cp866"}});
  const SettingList expected = {
      {"tarn-font", "b"},           {"tarn-charset", "cp866"},  {"tarn-page-numbers", "false"},
      {"tarn-lines-per-page", "0"}, {"tarn-line-spacing", "0"}, {"tarn-first-page", "0"},
      {"tarn-wrap", "false"},       {"number-up", "2"}};
  EXPECT_EQ(merged, expected);
  // A bad stored default is caught as a bad job value is, unless the job gives its own.
  EXPECT_EQ(settingsFault(mergedSettings({}, {{"tarn-font", "z"}})),
            "Unsupported value \"z\" for tarn-font: use a, b, c or d");
  EXPECT_FALSE(settingsFault(mergedSettings({{"tarn-font", "d"}}, {{"tarn-font", "z"}})).has_value());
  // The line spacing limit follows the font the job prints with, wherever it came from.
  EXPECT_FALSE(
      settingsFault(mergedSettings({{"tarn-line-spacing", "800"}}, {{"tarn-font", "d"}})).has_value());
  EXPECT_TRUE(settingsFault(mergedSettings({}, {{"tarn-line-spacing", "800"}})).has_value());
}

TEST(JobSettings, NewDefaultsAreCheckedAgainstTheFontThePrinterWillHave) {
  EXPECT_EQ(defaultsFault({{"tarn-font", "z"}}, {}),
            "Unsupported value \"z\" for tarn-font: use a, b, c or d");
  EXPECT_EQ(defaultsFault({{"number-up", "7"}}, {}), "Unsupported value \"7\" for number-up: use 1 to 2");
  EXPECT_TRUE(defaultsFault({{"tarn-lines-per-page", "9999"}}, {}).has_value());
  // 800 times the line height is too far for font a (50 dots), not for d (38).
  EXPECT_TRUE(defaultsFault({{"tarn-line-spacing", "800"}}, {{"tarn-font", "a"}}).has_value());
  EXPECT_FALSE(defaultsFault({{"tarn-line-spacing", "800"}}, {{"tarn-font", "d"}}).has_value());
  EXPECT_FALSE(
      defaultsFault({{"tarn-line-spacing", "800"}, {"tarn-font", "d"}}, {{"tarn-font", "a"}}).has_value());
  EXPECT_TRUE(
      defaultsFault({{"tarn-line-spacing", "800"}, {"tarn-font", "a"}}, {{"tarn-font", "d"}}).has_value());
  // Only the new values are checked: a bad stored one is the jobs' to find.
  EXPECT_FALSE(defaultsFault({{"tarn-wrap", "false"}}, {{"tarn-font", "z"}}).has_value());
}

// The options tarn-printer gives tarn-cups, read by tarn-cups's own reader:
// each setting must reach tarn as the argument it stands for. A name that
// tarn-cups does not know is ignored there, so a misspelt one shows here as
// tarn's default.

// The printer's job as a queue's options (what a queue would be given for
// it), read by tarn-cups's own reader: each setting must reach tarn as the
// argument it stands for. A name that tarn-cups does not know is ignored
// there, so a misspelt one shows here as tarn's default.
TEST(FilterOptions, TarnCupsReadsEverySettingBack) {
  struct Row {
    TextJob job;
    const char* arguments;  // tarn's, as tarn-cups makes them
    cups::Paper paper;
    const char* charset;
    bool wrap;
  };
  const Row rows[] = {
      {TextJob{}, "-fA -op -b60", cups::Paper::letter, "auto", true},
      {TextJob{true, 3, 1, {{"tarn-font", "c"}}}, "-fC -op -b64", cups::Paper::a4, "auto", true},
      {TextJob{false, 4, 1, {{"tarn-font", "b"}, {"tarn-charset", "utf-8"}}}, "-fB -ol -b45",
       cups::Paper::letter, "UTF-8", true},
      {TextJob{false, 3, 1, {{"tarn-font", "d"}, {"tarn-charset", "cp866"}, {"tarn-wrap", "false"}}},
       "-fD -op -b60", cups::Paper::letter, "CP866", false},
      {TextJob{false, 3, 1, {{"tarn-page-numbers", "true"}}}, "-fA -op -b58 -n1", cups::Paper::letter, "auto",
       true},
      {TextJob{false, 3, 1, {{"tarn-first-page", "7"}}}, "-fA -op -b58 -n7", cups::Paper::letter, "auto",
       true},
      {TextJob{false, 3, 1, {{"tarn-lines-per-page", "30"}}}, "-fA -op -b30", cups::Paper::letter, "auto",
       true},
      {TextJob{false, 3, 1, {{"tarn-line-spacing", "1.5"}}}, "-fA -op -b40 -i1.5", cups::Paper::letter,
       "auto", true},
      {TextJob{true, 3, 1, {{"number-up", "2"}, {"tarn-font", "c"}}}, "-fC -ol -m2 -p1 -l0 -p2 -l67 -b43",
       cups::Paper::a4, "auto", true},
      // Unset values stay out: tarn then does as it does on its own.
      {TextJob{
           false, 3, 1, {{"tarn-lines-per-page", "0"}, {"tarn-first-page", "0"}, {"tarn-line-spacing", "0"}}},
       "-fA -op -b60", cups::Paper::letter, "auto", true},
  };
  for (const Row& row : rows) {
    jobmodel::JobChoices choices;
    ASSERT_EQ(readTextJob(row.job, choices), std::nullopt);
    const std::string options = jobmodel::queueOptions(choices);
    SCOPED_TRACE(options);
    cups::JobRequest request;
    request.title = "notes";
    request.copies = "1";
    std::size_t start = 0;
    while (start < options.size()) {
      const std::size_t end = std::min(options.find(' ', start), options.size());
      const std::string option = options.substr(start, end - start);
      const std::size_t equals = option.find('=');
      ASSERT_NE(equals, std::string::npos) << option;
      request.jobOptions.emplace_back(option.substr(0, equals), option.substr(equals + 1));
      start = end + 1;
    }
    cups::FilterJob job;
    ASSERT_EQ(cups::readJobRequest(request, job), std::nullopt);
    std::string arguments;
    for (const std::string& argument : job.tarnArguments)
      arguments += (arguments.empty() ? "" : " ") + argument;
    EXPECT_EQ(arguments, row.arguments);
    EXPECT_EQ(job.paper, row.paper);
    EXPECT_EQ(job.charset, row.charset);
    EXPECT_EQ(job.wrap, row.wrap);
  }
}

// The whole job is checked at the printer, by the job model's table: a
// reverse orientation and too many copies are refused before a byte is sent.
std::optional<std::string> faultOf(const TextJob& job) {
  jobmodel::JobChoices choices;
  return readTextJob(job, choices);
}

TEST(TextJobs, TheWholeJobIsCheckedAtThePrinter) {
  EXPECT_EQ(faultOf(TextJob{false, 5, 1, {}}),
            "Unsupported value \"5\" for orientation-requested: use 3 (portrait) or 4 (landscape)");
  EXPECT_EQ(faultOf(TextJob{false, 6, 1, {}}),
            "Unsupported value \"6\" for orientation-requested: use 3 (portrait) or 4 (landscape)");
  EXPECT_EQ(faultOf(TextJob{false, 3, 10000, {}}), "Unsupported number of copies \"10000\": use 1 to 9999");
  EXPECT_EQ(faultOf(TextJob{true, 4, 9999, {{"tarn-font", "d"}, {"tarn-line-spacing", "862"}}}),
            std::nullopt);
  EXPECT_EQ(
      faultOf(TextJob{false, 3, 1, {{"tarn-font", "d"}, {"tarn-line-spacing", "862.3026316"}}}),
      "Unsupported value \"862.3026316\" for tarn-line-spacing: use a number from 0 up (digits and a point), "
      "the line height times it at most 32767 dots");
}

}  // namespace
}  // namespace tarn::printer
