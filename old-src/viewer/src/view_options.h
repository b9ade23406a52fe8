// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "page_geometry.h"

namespace tarn::view {

inline constexpr int lowestDotsPerInch = 25;
inline constexpr int highestDotsPerInch = 1200;
inline constexpr int mostWorkers = 256;

// The input name that stands for standard input.
inline constexpr std::string_view standardInputName = "-";

// What the command line of tarn-view asks for.
struct ViewOptions {
  int dotsPerInch = 300;
  Paper paper = Paper::letter;
  bool paperGiven = false;    // --paper was given: the job's own choice of paper is overruled
  std::string outputPattern;  // empty: JOB-%d.png beside the input; NAME.pdf: one PDF
  int workers = 0;            // sheets encoded at once; 0: one for each processor
  std::string fontPath;       // empty: the default built-in font
  std::string inputPath;
  bool upright = false;  // landscape sheets turned so that their text reads upright
  bool help = false;
};

// Returns the options, or the reason the arguments (program name excluded)
// are refused.
std::variant<ViewOptions, std::string> parseViewArguments(std::span<const std::string_view> arguments);

// Returns true when the output is one PDF file rather than PNG files.
bool writesPdf(const ViewOptions& options);

// Returns the output name pattern for an input path: the path less its
// extension, then "-%d.png".
std::string defaultOutputPattern(const std::string& inputPath);

// Returns the file name of a sheet: the first "%d" of the pattern replaced
// by the sheet number; a pattern without one gets "-N" before a closing
// ".png", or "-N.png" appended.
std::string sheetFileName(const std::string& pattern, int sheetNumber);

// The usage text, ending in a line end.
std::string_view usageText();

}  // namespace tarn::view
