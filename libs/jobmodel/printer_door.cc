// SPDX-License-Identifier: GPL-3.0-or-later
#include <string_view>

#include "jobmodel/doors.h"
#include "jobmodel/option_values.h"
#include "quoting/quoted_value.h"

namespace tarn::jobmodel {

namespace {

std::string_view settingValue(const OptionList& settings, Setting setting) {
  const std::string_view name = ruleOf(setting).printerName;
  for (const auto& [settingName, value] : settings) {
    if (settingName == name) {
      return value;
    }
  }
  return ruleOf(setting).printerDefault;
}

}  // namespace

std::optional<std::string> readPrinterRequest(const PrinterRequest& request, JobChoices& choices) {
  choices = JobChoices{};
  // The font first: the line spacing's limit is its line height.
  const auto font = choiceIndex(Door::printer, Setting::font, settingValue(request.settings, Setting::font));
  const char fontLetter = static_cast<char>('A' + font.value_or(0));
  for (const Setting setting : vendorSettings) {
    if (auto fault = printerValueFault(setting, settingValue(request.settings, setting), fontLetter)) {
      return fault;
    }
  }
  // The attributes are checked: each reads as the table says.
  choices.font = fontLetter;
  choices.charset = static_cast<Charset>(
      *choiceIndex(Door::printer, Setting::charset, settingValue(request.settings, Setting::charset)));
  choices.pageNumbers = settingValue(request.settings, Setting::pageNumbers) == "true";
  choices.wrap = settingValue(request.settings, Setting::wrap) != "false";
  choices.numberUp = *decimalInRange(settingValue(request.settings, Setting::numberUp), 1, 2);
  choices.linesPerPage = *decimalInRange(settingValue(request.settings, Setting::linesPerPage), 0, 200);
  choices.firstPage = *decimalInRange(settingValue(request.settings, Setting::firstPage), 0, 32767);
  // The spacing "0", the attribute's default, is no spacing of its own: the
  // printer's line feed, as when a queue's job names none.
  const std::string_view spacing = settingValue(request.settings, Setting::lineSpacing);
  if (spacing != "0") {
    choices.lineSpacing = spacing;
  }

  // A paper the table does not know (PAPPL offers only the two) is Letter,
  // the printer's ready paper.
  choices.paper = papers::paperNamed(request.media).value_or(Paper::letter);
  // "none" and any other value let the printer choose: tarn's own portrait.
  // tarn turns no page upside down: the reverse orientations are refused.
  if (request.orientation == 5 || request.orientation == 6) {
    return refusal(Door::printer, Setting::orientation, std::to_string(request.orientation));
  }
  choices.orientation = request.orientation == 4 ? Orientation::landscape : Orientation::portrait;
  if (request.copies > copiesLimit) {
    return "Unsupported number of copies \"" + std::to_string(request.copies) + "\": use 1 to " +
           std::to_string(copiesLimit);
  }
  choices.copies = request.copies < 1 ? 1 : request.copies;
  return std::nullopt;
}

std::optional<std::string> readPrinterRaster(const PrinterRequest& request, JobChoices& choices) {
  for (const auto& [setting, value] :
       {std::pair{Setting::resolution, std::string_view(request.resolution)},
        std::pair{Setting::printScaling, std::string_view(request.printScaling)}}) {
    if (auto fault = printerValueFault(setting, value, choices.font)) {
      return fault;
    }
  }
  choices.resolution = *choiceIndex(Door::printer, Setting::resolution, request.resolution) == 1 ? 600 : 300;
  choices.printScaling =
      static_cast<PrintScaling>(*choiceIndex(Door::printer, Setting::printScaling, request.printScaling));
  return std::nullopt;
}

std::string queueOptions(const JobChoices& choices) {
  const auto choice = [](Setting setting, std::size_t index) {
    return std::string(ruleOf(setting).queueName) + "=" + std::string(ruleOf(setting).queueChoices[index]);
  };
  std::string options = choice(Setting::paper, static_cast<std::size_t>(choices.paper));
  options +=
      choices.orientation == Orientation::landscape ? " orientation-requested=4" : " orientation-requested=3";
  options += " " + choice(Setting::font, static_cast<std::size_t>(choices.font - 'A'));
  options += " " + choice(Setting::charset, static_cast<std::size_t>(choices.charset));
  options += " " + choice(Setting::pageNumbers, choices.pageNumbers ? 1 : 0);
  options += " number-up=" + std::to_string(choices.numberUp);
  options += choices.wrap ? " wrap=true" : " wrap=false";
  // The unset values are left out: the queue then does what tarn does on its own.
  if (choices.linesPerPage > 0) {
    options += " tarn-lines-per-page=" + std::to_string(choices.linesPerPage);
  }
  if (choices.firstPage > 0) {
    options += " tarn-first-page=" + std::to_string(choices.firstPage);
  }
  if (!choices.lineSpacing.empty()) {
    options += " tarn-line-spacing=" + choices.lineSpacing;
  }
  // The raster choices where they are not the defaults.
  if (choices.resolution != 300) {
    options += " " + choice(Setting::resolution, 1);
  }
  if (choices.printScaling != PrintScaling::automatic) {
    options += " " + choice(Setting::printScaling, static_cast<std::size_t>(choices.printScaling));
  }
  return options;
}

}  // namespace tarn::jobmodel
