// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printer's own job attributes (tarn's settings, offered as vendor
// attributes with their -supported and -default values), their checks, and
// the CUPS filter options that tell tarn-cups the same choices. Pure: the
// PAPPL side only reads and writes attributes by these tables.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn::printer {

enum class ValueKind : std::uint8_t {
  keyword,    // one of `keywords`
  boolean,    // true or false
  range,      // a whole number from `low` to `high`
  textValue,  // a decimal number written as text: the line spacing factor
};

struct VendorAttribute {
  std::string_view name;
  ValueKind kind;
  std::array<std::string_view, 4> keywords;  // the keywords, unused ones empty
  int low;
  int high;
  std::string_view defaultValue;
};

// tarn's settings. A range's 0 and the line spacing "0" mean "not set":
// tarn paginates, numbers and spaces the lines as it does on its own.
inline constexpr std::array<VendorAttribute, 8> vendorAttributes = {{
    {"tarn-font", ValueKind::keyword, {"a", "b", "c", "d"}, 0, 0, "a"},
    {"tarn-charset", ValueKind::keyword, {"auto", "utf-8", "cp866"}, 0, 0, "auto"},
    {"tarn-page-numbers", ValueKind::boolean, {}, 0, 0, "false"},
    {"tarn-lines-per-page", ValueKind::range, {}, 0, 200, "0"},
    {"tarn-line-spacing", ValueKind::textValue, {}, 0, 0, "0"},
    {"tarn-first-page", ValueKind::range, {}, 0, 32767, "0"},
    {"tarn-wrap", ValueKind::boolean, {}, 0, 0, "true"},
    {"number-up", ValueKind::range, {}, 1, 2, "1"},
}};

// The longest line spacing text taken: tarn cuts its arguments at 60 bytes,
// and "-i" takes two of them.
inline constexpr std::size_t lineSpacingLength = 58;

// The attribute of that name, or null.
[[nodiscard]] const VendorAttribute* findVendorAttribute(std::string_view name);

// Names and values as IPP gives them (booleans as "true"/"false").
using SettingList = std::vector<std::pair<std::string, std::string>>;

// A text job as the printer takes it: the IPP choices, read.
struct TextJob {
  bool a4 = false;
  // orientation-requested: 3 portrait, 4 landscape, 5 and 6 the reverse
  // ones, which tarn-cups refuses (tarn turns no page upside down).
  int orientation = 3;
  int copies = 1;
  SettingList settings;  // every vendor attribute's value for the job
};

// The reason a value is refused, naming the attribute and what it takes;
// nothing when the value is taken. `font` is the job's tarn-font: the line
// spacing is limited by the line height of the font.
[[nodiscard]] std::optional<std::string> valueFault(const VendorAttribute& attribute, std::string_view value,
                                                    std::string_view font);

// The settings a text job prints with, one for each of tarn's settings in
// the table's order: the job's own value where it gives one, else the
// printer's default (as set on the web page or by Set-Printer-Attributes),
// else tarn's own default. Nothing is checked here: settingsFault checks the
// result, so a bad stored default refuses the job as a bad job value does.
[[nodiscard]] SettingList mergedSettings(const SettingList& jobValues, const SettingList& printerDefaults);

// The first refused value of new printer defaults, as valueFault says, with
// the line spacing limited by the font the printer will then have (the new
// one, else the current default); nothing when all are taken.
[[nodiscard]] std::optional<std::string> defaultsFault(const SettingList& requested, const SettingList& current);

// The first refused setting of the job, as valueFault says; nothing when all
// are taken. A setting missing from the list has its default.
[[nodiscard]] std::optional<std::string> settingsFault(const SettingList& settings);

// The options argument for tarn-cups (CUPS's "name=value" list) that asks for
// the same job. Only checked settings reach it, so no value needs quoting.
[[nodiscard]] std::string filterOptions(const TextJob& job);

}  // namespace tarn::printer
