// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "job_options.h"
#include "pclescape/escape_scan.h"
#include "pjljob/job_frame.h"

namespace tarn::cups {

using pjljob::universalExit;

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
using PclPosition = pclescape::EscapeScan;

[[nodiscard]] constexpr bool atCutPoint(const PclPosition& position) { return pclescape::atText(position); }

// Where tarn's font download lies in its stream, for copies that send the
// fonts once: from ESC "*c0F" (delete every soft font) to the end of the last
// ESC "*c5F" (make the font permanent) before the first byte of text. The
// fonts are permanent, so the printer keeps them across the copies of the one
// PJL job; what lies before the download (the orientation, which resets the
// margins, text length and cursor) and everything after it is sent again for
// every copy, so each copy starts from the state the first one had.
struct FontDownloadScan {
  PclPosition position;
  std::int64_t offset = 0;          // bytes scanned so far
  std::int64_t sequenceStart = -1;  // where the escape sequence being read began; -1 outside one
  std::array<std::uint8_t, 5> sequence{};
  std::int64_t sequenceLength = 0;
  std::int64_t begin = -1;   // the offset of ESC "*c0F"; -1 when there is none
  std::int64_t end = -1;     // one past the last ESC "*c5F" after it
  bool textReached = false;  // the first byte outside an escape sequence: the scan is over
};

// Scans the next bytes of the stream; stops looking once the text begins.
void scanFontDownload(FontDownloadScan& scan, std::span<const std::uint8_t> bytes);

// True when the scan found a whole download: ESC "*c0F" and an ESC "*c5F" after it.
[[nodiscard]] inline bool downloadFound(const FontDownloadScan& scan) {
  return scan.begin >= 0 && scan.end > scan.begin;
}

}  // namespace tarn::cups
