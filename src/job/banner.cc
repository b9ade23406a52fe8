// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/banner.h"

#include <array>
#include <string_view>

#include "runtime/console.h"

namespace tarn {

namespace {

// Box-drawing characters, written as UTF-8.
constexpr std::string_view cornerTopLeft = "\u250C";
constexpr std::string_view cornerTopRight = "\u2510";
constexpr std::string_view cornerBottomLeft = "\u2514";
constexpr std::string_view cornerBottomRight = "\u2518";
constexpr std::string_view horizontal = "\u2500";
constexpr std::string_view vertical = "\u2502";

// Counted in columns between the two side borders; with the leading space and both borders, a
// banner row is 1 + 1 + 56 + 1 = 59 columns.
constexpr std::size_t boxInnerWidth = 56;

// Repeated in the second line of bannerText, starting at offset 19. Change both together, and
// adjust the padding there if the length changes.
constexpr std::string_view versionText = "Version 1.7";

// The four framed lines, each exactly as wide as the inside of the box.
constexpr std::array<std::string_view, 4> bannerText = {
    "              Print files to LaserJet                   ",
    "                   Version 1.7                          ",
    " Russian text in code page 866 on PCL laser printers,   ",
    " with soft fonts of its own; no printer driver needed.  ",
};
// tarn --version says what the banner says.
static_assert(bannerText[1].substr(19, versionText.size()) == versionText);
// Checked at compile time. size() counts bytes, which equals columns only while the text is ASCII:
// a character such as U+2500 takes three bytes in UTF-8 and would upset the count.
static_assert([] {
  for (std::string_view line : bannerText) {
    if (line.size() != boxInnerWidth) {
      return false;
    }
  }
  return true;
}());

// The leading space matches the one showBanner puts before each text row, so the corners line up
// with the side borders.
void writeRule(std::string_view left, std::string_view right) {
  writeConsole(" ");
  writeConsole(left);
  for (std::size_t column = 0; column < boxInnerWidth; ++column) {
    writeConsole(horizontal);
  }
  writeConsoleLine(right);
}

// Adding or removing a line means changing the 17 too: with too few strings the rest of the array
// is empty views, printed as blank lines. The assertion below finds the -l line by its index, 10.
constexpr std::array<std::string_view, 17> usageText = {
    "",
    "  Syntax:    TARN <File(s)> <Option(s)>",
    "",
    "<Option>:  -b<n>    autopagination on; <n> lines per page",
    "           -f<c>    font selection, <c> = a to d",
    "           -i<h>    set line spacing, <h> - real",
    "           -m<m>    <m> file pages on 1 sheet of paper",
    "           -n<n>    autonumbering on; first page number = <n>",
    "           -o[p|l]  orientation: portrait or landscape",
    "           -p<k>    print pages # <k> mod <m>,   k=1,...,m",
    "           -l<l>    left offset for pages specified by prev. -p<k>",
    "",
    "    group -p<k> -l<l> may be repeated with different k",
    "",
    "<Setting>: TARN_PRINTER, TARN_CHARSET, TARN_LINE_ENDS, TARN_WRAP, TARN_PAPER,",
    "           TARN_ESCAPES (man tarn); TARN_CHARSET unset: auto in a UTF-8 locale",
    "",
};
// The -l line is the 55-character text right-aligned in 66 columns.
static_assert(usageText[10].size() == 66);

}  // namespace

void showBanner() {
  writeRule(cornerTopLeft, cornerTopRight);
  for (std::string_view line : bannerText) {
    writeConsole(" ");
    writeConsole(vertical);
    writeConsole(line);
    writeConsoleLine(vertical);
  }
  writeRule(cornerBottomLeft, cornerBottomRight);
  endConsoleLine();
}

// Sets its own colour, so after rejectArgument's light red message the help still appears in light
// green. The colour is not put back here; the callers in parseCommandLine end the run afterwards.
void showUsage() {
  setTextColour(colour::lightGreen);
  for (std::string_view line : usageText) {
    writeConsoleLine(line);
  }
}

// For --version, parseCommandLine calls answerOnStandardOutput first; the destination is not
// chosen here.
void showVersion() {
  writeConsole(" ");
  writeConsoleLine(versionText);
}

}  // namespace tarn
