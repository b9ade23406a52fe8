// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What tarn writes, as the tests expect it: console texts and printer streams
// for the small test font.

#include <string>

#include "support/font_fixture.h"

namespace tarn::testing {

// The banner as a user sees it: six lines of 59 characters and an empty line.
inline std::string bannerLines() {
  std::string rule;
  for (int i = 0; i < 56; ++i) {
    rule += "\u2500";
  }
  return " \u250C" + rule + "\u2510\n" +
         " \u2502              Print files to LaserJet                   \u2502\n"
         " \u2502                   Version 1.7                          \u2502\n"
         " \u2502 Russian text in code page 866 on PCL laser printers,   \u2502\n"
         " \u2502 with soft fonts of its own; no printer driver needed.  \u2502\n"
         " \u2514" +
         rule + "\u2518\n\n";
}
inline const std::string bannerText = bannerLines();

inline constexpr const char* usageText =
    "\n"
    "  Syntax:    TARN <File(s)> <Option(s)>\n"
    "\n"
    "<Option>:  -b<n>    autopagination on; <n> lines per page\n"
    "           -f<c>    font selection, <c> = a to d\n"
    "           -i<h>    set line spacing, <h> - real\n"
    "           -m<m>    <m> file pages on 1 sheet of paper\n"
    "           -n<n>    autonumbering on; first page number = <n>\n"
    "           -o[p|l]  orientation: portrait or landscape\n"
    "           -p<k>    print pages # <k> mod <m>,   k=1,...,m\n"
    "           -l<l>    left offset for pages specified by prev. -p<k>\n"
    "\n"
    "    group -p<k> -l<l> may be repeated with different k\n"
    "\n"
    "<Setting>: TARN_PRINTER, TARN_CHARSET, TARN_LINE_ENDS, TARN_WRAP, TARN_PAPER,\n"
    "           TARN_ESCAPES (man tarn); TARN_CHARSET unset: auto in a UTF-8 locale\n"
    "\n";

// The console after a command-line error: the error line, the usage text
// and the termination lines.
inline std::string rejected(const std::string& errorLine) {
  return std::string(bannerText) + errorLine + "\n" + usageText + "   Job terminated. \n\n";
}

// Portrait set-up stream for a font choice with the small test font.
inline std::string portraitSetup(char letter) {
  const std::string font = smallFont();
  std::string stream = "\x1b&l0O\x1b*c0F\x1b*c5D" + font + "\x1b*c5F";
  if (letter == 'A' || letter == 'C') {
    stream += "\x1b*c1D" + font + "\x1b*c5F";
  }
  stream += "\x1b)5X";
  if (letter == 'A' || letter == 'C') {
    stream += "\x1b(1X";
  } else if (letter == 'B') {
    stream += "\x1b(10U\x1b&k0S";
  } else {
    stream += "\x1b(10U\x1b&k2S";
  }
  return stream + "\x0f";
}

inline std::string fontLines(char letter) {
  std::string lines = std::string("          Loading font LFN") + letter + "R\n";
  if (letter == 'A' || letter == 'C') {
    lines += std::string("          Loading font LFN") + letter + "L\n";
  }
  return lines;
}

inline std::string fileLine(const std::string& name) {
  return "                 Reading file " + name + "\n";
}

// The small test font as the landscape conversion sends it.
inline std::string landscapeSmallFont() {
  std::string header = fontHeader();
  header[12] = 1;
  return "\x1b)s26W" + header +
         bytes(
             "\x1b*c65E\x1b("
             "s19W\x04\x00\x0e\x01\x01\x00\xff\xfe\x00\x04\x00\x02\x00\x03\x00\x78\x80\x40\xc0") +
         bytes("\x1b*c66E\x1b(s25W\x04\x00\x0e\x01\x01\x00\xff\xf7\x00\x09\x00\x01\x00\x09\x00\x78") +
         std::string(9, '\x80');
}

}  // namespace tarn::testing
