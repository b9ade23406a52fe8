// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "job_options.h"

namespace tarn::cups {

// ESC %-12345X: the universal exit language command, which puts the printer
// back into its job language between jobs.
constexpr std::string_view universalExit = "\x1b%-12345X";

// UEL @PJL JOB NAME="name" CR LF @PJL SET PAPER=LETTER|A4 CR LF
// @PJL ENTER LANGUAGE=PCL CR LF: the job opens and the printer reads PCL.
[[nodiscard]] std::string pjlJobStart(const FilterJob& job);

// UEL @PJL EOJ NAME="name" CR LF UEL: the job ends.
[[nodiscard]] std::string pjlJobEnd(const FilterJob& job);

// ESC E, then the job's end: a cancelled job resets the printer, which ejects
// the partial page and deletes the job's temporary fonts.
[[nodiscard]] std::string cancelledJobEnd(const FilterJob& job);

// Where a PCL stream can be cut: outside every escape sequence and the binary
// data that follows a sequence ending in "W" (fonts, characters). A reset sent
// inside a font download would be read as part of the font.
struct PclPosition {
  enum class Phase : std::uint8_t { text, afterEscape, afterParameter, value, binaryData };
  Phase phase = Phase::text;
  std::int64_t value = 0;
  bool digitSeen = false;
  bool fractionSeen = false;
  std::int64_t dataLeft = 0;
  bool moreAfterData = false;  // the data came from a lower-case "w": values follow it
};

// Moves the position over one byte of the stream.
void advance(PclPosition& position, std::uint8_t byte);

[[nodiscard]] inline bool atCutPoint(const PclPosition& position) {
  return position.phase == PclPosition::Phase::text;
}

}  // namespace tarn::cups
