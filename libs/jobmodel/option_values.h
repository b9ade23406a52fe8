// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one table of a job's settings: each setting's name as a queue's option
// and as a printer attribute, the values it takes in each, and the words
// that refuse any other value. Both doors check values here, so a value is
// taken or refused alike by a queue and by the driverless printer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::jobmodel {

enum class ValueKind : std::uint8_t {
  keyword,    // one of the choices
  boolean,    // true or false
  range,      // a whole number from `low` to `high`
  textValue,  // a decimal number written as text: the line spacing factor
};

// The door a value came in by: a queue's option or PPD choice (names and
// choices are matched ignoring letter case, as libcups matches them), or a
// client's IPP attribute (keywords exactly, lower case).
enum class Door : std::uint8_t { queue, printer };

// The most choices a setting has (print-scaling's five keywords).
inline constexpr std::size_t choiceLimit = 5;
using Choices = std::array<std::string_view, choiceLimit>;

struct SettingRule {
  std::string_view queueName;    // the CUPS option or PPD option; empty: none
  std::string_view printerName;  // the IPP attribute; empty: none
  ValueKind queueKind;
  ValueKind printerKind;
  Choices queueChoices;    // the PPD's choices, unused ones empty
  Choices printerChoices;  // the IPP keywords
  int low;
  int high;
  // The attribute's default; a range's 0 and the spacing "0" there mean
  // "not set": the attribute always has a value, where an option is left out.
  std::string_view printerDefault;
};

enum class Setting : std::uint8_t {
  font,
  charset,
  pageNumbers,
  linesPerPage,
  lineSpacing,
  firstPage,
  wrap,
  numberUp,
  paper,
  orientation,
  landscape,
  pitch,
  linesPerInch,
  columns,
  resolution,
  printScaling,
};

inline constexpr std::array<SettingRule, 16> settingRules = {{
    {"TarnFont",
     "tarn-font",
     ValueKind::keyword,
     ValueKind::keyword,
     {"A", "B", "C", "D"},
     {"a", "b", "c", "d"},
     0,
     0,
     "a"},
    {"TarnCharset",
     "tarn-charset",
     ValueKind::keyword,
     ValueKind::keyword,
     {"Auto", "UTF-8", "CP866"},
     {"auto", "utf-8", "cp866"},
     0,
     0,
     "auto"},
    {"TarnPageNumbers",
     "tarn-page-numbers",
     ValueKind::keyword,
     ValueKind::boolean,
     {"False", "True"},
     {},
     0,
     0,
     "false"},
    {"tarn-lines-per-page", "tarn-lines-per-page", ValueKind::range, ValueKind::range, {}, {}, 1, 200, "0"},
    {"tarn-line-spacing", "tarn-line-spacing", ValueKind::textValue, ValueKind::textValue, {}, {}, 0, 0, "0"},
    {"tarn-first-page", "tarn-first-page", ValueKind::range, ValueKind::range, {}, {}, 1, 32767, "0"},
    {"wrap", "tarn-wrap", ValueKind::boolean, ValueKind::boolean, {}, {}, 0, 0, "true"},
    {"number-up", "number-up", ValueKind::range, ValueKind::range, {}, {}, 1, 2, "1"},
    {"PageSize", "", ValueKind::keyword, ValueKind::keyword, {"Letter", "A4"}, {}, 0, 0, ""},
    {"orientation-requested", "orientation-requested", ValueKind::range, ValueKind::range, {}, {}, 3, 4, "3"},
    {"landscape", "", ValueKind::boolean, ValueKind::boolean, {}, {}, 0, 0, ""},
    {"cpi", "", ValueKind::keyword, ValueKind::keyword, {"10", "12", "17"}, {}, 0, 0, ""},
    {"lpi", "", ValueKind::keyword, ValueKind::keyword, {"6", "8"}, {}, 0, 0, ""},
    {"columns", "", ValueKind::keyword, ValueKind::keyword, {"1", "2"}, {}, 0, 0, ""},
    // A square resolution as IPP writes one (printer-resolution 300x300dpi
    // reads "300dpi"), and the PPD's choices by the same names.
    {"Resolution",
     "printer-resolution",
     ValueKind::keyword,
     ValueKind::keyword,
     {"300dpi", "600dpi"},
     {"300dpi", "600dpi"},
     0,
     0,
     "300dpi"},
    {"print-scaling",
     "print-scaling",
     ValueKind::keyword,
     ValueKind::keyword,
     {"auto", "auto-fit", "fill", "fit", "none"},
     {"auto", "auto-fit", "fill", "fit", "none"},
     0,
     0,
     "auto"},
}};

[[nodiscard]] constexpr const SettingRule& ruleOf(Setting setting) {
  return settingRules[static_cast<std::size_t>(setting)];
}

// The PPD's own options, whose defaults a queue's administrator sets.
inline constexpr std::array<Setting, 5> ppdSettings = {Setting::paper, Setting::font, Setting::charset,
                                                       Setting::pageNumbers, Setting::resolution};

// The raster choices, which a raster job reads at either door.
inline constexpr std::array<Setting, 2> rasterSettings = {Setting::resolution, Setting::printScaling};

// The printer's own attributes, as the printer application offers them:
// name, kind, keywords and the range of values with "not set" (0) for the
// numbers that an option leaves out.
struct VendorAttribute {
  std::string_view name;
  ValueKind kind;
  std::array<std::string_view, 4> keywords;
  int low;
  int high;
  std::string_view defaultValue;
};

inline constexpr std::array<Setting, 8> vendorSettings = {
    Setting::font,        Setting::charset,   Setting::pageNumbers, Setting::linesPerPage,
    Setting::lineSpacing, Setting::firstPage, Setting::wrap,        Setting::numberUp};

[[nodiscard]] constexpr VendorAttribute vendorAttributeOf(Setting setting) {
  const SettingRule& rule = ruleOf(setting);
  // The page numbers' first page and the page length have 0 for "not set".
  const bool zeroUnset = setting == Setting::linesPerPage || setting == Setting::firstPage;
  // The vendor attributes have at most four keywords each.
  std::array<std::string_view, 4> keywords{};
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    keywords[i] = rule.printerChoices[i];
  }
  return {rule.printerName,         rule.printerKind, keywords,
          zeroUnset ? 0 : rule.low, rule.high,        rule.printerDefault};
}

static_assert([] {
  for (const Setting setting : vendorSettings) {
    if (!ruleOf(setting).printerChoices[4].empty()) {
      return false;
    }
  }
  return true;
}());

inline constexpr std::array<VendorAttribute, 8> vendorAttributes = [] {
  std::array<VendorAttribute, 8> attributes{};
  for (std::size_t i = 0; i < vendorSettings.size(); ++i) {
    attributes[i] = vendorAttributeOf(vendorSettings[i]);
  }
  return attributes;
}();

// The largest number of copies in one printer job.
inline constexpr int copiesLimit = 9999;
// The longest line spacing text taken: tarn cuts its arguments at 60 bytes,
// and "-i" takes two of them.
inline constexpr std::size_t lineSpacingLength = 58;

// The message that refuses `value` for the setting at that door: the value
// quoted, the name as that door spells it, and what it takes.
[[nodiscard]] std::string refusal(Door door, Setting setting, std::string_view value);

// The index of `value` among the setting's choices at that door, or nothing.
[[nodiscard]] std::optional<std::size_t> choiceIndex(Door door, Setting setting, std::string_view value);

// A boolean: "true" or "false" at the printer; at the queue as libcups
// writes one, also yes/no/on/off in any letter case and "" (the option's
// name alone) for true.
[[nodiscard]] std::optional<bool> booleanValue(Door door, std::string_view value);

// A whole number written in decimal digits only, within [low, high].
[[nodiscard]] std::optional<int> decimalInRange(std::string_view text, int low, int high);

// Whether two names are the same but for the case of ASCII letters, as
// libcups and the PPD compare option names and choices.
[[nodiscard]] bool sameLetters(std::string_view a, std::string_view b);

// The dots a line moves with this line spacing factor and font A..D: the
// font's line height times the factor, rounded to the nearest dot with
// halves up. The factor is decimal digits with at most one point among them
// (at least one digit, at most lineSpacingLength characters), read exactly
// as written; nothing for any other text or a move beyond the printer's
// 32767 dots. Signs and exponents, which tarn's own -i also reads, are
// offered at neither door, so both take the same values.
[[nodiscard]] std::optional<int> lineSpacingMotion(std::string_view factor, char fontLetter);

// The reason a value of a printer attribute is refused (as refusal says),
// nothing when it is taken. `fontLetter` is the job's font A..D: the line
// spacing is limited by its line height. The attributes' "not set" values
// are taken.
[[nodiscard]] std::optional<std::string> printerValueFault(Setting setting, std::string_view value,
                                                           char fontLetter);

}  // namespace tarn::jobmodel
