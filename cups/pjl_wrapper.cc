// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_wrapper.h"

namespace tarn::cups {

namespace {

constexpr std::uint8_t escape = 0x1B;
}  // namespace

std::string pjlJobStart(const FilterJob& job) {
  return pjljob::pjlJobStart(job.jobName,
                             job.paper == Paper::a4 ? pjljob::JobPaper::a4 : pjljob::JobPaper::letter);
}

std::string pjlJobEnd(const FilterJob& job) { return pjljob::pjlJobEnd(job.jobName); }

std::string cancelledJobEnd(const FilterJob& job) {
  return "\x1b"
         "E" +
         pjlJobEnd(job);
}

void scanFontDownload(FontDownloadScan& scan, std::span<const std::uint8_t> bytes) {
  constexpr std::array<std::uint8_t, 5> deleteAllFonts = {escape, '*', 'c', '0', 'F'};
  constexpr std::array<std::uint8_t, 5> makePermanent = {escape, '*', 'c', '5', 'F'};
  for (const std::uint8_t byte : bytes) {
    if (scan.textReached) {
      return;
    }
    if (atCutPoint(scan.position)) {
      if (byte != escape) {
        scan.textReached = true;
        return;
      }
      scan.sequenceStart = scan.offset;
      scan.sequenceLength = 0;
    }
    if (scan.sequenceLength < static_cast<std::int64_t>(scan.sequence.size())) {
      scan.sequence[static_cast<std::size_t>(scan.sequenceLength)] = byte;
    }
    ++scan.sequenceLength;
    pclescape::step(scan.position, byte);
    ++scan.offset;
    // Only a whole sequence of exactly these five bytes counts; the font data
    // between the sequences is skipped by the position.
    if (atCutPoint(scan.position) && scan.sequenceStart >= 0) {
      if (scan.sequenceLength == static_cast<std::int64_t>(scan.sequence.size())) {
        if (scan.sequence == deleteAllFonts && scan.begin < 0) {
          scan.begin = scan.sequenceStart;
        } else if (scan.sequence == makePermanent && scan.begin >= 0) {
          scan.end = scan.offset;
        }
      }
      scan.sequenceStart = -1;
    }
  }
}

}  // namespace tarn::cups
