// SPDX-License-Identifier: GPL-3.0-or-later
// The PCL raster writer on pages made from the input: the first two bytes
// choose the width (1 to 1024 dots), the rest are the rows, each the next
// (width + 7) / 8 bytes, a byte of 0xFE standing for a copy of the row
// before and 0xFD for a white row, so that the delta rows and vertical
// moves are reached as often as noise. The stream the writer makes must read
// back, through the tests' own decoder, to exactly those rows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "pclraster/raster_writer.h"
#include "raster_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::fuzzing::check;
  if (size < 2) return 0;
  const int width = ((data[0] << 8 | data[1]) & 1023) + 1;
  const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
  std::vector<std::vector<std::uint8_t>> rows;
  std::vector<std::uint8_t> previous(rowBytes, 0);
  for (std::size_t at = 2; at < size;) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    if (data[at] == 0xFE) {
      row = previous;
      ++at;
    } else if (data[at] == 0xFD) {
      ++at;
    } else {
      for (std::size_t index = 0; index < rowBytes && at < size; ++index) row[index] = data[at++];
    }
    if (width % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xFF00 >> (width % 8));
    rows.push_back(row);
    previous = row;
  }

  std::vector<std::uint8_t> stream;
  tarn::pclraster::RasterWriter writer;
  tarn::pclraster::startJob(writer, [&stream](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  });
  tarn::pclraster::PageSetup setup;
  setup.resolution = data[0] & 0x80 ? 600 : 300;
  setup.widthDots = width;
  setup.heightDots = static_cast<int>(rows.size());
  tarn::pclraster::startPage(writer, setup);
  for (const auto& row : rows) tarn::pclraster::writeRow(writer, row);
  tarn::pclraster::endJob(writer);
  check(writer.counts.bytes == static_cast<long>(stream.size()), "the byte count is what the sink got");

  const auto job = tarn::pclraster::testing::decodeJob(stream);
  check(job.problem.empty(), "the stream reads back");
  check(job.pages.size() == 1, "one page");
  auto decoded = job.pages[0].rows;
  check(decoded.size() <= rows.size(), "no rows beyond the page");
  decoded.resize(rows.size(), std::vector<std::uint8_t>(rowBytes, 0));
  check(decoded == rows, "the rows read back as written");
  return 0;
}
