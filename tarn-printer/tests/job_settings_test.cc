// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  const SettingList merged = mergedSettings({{"tarn-font", "b"}, {"number-up", "2"}},
                                            {{"tarn-font", "c"}, {"tarn-wrap", "false"}, {"tarn-charset", "cp866"}});
  const SettingList expected = {{"tarn-font", "b"},         {"tarn-charset", "cp866"},   {"tarn-page-numbers", "false"},
                                {"tarn-lines-per-page", "0"}, {"tarn-line-spacing", "0"}, {"tarn-first-page", "0"},
                                {"tarn-wrap", "false"},     {"number-up", "2"}};
  EXPECT_EQ(merged, expected);
  // A bad stored default is caught as a bad job value is, unless the job gives its own.
  EXPECT_EQ(settingsFault(mergedSettings({}, {{"tarn-font", "z"}})),
            "Unsupported value \"z\" for tarn-font: use a, b, c or d");
  EXPECT_FALSE(settingsFault(mergedSettings({{"tarn-font", "d"}}, {{"tarn-font", "z"}})).has_value());
  // The line spacing limit follows the font the job prints with, wherever it came from.
  EXPECT_FALSE(settingsFault(mergedSettings({{"tarn-line-spacing", "800"}}, {{"tarn-font", "d"}})).has_value());
  EXPECT_TRUE(settingsFault(mergedSettings({}, {{"tarn-line-spacing", "800"}})).has_value());
}

TEST(JobSettings, NewDefaultsAreCheckedAgainstTheFontThePrinterWillHave) {
  EXPECT_EQ(defaultsFault({{"tarn-font", "z"}}, {}), "Unsupported value \"z\" for tarn-font: use a, b, c or d");
  EXPECT_EQ(defaultsFault({{"number-up", "7"}}, {}), "Unsupported value \"7\" for number-up: use 1 to 2");
  EXPECT_TRUE(defaultsFault({{"tarn-lines-per-page", "9999"}}, {}).has_value());
  // 800 times the line height is too far for font a (50 dots), not for d (38).
  EXPECT_TRUE(defaultsFault({{"tarn-line-spacing", "800"}}, {{"tarn-font", "a"}}).has_value());
  EXPECT_FALSE(defaultsFault({{"tarn-line-spacing", "800"}}, {{"tarn-font", "d"}}).has_value());
  EXPECT_FALSE(defaultsFault({{"tarn-line-spacing", "800"}, {"tarn-font", "d"}}, {{"tarn-font", "a"}}).has_value());
  EXPECT_TRUE(defaultsFault({{"tarn-line-spacing", "800"}, {"tarn-font", "a"}}, {{"tarn-font", "d"}}).has_value());
  // Only the new values are checked: a bad stored one is the jobs' to find.
  EXPECT_FALSE(defaultsFault({{"tarn-wrap", "false"}}, {{"tarn-font", "z"}}).has_value());
}

TEST(FilterOptions, SaysEverySettingAsTarnCupsNamesIt) {
  struct Row {
    TextJob job;
    const char* options;
  };
  const Row rows[] = {
      {TextJob{},
       "PageSize=Letter orientation-requested=3 TarnFont=A TarnCharset=Auto TarnPageNumbers=False "
       "number-up=1 "
       "wrap=true"},
      {TextJob{true,
               4,
               2,
               {{"tarn-font", "c"},
                {"tarn-charset", "cp866"},
                {"tarn-page-numbers", "true"},
                {"number-up", "2"},
                {"tarn-wrap", "false"},
                {"tarn-lines-per-page", "60"},
                {"tarn-first-page", "3"},
                {"tarn-line-spacing", "1.5"}}},
       "PageSize=A4 orientation-requested=4 TarnFont=C TarnCharset=CP866 TarnPageNumbers=True number-up=2 "
       "wrap=false tarn-lines-per-page=60 tarn-first-page=3 tarn-line-spacing=1.5"},
      // Unset values stay out: tarn then does as it does on its own.
      {TextJob{
           false, 3, 1, {{"tarn-lines-per-page", "0"}, {"tarn-first-page", "0"}, {"tarn-line-spacing", "0"}}},
       "PageSize=Letter orientation-requested=3 TarnFont=A TarnCharset=Auto TarnPageNumbers=False "
       "number-up=1 "
       "wrap=true"},
      // A reverse orientation goes as it is: tarn-cups refuses it with its message.
      {TextJob{false, 5, 1, {{"tarn-charset", "utf-8"}, {"tarn-font", "d"}}},
       "PageSize=Letter orientation-requested=5 TarnFont=D TarnCharset=UTF-8 TarnPageNumbers=False "
       "number-up=1 "
       "wrap=true"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    EXPECT_EQ(filterOptions(row.job), row.options);
  }
}

}  // namespace
}  // namespace tarn::printer
