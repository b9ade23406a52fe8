// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_wrapper.h"

namespace tarn::cups {

namespace {

constexpr std::uint8_t escape = 0x1B;
constexpr std::int64_t dataCountLimit = INT64_C(1) << 40;

bool isGroupOrCombiningLetter(std::uint8_t byte) { return byte >= 0x60 && byte <= 0x7E; }
bool isTerminatingLetter(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x5E; }

void startValue(PclPosition& position) {
  position.phase = PclPosition::Phase::value;
  position.value = 0;
  position.digitSeen = false;
  position.fractionSeen = false;
}

// The letter after a value: lower case combines another value of the same
// family, upper case ends the sequence; W and w carry binary data.
void endValue(PclPosition& position, std::uint8_t letter) {
  const bool combining = isGroupOrCombiningLetter(letter);
  if ((letter == 'W' || letter == 'w') && position.value > 0) {
    position.phase = PclPosition::Phase::binaryData;
    position.dataLeft = position.value;
    position.moreAfterData = combining;
    return;
  }
  if (combining) {
    startValue(position);
  } else {
    position.phase = PclPosition::Phase::text;
  }
}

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

void advance(PclPosition& position, std::uint8_t byte) {
  using Phase = PclPosition::Phase;
  switch (position.phase) {
    case Phase::text:
      if (byte == escape) {
        position.phase = Phase::afterEscape;
      }
      return;
    case Phase::afterEscape:
      if (byte >= 0x21 && byte <= 0x2F) {
        // ESC ( s ... and ESC & l ...: a parameter character, then perhaps a group.
        position.phase = Phase::afterParameter;
      } else if (byte == escape) {
        position.phase = Phase::afterEscape;
      } else {
        // ESC E, ESC 9 and the like: two bytes and done.
        position.phase = Phase::text;
      }
      return;
    case Phase::afterParameter:
      startValue(position);
      if (isGroupOrCombiningLetter(byte)) {
        return;
      }
      [[fallthrough]];
    case Phase::value:
      if (byte >= '0' && byte <= '9') {
        position.digitSeen = true;
        if (!position.fractionSeen && position.value < dataCountLimit) {
          position.value = position.value * 10 + (byte - '0');
        }
      } else if ((byte == '+' || byte == '-') && !position.digitSeen && !position.fractionSeen) {
        // The sign counts for nothing here: data counts are never negative.
      } else if (byte == '.' && !position.fractionSeen) {
        position.fractionSeen = true;
      } else if (isGroupOrCombiningLetter(byte) || isTerminatingLetter(byte)) {
        endValue(position, byte);
      } else if (byte == escape) {
        position.phase = Phase::afterEscape;
      } else {
        position.phase = Phase::text;
      }
      return;
    case Phase::binaryData:
      if (--position.dataLeft == 0) {
        if (position.moreAfterData) {
          startValue(position);
        } else {
          position.phase = Phase::text;
        }
      }
      return;
  }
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
    advance(scan.position, byte);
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
