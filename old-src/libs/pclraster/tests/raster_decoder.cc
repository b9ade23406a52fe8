// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_decoder.h"

#include <algorithm>

namespace tarn::pclraster::testing {

// Turns a printer stream back into pages of rows so that tests can compare them with what was
// sent. decodeJob runs a Reader over the bytes: run splits the stream at ESC and form feed,
// escapeSequence parses the joined commands, command updates the page, and transfer hands row data
// to one of the two row decoders. Each decoded row becomes the seed for the next, so the order of
// transfers matters. The first problem stops the reading and is kept in the job, with the pages
// finished before it.
std::string decodePackBits(std::span<const std::uint8_t> data, Row& row) {
  // The data may stop before the row does, so whatever is not written must already be white.
  std::fill(row.begin(), row.end(), 0);
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < data.size()) {
    const int control = data[in++];
    if (control < 128) {
      const std::size_t count = static_cast<std::size_t>(control) + 1;
      if (in + count > data.size()) return "literal past the data";
      if (out + count > row.size()) return "literal past the row";
      std::copy_n(data.begin() + in, count, row.begin() + out);
      in += count;
      out += count;
    } else if (control > 128) {
      // A control byte of 254 gives 257 - 254 = 3 copies. A control byte of 128 matches neither
      // branch and is skipped without output.
      const std::size_t count = 257 - static_cast<std::size_t>(control);
      if (in >= data.size()) return "repeat without its byte";
      if (out + count > row.size()) return "repeat past the row";
      std::fill_n(row.begin() + out, count, data[in++]);
      out += count;
    }
  }
  return {};
}

// The row must hold the seed on entry, since only the replaced bytes are written. Empty data
// therefore leaves a copy of the seed.
std::string decodeDelta(std::span<const std::uint8_t> data, Row& row) {
  std::size_t in = 0;
  std::size_t position = 0;
  while (in < data.size()) {
    const int command = data[in++];
    const std::size_t count = static_cast<std::size_t>(command >> 5) + 1;
    std::size_t offset = static_cast<std::size_t>(command & 31);
    if (offset == 31) {
      // Starting at 255 forces the first read, because a low field of 31 has at least one more
      // byte after it. An offset of 300 arrives as 31, 255, 14, and the byte below 255 ends the
      // loop.
      int more = 255;
      while (more == 255) {
        if (in >= data.size()) return "offset past the data";
        more = data[in++];
        offset += static_cast<std::size_t>(more);
      }
    }
    position += offset;
    if (in + count > data.size()) return "replacement past the data";
    if (position + count > row.size()) return "replacement past the row";
    std::copy_n(data.begin() + in, count, row.begin() + position);
    in += count;
    position += count;
  }
  return {};
}

namespace {

// The mode outlives a form feed, while the row position and the seed start afresh when raster
// graphics start.
struct Reader {
  std::span<const std::uint8_t> stream;
  std::size_t at = 0;
  DecodedJob job;
  DecodedPage page;
  bool pageStarted = false;
  bool graphics = false;
  int mode = 0;
  std::size_t rowY = 0;
  Row seed;

  // Returns false so that callers can report and stop in one statement. The position is that of
  // the next unread byte, not of the byte at fault.
  bool fail(std::string problem) {
    job.problem = problem + " at byte " + std::to_string(at);
    return false;
  }

  // Growing the page up to rowY fills the rows passed over by a vertical move with white. Rows
  // skipped after the last transfer are not added.
  void placeRow(const Row& row) {
    if (page.rows.size() < rowY + 1) page.rows.resize(rowY + 1, Row(seed.size(), 0));
    page.rows[rowY] = row;
    ++rowY;
  }

  bool command(char family, char group, char parameter, long value) {
    const bool raster = family == '*' && (group == 'r' || group == 'b' || group == 't' || group == 'p');
    if (!(family == '&' && group == 'l') && !raster) return fail("unexpected command family");
    pageStarted = true;
    if (family == '&') {
      switch (parameter) {
        case 'X':
          page.copies = static_cast<int>(value);
          return true;
        case 'A':
          page.paperSize = static_cast<int>(value);
          return true;
        case 'O':
          page.orientation = static_cast<int>(value);
          return true;
        case 'E':
          page.topMargin = static_cast<int>(value);
          return true;
        default:
          return fail("unexpected page command");
      }
    }
    if (group == 't' && parameter == 'R') {
      page.resolution = static_cast<int>(value);
      return true;
    }
    if (group == 'p') {
      (parameter == 'X' ? page.cursorX : page.cursorY) = static_cast<int>(value);
      return parameter == 'X' || parameter == 'Y' ? true : fail("unexpected cursor command");
    }
    if (group == 'r') {
      switch (parameter) {
        case 'F':
          page.presentation = static_cast<int>(value);
          return true;
        case 'S':
          page.sourceWidth = static_cast<int>(value);
          return true;
        case 'A':
          page.startMode = static_cast<int>(value);
          graphics = true;
          rowY = 0;
          // The source width must have been set before this command, as it fixes the row size: 12
          // dots give (12 + 7) / 8 = 2 bytes.
          seed.assign(static_cast<std::size_t>(page.sourceWidth + 7) / 8, 0);
          return true;
        case 'B':
        case 'C':
          if (!graphics) return fail("graphics ended twice");
          graphics = false;
          page.ended = true;
          // Ending with C also drops the compression mode, so the next page must choose one before
          // its first transfer; B leaves it in force.
          if (parameter == 'C') mode = 0;
          return true;
        default:
          return fail("unexpected raster command");
      }
    }
    if (group == 'b') {
      if (!graphics) return fail("row outside raster graphics");
      switch (parameter) {
        case 'M':
          if (value != 2 && value != 3) return fail("unexpected compression mode");
          mode = static_cast<int>(value);
          return true;
        case 'Y':
          if (value <= 0) return fail("vertical move of no rows");
          rowY += static_cast<std::size_t>(value);
          // The skipped rows are white, so a delta row after the move is decoded against white,
          // not against the last row sent.
          std::fill(seed.begin(), seed.end(), 0);
          return true;
        default:
          return fail("unexpected row command");
      }
    }
    return fail("unexpected command");
  }

  bool transfer(std::span<const std::uint8_t> data, bool modeChanged) {
    if (!graphics) return fail("row outside raster graphics");
    Transfer record;
    record.mode = mode;
    record.dataLength = data.size();
    record.modeChanged = modeChanged;
    record.seedBefore = seed;
    // Working on a copy of the seed serves both modes: mode 2 clears it first and mode 3 patches
    // it.
    Row row = seed;
    std::string problem;
    if (mode == 2) {
      problem = decodePackBits(data, row);
    } else if (mode == 3) {
      problem = decodeDelta(data, row);
    } else {
      problem = "row in mode 0";
    }
    if (!problem.empty()) return fail(problem);
    record.decoded = row;
    page.transfers.push_back(record);
    placeRow(row);
    seed = row;
    return true;
  }

  // ESC, a family character, a group character, then value and parameter
  // pairs, lower-case parameters joining the next one.
  bool escapeSequence() {
    if (at >= stream.size()) return fail("stream ends after ESC");
    const char family = static_cast<char>(stream[at++]);
    if (family == 'E') {
      ++job.resets;
      mode = 0;
      return true;
    }
    if (at >= stream.size()) return fail("stream ends in a command");
    const char group = static_cast<char>(stream[at++]);
    bool modeChanged = false;
    for (;;) {
      long value = 0;
      bool digits = false;
      while (at < stream.size() && stream[at] >= '0' && stream[at] <= '9') {
        value = value * 10 + (stream[at++] - '0');
        digits = true;
      }
      if (at >= stream.size()) return fail("stream ends in a command");
      const char letter = static_cast<char>(stream[at++]);
      const bool last = letter >= 'A' && letter <= 'Z';
      // An upper-case letter ends the sequence and a lower-case one is raised by 32 to the same
      // parameter. In "*b2m3W", m sets mode 2 and the loop goes on to W, which takes three bytes.
      const char parameter = static_cast<char>(last ? letter : letter - 32);
      if (!digits && !(family == '*' && group == 'r' && (parameter == 'B' || parameter == 'C'))) {
        return fail("command without a value");
      }
      if (family == '*' && group == 'b' && parameter == 'W') {
        // Raw row bytes follow W directly, so no further value and parameter pair can be joined to
        // it.
        if (!last) return fail("transfer joined to a following command");
        if (at + static_cast<std::size_t>(value) > stream.size()) return fail("transfer past the stream");
        const auto data = stream.subspan(at, static_cast<std::size_t>(value));
        at += static_cast<std::size_t>(value);
        return transfer(data, modeChanged);
      }
      // Noted even if the mode stays the same, which lets a test notice a needless mode command.
      if (family == '*' && group == 'b' && parameter == 'M') modeChanged = true;
      if (!command(family, group, parameter, value)) return false;
      if (last) return true;
    }
  }

  void run() {
    while (at < stream.size()) {
      const std::uint8_t byte = stream[at++];
      if (byte == 0x1B) {
        if (!escapeSequence()) return;
      } else if (byte == 0x0C) {
        if (graphics) {
          fail("form feed inside raster graphics");
          return;
        }
        job.pages.push_back(page);
        // A fresh page brings back the defaults, so settings from the page before do not hide a
        // command that was left out.
        page = DecodedPage{};
        pageStarted = false;
      } else {
        fail("stray byte");
        return;
      }
    }
    // A page is stored only at its form feed, so one still open here would otherwise be lost
    // without a word.
    if (pageStarted || graphics) fail("stream ends inside a page");
  }
};

}  // namespace

DecodedJob decodeJob(std::span<const std::uint8_t> stream) {
  Reader reader;
  reader.stream = stream;
  reader.run();
  return reader.job;
}

}  // namespace tarn::pclraster::testing
