// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <string_view>

#include "jobmodel/doors.h"
#include "jobmodel/option_values.h"
#include "quoting/quoted_value.h"

namespace tarn::jobmodel {

namespace {

// Option names are compared as libcups compares them, ignoring letter case.
std::optional<std::string_view> findOption(const OptionList& options, std::string_view name) {
  for (const auto& [optionName, value] : options) {
    if (sameLetters(optionName, name)) {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> jobValue(const QueueRequest& request, Setting setting) {
  return findOption(request.jobOptions, ruleOf(setting).queueName);
}

// A PPD option: the job's own choice (checked), else the queue's, else the
// first of the list; the result is the index of the choice.
std::optional<std::string> pickChoice(const QueueRequest& request, Setting setting, std::size_t& picked) {
  picked = 0;
  if (const auto value = jobValue(request, setting)) {
    const auto index = choiceIndex(Door::queue, setting, *value);
    if (!index) {
      return refusal(Door::queue, setting, *value);
    }
    picked = *index;
  } else if (const auto queueValue = findOption(request.queueDefaults, ruleOf(setting).queueName)) {
    picked = choiceIndex(Door::queue, setting, *queueValue).value_or(0);
  }
  return std::nullopt;
}

// One of CUPS's own text options, which the job alone gives (the PPD has no
// default for them): the index of its value, or nothing when not given.
std::optional<std::string> pickJobChoice(const QueueRequest& request, Setting setting,
                                         std::optional<std::size_t>& picked) {
  picked.reset();
  if (const auto value = jobValue(request, setting)) {
    picked = choiceIndex(Door::queue, setting, *value);
    if (!picked) {
      return refusal(Door::queue, setting, *value);
    }
  }
  return std::nullopt;
}

std::optional<std::string> pickBoolean(const QueueRequest& request, Setting setting,
                                       std::optional<bool>& picked) {
  picked.reset();
  if (const auto value = jobValue(request, setting)) {
    picked = booleanValue(Door::queue, *value);
    if (!picked) {
      return refusal(Door::queue, setting, *value);
    }
  }
  return std::nullopt;
}

std::optional<std::string> pickWholeNumber(const QueueRequest& request, Setting setting, int& picked) {
  if (const auto value = jobValue(request, setting)) {
    const SettingRule& rule = ruleOf(setting);
    const auto number = decimalInRange(*value, rule.low, rule.high);
    if (!number) {
      return refusal(Door::queue, setting, *value);
    }
    picked = *number;
  }
  return std::nullopt;
}

// The IPP "media" names of the two papers: the PPD's own names and the PWG
// names that clients send. A size is the whole value; a list with a tray or
// a media type ("A4,Tray1") is not taken, as tarn chooses no tray. Any other
// value is refused like a PageSize the PPD lacks, so that Legal is never
// printed on Letter without a word. The job's media picks the paper unless
// the job also names a PageSize, the PPD's own option, which then stands.
std::optional<std::string> pickMedia(const QueueRequest& request, Paper& paper) {
  const auto value = findOption(request.jobOptions, "media");
  if (!value) {
    return std::nullopt;
  }
  if (const auto named = papers::paperNamed(*value)) {
    if (!findOption(request.jobOptions, "PageSize")) {
      paper = *named;
    }
    return std::nullopt;
  }
  std::string allowed;
  for (const papers::PaperFacts& facts : papers::paperTable) {
    allowed += allowed.empty() ? "" : ", ";
    allowed += facts.ppdName;
  }
  for (std::size_t i = 0; i < papers::paperTable.size(); ++i) {
    allowed += i + 1 == papers::paperTable.size() ? " or " : ", ";
    allowed += papers::paperTable[i].pwgName;
  }
  return "Unsupported value \"" + quoting::quotedForMessage(*value) + "\" for option media: use " + allowed;
}

// "landscape" is a boolean; "orientation-requested" 3 is portrait, 4
// landscape. tarn turns no page upside down, so the reverse orientations
// (5, 6) are refused.
std::optional<std::string> pickOrientation(const QueueRequest& request, Orientation& orientation) {
  std::optional<bool> landscape;
  if (auto fault = pickBoolean(request, Setting::landscape, landscape)) {
    return fault;
  }
  int requested = 3;
  if (auto fault = pickWholeNumber(request, Setting::orientation, requested)) {
    return fault;
  }
  orientation = landscape.value_or(false) || requested == 4 ? Orientation::landscape : Orientation::portrait;
  return std::nullopt;
}

// A content type's character set, by its registered names and aliases.
// ASCII is the lower half of code page 866, so its bytes are taken as they are.
std::optional<std::string> charsetOfContent(std::string_view name, Charset& charset) {
  for (std::string_view utf8 : {"utf-8", "utf8"}) {
    if (sameLetters(name, utf8)) {
      charset = Charset::utf8;
      return std::nullopt;
    }
  }
  for (std::string_view cp866 : {"ibm866", "cp866", "866", "csibm866", "us-ascii", "ascii"}) {
    if (sameLetters(name, cp866)) {
      charset = Charset::cp866;
      return std::nullopt;
    }
  }
  return "Unsupported character set \"" + quoting::quotedForMessage(name) +
         "\" of the document: use UTF-8 or IBM866";
}

// cpi=10, 12 and 17 are the fonts of those pitches: A, C and D (16.67 cpi).
constexpr std::array<char, 3> fontOfPitch = {'A', 'C', 'D'};
// lpi=8 as tarn's line spacing for each font: a line of 38 dots (7.9 lines
// an inch) from the font's line height of 50, 50, 44 or 38 dots. 38 rather
// than 37 keeps a line no closer than 1/8 inch to the next one.
constexpr std::array<std::string_view, 4> eightLinesPerInchSpacing = {"0.76", "0.76", "0.864", "1"};

}  // namespace

std::optional<std::string> readQueueRequest(const QueueRequest& request, JobChoices& choices) {
  choices = JobChoices{};

  // The copies argument counts only with a file: on standard input the filter
  // before this one has made the copies already.
  if (request.fileNamed) {
    const auto copies = decimalInRange(request.copies, 1, copiesLimit);
    if (!copies) {
      return "Unsupported number of copies \"" + quoting::quotedForMessage(request.copies) + "\": use 1 to " +
             std::to_string(copiesLimit);
    }
    choices.copies = *copies;
  }

  std::size_t paper = 0;
  std::size_t font = 0;
  std::size_t charset = 0;
  std::size_t pageNumbers = 0;
  if (auto fault = pickChoice(request, Setting::paper, paper)) {
    return fault;
  }
  choices.paper = static_cast<Paper>(paper);
  if (auto fault = pickMedia(request, choices.paper)) {
    return fault;
  }
  if (auto fault = pickChoice(request, Setting::font, font)) {
    return fault;
  }
  choices.font = static_cast<char>('A' + font);
  // cpi chooses the font of that pitch; the job's own TarnFont wins over it,
  // and it wins over the queue's TarnFont.
  std::optional<std::size_t> pitch;
  if (auto fault = pickJobChoice(request, Setting::pitch, pitch)) {
    return fault;
  }
  if (pitch && !jobValue(request, Setting::font)) {
    choices.font = fontOfPitch[*pitch];
  }
  if (auto fault = pickChoice(request, Setting::charset, charset)) {
    return fault;
  }
  choices.charset = static_cast<Charset>(charset);
  if (auto fault = pickChoice(request, Setting::pageNumbers, pageNumbers)) {
    return fault;
  }
  choices.pageNumbers = pageNumbers == 1;
  if (auto fault = pickOrientation(request, choices.orientation)) {
    return fault;
  }
  if (auto fault = pickWholeNumber(request, Setting::numberUp, choices.numberUp)) {
    return fault;
  }
  if (auto fault = pickWholeNumber(request, Setting::linesPerPage, choices.linesPerPage)) {
    return fault;
  }
  if (auto fault = pickWholeNumber(request, Setting::firstPage, choices.firstPage)) {
    return fault;
  }
  std::optional<std::size_t> columns;
  std::optional<std::size_t> linesPerInch;
  std::optional<bool> wrap;
  if (auto fault = pickJobChoice(request, Setting::columns, columns)) {
    return fault;
  }
  if (auto fault = pickJobChoice(request, Setting::linesPerInch, linesPerInch)) {
    return fault;
  }
  if (auto fault = pickBoolean(request, Setting::wrap, wrap)) {
    return fault;
  }
  choices.wrap = wrap.value_or(true);
  // Two pages side by side when either number-up or columns asks for them.
  if (columns == 1) {
    choices.numberUp = 2;
  }
  if (!request.contentCharset.empty()) {
    if (auto fault = charsetOfContent(request.contentCharset, choices.charset)) {
      return fault;
    }
  }
  // lpi=6 is the printer's own line feed; lpi=8 is tarn's line spacing. An
  // explicit tarn-line-spacing wins over lpi.
  if (linesPerInch == 1) {
    choices.lineSpacing = eightLinesPerInchSpacing[static_cast<std::size_t>(choices.font - 'A')];
  }
  if (const auto value = jobValue(request, Setting::lineSpacing)) {
    if (!lineSpacingMotion(*value, choices.font)) {
      return refusal(Door::queue, Setting::lineSpacing, *value);
    }
    choices.lineSpacing = *value;
  }
  return std::nullopt;
}

std::optional<std::string> readQueueRaster(const QueueRequest& request, JobChoices& choices) {
  std::size_t resolution = 0;
  if (auto fault = pickChoice(request, Setting::resolution, resolution)) {
    return fault;
  }
  std::optional<std::size_t> scaling;
  if (auto fault = pickJobChoice(request, Setting::printScaling, scaling)) {
    return fault;
  }
  choices.resolution = resolution == 1 ? 600 : 300;
  choices.printScaling = static_cast<PrintScaling>(scaling.value_or(0));
  return std::nullopt;
}

}  // namespace tarn::jobmodel
