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

// What the command line of tarn-view asks for.
struct ViewOptions {
  int dotsPerInch = 300;
  Paper paper = Paper::letter;
  std::string outputPattern;  // empty: JOB-%d.png beside the input
  std::string fontPath;       // empty: the default built-in font
  std::string inputPath;
  bool upright = false;  // landscape sheets turned so that their text reads upright
  bool help = false;
};

// Returns the options, or the reason the arguments (program name excluded)
// are refused.
std::variant<ViewOptions, std::string> parseViewArguments(std::span<const std::string_view> arguments);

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
