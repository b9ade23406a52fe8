// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "jobmodel/job_choices.h"
#include "jobmodel/option_values.h"

namespace tarn::jobmodel {

namespace {

// Page numbers take the header line and the empty line after it.
constexpr int pageNumberLines = 2;
constexpr int tarnLinesPerPageLimit = 200;

}  // namespace

int halfSheetColumns(Paper paper, char fontLetter) {
  return papers::logicalWidth(paper, true) / (2 * papers::fontOf(fontLetter).advance);
}

int printerPageLines(Paper paper, Orientation orientation, int lineMotionDots) {
  const int pageLength = papers::physicalLength(paper, orientation == Orientation::landscape);
  // The printer's default text area: a 1/2 inch top margin, then the logical
  // page less 1 inch in whole lines of the default VMI, 1/6 inch. The first
  // line's baseline stands 3/4 of that VMI below the top margin.
  constexpr int lineFeed = papers::defaultLineFeedDots;
  const int textArea = (pageLength - papers::defaultMarginsDots) / lineFeed * lineFeed;
  const int motion = lineMotionDots > 0 ? lineMotionDots : lineFeed;
  // In quarter dots, since the first baseline lies 37.5 dots down.
  const int room = 4 * textArea - 3 * lineFeed;
  return room < 0 ? 1 : room / (4 * motion) + 1;
}

int lineMotionDots(const JobChoices& choices) {
  if (choices.lineSpacing.empty()) {
    return 0;
  }
  return lineSpacingMotion(choices.lineSpacing, choices.font).value_or(0);
}

TarnCommand tarnCommand(const JobChoices& choices) {
  TarnCommand command;
  const bool twoUp = choices.numberUp == 2;
  const bool numbered = choices.pageNumbers || choices.firstPage > 0;
  // Two pages side by side stand on a landscape sheet.
  const Orientation orientation = twoUp ? Orientation::landscape : choices.orientation;
  std::vector<std::string>& arguments = command.arguments;
  arguments.push_back(std::string("-f") + choices.font);
  arguments.push_back(orientation == Orientation::landscape ? "-ol" : "-op");
  if (twoUp) {
    arguments.insert(arguments.end(), {"-m2", "-p1", "-l0", "-p2",
                                       "-l" + std::to_string(halfSheetColumns(choices.paper, choices.font))});
  }
  // tarn's form feed after a full page is the only eject. A page too short
  // for the page numbers' two lines still gets one line of text; more than
  // tarn's 200 lines are pages of 200.
  int pageLines = choices.linesPerPage;
  if (pageLines == 0) {
    pageLines = printerPageLines(choices.paper, orientation, lineMotionDots(choices)) -
                (numbered ? pageNumberLines : 0);
    pageLines = std::clamp(pageLines, 1, tarnLinesPerPageLimit);
  }
  arguments.push_back("-b" + std::to_string(pageLines));
  if (!choices.lineSpacing.empty()) {
    arguments.push_back("-i" + choices.lineSpacing);
  }
  if (numbered) {
    arguments.push_back("-n" + std::to_string(choices.firstPage > 0 ? choices.firstPage : 1));
  }

  constexpr std::array<const char*, 3> charsetNames = {"auto", "UTF-8", "CP866"};
  command.environment = {
      "TARN_PRINTER=-",
      "TARN_ESCAPES=drop",
      std::string("TARN_CHARSET=") + charsetNames[static_cast<std::size_t>(choices.charset)],
      "TARN_LINE_ENDS=any",
      choices.wrap ? "TARN_WRAP=on" : "TARN_WRAP=off",
      choices.paper == Paper::a4 ? "TARN_PAPER=a4" : "TARN_PAPER=letter",
      "NO_COLOR=1"};
  return command;
}

}  // namespace tarn::jobmodel
