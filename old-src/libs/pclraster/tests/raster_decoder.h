// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small PCL reader for the tests: it takes the commands the raster writer
// may send, decodes modes 2 and 3 and vertical moves back into rows, and
// fails on anything else.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarn::pclraster::testing {

using Row = std::vector<std::uint8_t>;

// One transfer as the printer received it.
struct Transfer {
  int mode = 0;
  std::size_t dataLength = 0;
  bool modeChanged = false;
  Row seedBefore;  // the seed row the transfer was decoded against
  Row decoded;
};

struct DecodedPage {
  int copies = 1;
  int paperSize = 0;    // ESC "&l" n "A"
  int orientation = 0;  // ESC "&l" n "O"
  int topMargin = -1;   // ESC "&l" n "E"
  int resolution = 0;   // ESC "*t" n "R"
  int presentation = -1;
  int sourceWidth = 0;
  int startMode = -1;  // ESC "*r" n "A"
  int cursorX = -1;
  int cursorY = -1;
  bool ended = false;     // ESC "*rC" or ESC "*rB" before the form feed
  std::vector<Row> rows;  // decoded rows, blank rows skipped by Y included
  std::vector<Transfer> transfers;
};

struct DecodedJob {
  int resets = 0;  // ESC "E"
  std::vector<DecodedPage> pages;
  std::string problem;  // empty when the stream followed the grammar
};

DecodedJob decodeJob(std::span<const std::uint8_t> stream);

// Decodes one mode 2 or mode 3 row into `row` (the width of the page);
// returns an empty string or what was wrong with the data.
std::string decodePackBits(std::span<const std::uint8_t> data, Row& row);
std::string decodeDelta(std::span<const std::uint8_t> data, Row& row);

}  // namespace tarn::pclraster::testing
