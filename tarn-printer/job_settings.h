// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printer's own job attributes (tarn's settings, offered as vendor
// attributes with their -supported and -default values) and their checks,
// as the job model reads them. Pure: the
// PAPPL side only reads and writes attributes by these tables, which are
// the job model's (libs/jobmodel).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobmodel/doors.h"
#include "jobmodel/option_values.h"

namespace tarn::printer {

// The attributes, their kinds, values and defaults are the job model's own
// table: the queue's options are checked by the same one.
using jobmodel::lineSpacingLength;
using jobmodel::ValueKind;
using jobmodel::VendorAttribute;
using jobmodel::vendorAttributes;

// The attribute of that name, or null.
[[nodiscard]] const VendorAttribute* findVendorAttribute(std::string_view name);

// Names and values as IPP gives them (booleans as "true"/"false").
using SettingList = std::vector<std::pair<std::string, std::string>>;

// A text job as the printer takes it: the IPP choices, read.
struct TextJob {
  bool a4 = false;
  // orientation-requested: 3 portrait, 4 landscape, 5 and 6 the reverse
  // ones, which the job model refuses (tarn turns no page upside down).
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
[[nodiscard]] std::optional<std::string> defaultsFault(const SettingList& requested,
                                                       const SettingList& current);

// The first refused setting of the job, as valueFault says; nothing when all
// are taken. A setting missing from the list has its default.
[[nodiscard]] std::optional<std::string> settingsFault(const SettingList& settings);

// The job as the job model's printer door reads it.
[[nodiscard]] jobmodel::PrinterRequest printerRequest(const TextJob& job);

// Reads the whole job (its settings, orientation and copies) into the job
// model's record. Returns the refusal of the first value outside the table;
// nothing when the job is taken.
[[nodiscard]] std::optional<std::string> readTextJob(const TextJob& job, jobmodel::JobChoices& choices);

}  // namespace tarn::printer
