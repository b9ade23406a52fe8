#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_platform.h"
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
         " \u2514" + rule + "\u2518\n\n";
}
inline const std::string bannerText = bannerLines();

inline constexpr const char* usageText =
    "\n"
    "  Syntax:    TARN <File(s)> <Option(s)>\n"
    "\n"
    "<Option>:  -b<n>    autopagination on; <n> lines per page\n"
    "           -f<c>    font selection, <c> = a,d\n"
    "           -i<h>    set line spacing, <h> - real\n"
    "           -m<m>    <m> file pages on 1 sheet of paper\n"
    "           -n<n>    autonumbering on; first page number = <n>\n"
    "           -o[p|l]  orientation: portrait or landscape\n"
    "           -p<k>    print pages # <k> mod <m>,   k=1,...,m\n"
    "           -l<l>    left offset for pages specified by prev. -p<k>\n"
    "\n"
    "    group -p<k> -l<l> may be repeated with different k\n"
    "\n";

// The console after a command-line error: the error line, the usage text
// and the termination lines.
inline std::string rejected(const std::string& errorLine) {
  return std::string(bannerText) + errorLine + "\n" + usageText + "   Job terminated. \n\n";
}

// The small test font, scrambled, as every font file of the program's directory.
inline void installFonts(const std::string& plain = smallFont()) {
  for (const char* name : {"LFNAR", "LFNAL", "LFNBR", "LFNCR", "LFNCL", "LFNDR"}) {
    fake::world().files[std::string("/opt/tarn/") + name + ".TRN"] = scrambledFile(plain);
  }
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

inline std::string fileLine(const std::string& name) { return "                 Reading file " + name + "\n"; }

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  static fake::World& world() { return fake::world(); }
  static int run(const std::vector<std::string>& arguments) { return fake::runProgram(arguments); }
};

}  // namespace tarn::testing
