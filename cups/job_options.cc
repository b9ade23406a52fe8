// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_options.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/letter_case.h"
#include "job/command_line.h"
#include "job/line_spacing.h"

namespace tarn::cups {

namespace {

// Page geometry in dots at 300 per inch: the physical page and the logical
// page offset in landscape, where the long edge is the width.
struct PaperGeometry {
  int longEdge;
  int shortEdge;
  int landscapeOffset;
};
constexpr PaperGeometry letterGeometry{3300, 2550, 60};
constexpr PaperGeometry a4Geometry{3507, 2480, 59};

// Columns of the four font choices A..D are 1/10, 1/10, 1/12 and 1/16.67 inch.
constexpr std::array<int, 4> columnWidth = {30, 30, 25, 18};
// The printer's default text area: a 1/2 inch top margin, then the logical
// page less 1 inch in whole lines of the default VMI, 1/6 inch. The first
// line's baseline stands 3/4 of that VMI below the top margin.
constexpr int topAndBottomMargins = 300;
constexpr int defaultLineHeight = 50;
constexpr int firstBaselineQuarterDots = 3 * defaultLineHeight;
// Page numbers take the header line and the empty line after it.
constexpr int pageNumberLines = 2;
constexpr int tarnLinesPerPageLimit = 200;
// tarn cuts each argument to this many bytes; a longer value would be read cut.
constexpr std::size_t tarnArgumentLimit = 60;
constexpr int copiesLimit = 9999;

// cpi=10, 12 and 17 are the fonts of those pitches: A, C and D (16.67 cpi).
constexpr std::array<std::size_t, 3> fontOfPitch = {0, 2, 3};
// lpi=8 as tarn's line spacing for each font: a line of 38 dots (7.9 lines
// an inch) from the font's line height of 50, 50, 44 or 38 dots. 38 rather
// than 37 keeps a line no closer than 1/8 inch to the next one.
constexpr std::array<std::string_view, 4> eightLinesPerInchSpacing = {"0.76", "0.76", "0.864", "1"};

const PaperGeometry& geometryOf(Paper paper) { return paper == Paper::a4 ? a4Geometry : letterGeometry; }

// Option names are compared as libcups compares them, ignoring letter case.
std::optional<std::string_view> findOption(const OptionList& options, std::string_view name) {
  for (const auto& [optionName, value] : options) {
    if (sameLetters(optionName, name)) {
      return value;
    }
  }
  return std::nullopt;
}

std::string choiceList(const std::vector<std::string_view>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) {
      text += i + 1 == choices.size() ? " or " : ", ";
    }
    text += choices[i];
  }
  return text;
}

std::string badValue(std::string_view name, std::string_view value, std::string_view allowed) {
  std::string message = "Unsupported value \"";
  message += quotedForMessage(value);
  message += "\" for option ";
  message += name;
  message += ": use ";
  message += allowed;
  return message;
}

std::optional<std::size_t> choiceIndex(const std::vector<std::string_view>& choices, std::string_view value) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (sameLetters(value, choices[i])) {
      return i;
    }
  }
  return std::nullopt;
}

// A PPD option: the job's own choice (checked), else the queue's, else the
// first of the list. Choices are matched ignoring letter case, as libcups
// marks them; the result is the index of the choice.
std::optional<std::string> pickChoice(const JobRequest& request, std::string_view name,
                                      const std::vector<std::string_view>& choices, std::size_t& picked) {
  picked = 0;
  if (const auto value = findOption(request.jobOptions, name)) {
    const auto index = choiceIndex(choices, *value);
    if (!index) {
      return badValue(name, *value, choiceList(choices));
    }
    picked = *index;
  } else if (const auto queueValue = findOption(request.queueDefaults, name)) {
    picked = choiceIndex(choices, *queueValue).value_or(0);
  }
  return std::nullopt;
}

// One of CUPS's own text options, which the job alone gives (the PPD has no
// default for them): the index of its value, or nothing when it is not given.
std::optional<std::string> pickJobChoice(const JobRequest& request, std::string_view name,
                                         const std::vector<std::string_view>& choices,
                                         std::optional<std::size_t>& picked) {
  picked.reset();
  if (const auto value = findOption(request.jobOptions, name)) {
    picked = choiceIndex(choices, *value);
    if (!picked) {
      return badValue(name, *value, choiceList(choices));
    }
  }
  return std::nullopt;
}

// A boolean option as libcups writes one: "name" alone is true, and "noname"
// arrives as name=false.
std::optional<std::string> pickBoolean(const JobRequest& request, std::string_view name,
                                       std::optional<bool>& picked) {
  picked.reset();
  const auto value = findOption(request.jobOptions, name);
  if (!value) {
    return std::nullopt;
  }
  if (value->empty()) {
    picked = true;
    return std::nullopt;
  }
  for (std::string_view yes : {"true", "yes", "on"}) {
    if (sameLetters(*value, yes)) {
      picked = true;
    }
  }
  for (std::string_view no : {"false", "no", "off"}) {
    if (sameLetters(*value, no)) {
      picked = false;
    }
  }
  if (!picked) {
    return badValue(name, *value, "true or false");
  }
  return std::nullopt;
}

// A whole number written in decimal digits only, within [low, high].
std::optional<int> decimalInRange(std::string_view text, int low, int high) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    if (value > high) {
      return std::nullopt;
    }
  }
  if (value < low) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<std::string> pickWholeNumber(const JobRequest& request, std::string_view name, int low,
                                           int high, std::optional<int>& picked) {
  picked.reset();
  const auto value = findOption(request.jobOptions, name);
  if (!value) {
    return std::nullopt;
  }
  picked = decimalInRange(*value, low, high);
  if (!picked) {
    return badValue(name, *value,
                    "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return std::nullopt;
}

// The IPP "media" names of the two papers: the PPD's own names and the PWG
// self-describing names that clients send. A size is the whole value; a
// list with a tray or a media type ("A4,Tray1") is not taken, as tarn chooses
// no tray. Any other value is refused like a PageSize the PPD lacks, so that
// Legal is never printed on Letter without a word.
constexpr std::array<std::string_view, 4> mediaNames = {"Letter", "A4", "na_letter_8.5x11in",
                                                        "iso_a4_210x297mm"};
constexpr std::array<std::size_t, 4> mediaPaper = {0, 1, 0, 1};  // the PageSize choice of each name

// The job's media, when it names one, picks the paper unless the job also
// names a PageSize, the PPD's own option, which then stands.
std::optional<std::string> pickMedia(const JobRequest& request, std::size_t& paper) {
  const auto value = findOption(request.jobOptions, "media");
  if (!value) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < mediaNames.size(); ++i) {
    if (sameLetters(*value, mediaNames[i])) {
      if (!findOption(request.jobOptions, "PageSize")) {
        paper = mediaPaper[i];
      }
      return std::nullopt;
    }
  }
  return badValue("media", *value, choiceList({mediaNames.begin(), mediaNames.end()}));
}

// "landscape" is a boolean; "orientation-requested" 3 is portrait, 4 landscape.
// tarn turns no page upside down, so the reverse orientations (5, 6) are refused.
std::optional<std::string> pickLandscape(const JobRequest& request, bool& landscape) {
  std::optional<bool> landscapeOption;
  if (auto fault = pickBoolean(request, "landscape", landscapeOption)) {
    return fault;
  }
  landscape = landscapeOption.value_or(false);
  if (const auto value = findOption(request.jobOptions, "orientation-requested")) {
    const auto orientation = decimalInRange(*value, 3, 4);
    if (!orientation) {
      return badValue("orientation-requested", *value, "3 (portrait) or 4 (landscape)");
    }
    landscape = landscape || *orientation == 4;
  }
  return std::nullopt;
}

// A content type's character set, by its registered names and aliases. ASCII
// is the lower half of code page 866, so its bytes are taken as they are.
std::optional<std::string> charsetOfContent(std::string_view name, std::string& charset) {
  for (std::string_view utf8 : {"utf-8", "utf8"}) {
    if (sameLetters(name, utf8)) {
      charset = "UTF-8";
      return std::nullopt;
    }
  }
  for (std::string_view cp866 : {"ibm866", "cp866", "866", "csibm866", "us-ascii", "ascii"}) {
    if (sameLetters(name, cp866)) {
      charset = "CP866";
      return std::nullopt;
    }
  }
  return "Unsupported character set \"" + quotedForMessage(name) + "\" of the document: use UTF-8 or IBM866";
}

}  // namespace

int halfSheetColumns(Paper paper, char fontLetter) {
  const PaperGeometry& geometry = geometryOf(paper);
  const int logicalWidth = geometry.longEdge - 2 * geometry.landscapeOffset;
  return logicalWidth / (2 * columnWidth[static_cast<std::size_t>(fontLetter - 'A')]);
}

int printerPageLines(Paper paper, Orientation orientation, int lineMotionDots) {
  const PaperGeometry& geometry = geometryOf(paper);
  const int pageLength = orientation == Orientation::portrait ? geometry.longEdge : geometry.shortEdge;
  const int textArea = (pageLength - topAndBottomMargins) / defaultLineHeight * defaultLineHeight;
  const int motion = lineMotionDots > 0 ? lineMotionDots : defaultLineHeight;
  // In quarter dots, since the first baseline lies 37.5 dots down.
  const int room = 4 * textArea - firstBaselineQuarterDots;
  return room < 0 ? 1 : room / (4 * motion) + 1;
}

std::vector<std::string> tarnEnvironment(const FilterJob& job) {
  return {"TARN_PRINTER=-",
          "TARN_ESCAPES=drop",
          "TARN_CHARSET=" + job.charset,
          "TARN_LINE_ENDS=any",
          job.wrap ? "TARN_WRAP=on" : "TARN_WRAP=off",
          job.paper == Paper::a4 ? "TARN_PAPER=a4" : "TARN_PAPER=letter",
          "NO_COLOR=1"};
}

std::optional<std::string> readJobRequest(const JobRequest& request, FilterJob& job) {
  job = FilterJob{};
  job.jobName = pjlJobName(request.title);

  // The copies argument counts only with a file: on standard input the filter
  // before this one has made the copies already.
  if (request.fileNamed) {
    const auto copies = decimalInRange(request.copies, 1, copiesLimit);
    if (!copies) {
      return "Unsupported number of copies \"" + quotedForMessage(request.copies) + "\": use 1 to " +
             std::to_string(copiesLimit);
    }
    job.copies = *copies;
  }

  std::size_t paper = 0;
  std::size_t font = 0;
  std::size_t charset = 0;
  std::size_t pageNumbers = 0;
  if (auto fault = pickChoice(request, "PageSize", {"Letter", "A4"}, paper)) {
    return fault;
  }
  if (auto fault = pickMedia(request, paper)) {
    return fault;
  }
  if (auto fault = pickChoice(request, "TarnFont", {"A", "B", "C", "D"}, font)) {
    return fault;
  }
  // cpi chooses the font of that pitch; the job's own TarnFont wins over it,
  // and it wins over the queue's TarnFont.
  std::optional<std::size_t> pitch;
  if (auto fault = pickJobChoice(request, "cpi", {"10", "12", "17"}, pitch)) {
    return fault;
  }
  if (pitch && !findOption(request.jobOptions, "TarnFont")) {
    font = fontOfPitch[*pitch];
  }
  if (auto fault = pickChoice(request, "TarnCharset", {"Auto", "UTF-8", "CP866"}, charset)) {
    return fault;
  }
  if (auto fault = pickChoice(request, "TarnPageNumbers", {"False", "True"}, pageNumbers)) {
    return fault;
  }
  bool landscape = false;
  if (auto fault = pickLandscape(request, landscape)) {
    return fault;
  }
  std::optional<int> numberUp;
  std::optional<int> linesPerPage;
  std::optional<int> firstPage;
  if (auto fault = pickWholeNumber(request, "number-up", 1, 2, numberUp)) {
    return fault;
  }
  if (auto fault = pickWholeNumber(request, "tarn-lines-per-page", 1, tarnLinesPerPageLimit, linesPerPage)) {
    return fault;
  }
  if (auto fault = pickWholeNumber(request, "tarn-first-page", 1, 32767, firstPage)) {
    return fault;
  }
  std::optional<std::size_t> columns;
  std::optional<std::size_t> linesPerInch;
  std::optional<bool> wrap;
  if (auto fault = pickJobChoice(request, "columns", {"1", "2"}, columns)) {
    return fault;
  }
  if (auto fault = pickJobChoice(request, "lpi", {"6", "8"}, linesPerInch)) {
    return fault;
  }
  if (auto fault = pickBoolean(request, "wrap", wrap)) {
    return fault;
  }
  job.wrap = wrap.value_or(true);

  job.paper = paper == 1 ? Paper::a4 : Paper::letter;
  const char fontLetter = static_cast<char>('A' + font);
  constexpr std::array<std::string_view, 3> charsetValues = {"auto", "UTF-8", "CP866"};
  job.charset = charsetValues[charset];
  if (!request.contentCharset.empty()) {
    if (auto fault = charsetOfContent(request.contentCharset, job.charset)) {
      return fault;
    }
  }

  // lpi=6 is the printer's own line feed; lpi=8 is tarn's line spacing. An
  // explicit tarn-line-spacing wins over lpi.
  std::string lineSpacing;
  if (linesPerInch == 1) {
    lineSpacing = eightLinesPerInchSpacing[font];
  }
  if (const auto value = findOption(request.jobOptions, "tarn-line-spacing")) {
    // tarn's own reading of the value, and its limit of a 32767-dot move with this font.
    const std::optional<DecimalValue> spacing = parseRealText(*value);
    const bool fits = value->size() + 2 <= tarnArgumentLimit && spacing && !isBelowZero(*spacing) &&
                      roundedProduct(*spacing, lineHeight[font]).has_value();
    if (!fits) {
      return badValue("tarn-line-spacing", *value,
                      "a number from 0 up, the line height times it at most 32767 dots");
    }
    lineSpacing = *value;
  }
  // What each line moves the cursor down: tarn's line motion, or with none
  // (no spacing, or one that rounds to no dots) the printer's line feed.
  int lineMotion = 0;
  if (!lineSpacing.empty()) {
    lineMotion = roundedProduct(*parseRealText(lineSpacing), lineHeight[font]).value_or(0);
  }

  // Two pages side by side when either number-up or columns asks for them.
  const bool twoUp = numberUp.value_or(1) == 2 || columns == 1;
  const bool numbered = pageNumbers == 1 || firstPage.has_value();
  const Orientation orientation = (landscape || twoUp) ? Orientation::landscape : Orientation::portrait;
  std::vector<std::string>& arguments = job.tarnArguments;
  arguments.push_back(std::string("-f") + fontLetter);
  arguments.push_back(orientation == Orientation::landscape ? "-ol" : "-op");
  if (twoUp) {
    arguments.insert(arguments.end(), {"-m2", "-p1", "-l0", "-p2",
                                       "-l" + std::to_string(halfSheetColumns(job.paper, fontLetter))});
  }
  // tarn paginates at the printer's page, so that each page is one sheet (or
  // one half of it) and is counted as one: the printer never ejects on its
  // own at a line feed, and tarn's form feed after a full page is the only
  // eject. A page too short for the page numbers' two lines still gets one
  // line of text; more than tarn's 200 lines are pages of 200.
  int pageLines = linesPerPage.value_or(0);
  if (!linesPerPage) {
    pageLines = printerPageLines(job.paper, orientation, lineMotion) - (numbered ? pageNumberLines : 0);
    pageLines = std::clamp(pageLines, 1, tarnLinesPerPageLimit);
  }
  arguments.push_back("-b" + std::to_string(pageLines));
  if (!lineSpacing.empty()) {
    arguments.push_back("-i" + lineSpacing);
  }
  if (numbered) {
    arguments.push_back("-n" + std::to_string(firstPage.value_or(1)));
  }
  return std::nullopt;
}

}  // namespace tarn::cups
