// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclraster/raster_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pclraster/row_encoding.h"
#include "raster_decoder.h"

namespace tarn::pclraster {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::DecodedJob;
using testing::Row;

struct Page {
  PageSetup setup;
  std::vector<Row> rows;
};

Bytes printed(const std::vector<Page>& pages, RasterCounts* counts = nullptr) {
  Bytes stream;
  RasterWriter writer;
  startJob(writer, [&stream](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  });
  for (const Page& page : pages) {
    startPage(writer, page.setup);
    for (const Row& row : page.rows) writeRow(writer, row);
    endPage(writer);
  }
  endJob(writer);
  if (counts != nullptr) *counts = writer.counts;
  return stream;
}

Bytes text(std::string_view pcl) { return Bytes(pcl.begin(), pcl.end()); }

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The page as the printer would hold it: every row the page's width, the
// white rows that the stream skipped or left off the end included.
std::vector<Row> fullPage(const testing::DecodedPage& page, std::size_t height) {
  std::vector<Row> rows = page.rows;
  const std::size_t width = static_cast<std::size_t>(page.sourceWidth + 7) / 8;
  rows.resize(height, Row(width, 0));
  return rows;
}

// Names the first row that differs rather than printing whole pages.
void expectSameRows(const std::vector<Row>& decoded, const std::vector<Row>& sent) {
  ASSERT_EQ(decoded.size(), sent.size());
  for (std::size_t y = 0; y < sent.size(); ++y) {
    if (decoded[y] != sent[y]) {
      ADD_FAILURE() << "row " << y << " differs";
      return;
    }
  }
}

void expectPagesRoundTrip(const std::vector<Page>& pages) {
  const Bytes stream = printed(pages);
  const DecodedJob job = testing::decodeJob(stream);
  ASSERT_EQ(job.problem, "");
  ASSERT_EQ(job.pages.size(), pages.size());
  for (std::size_t number = 0; number < pages.size(); ++number) {
    SCOPED_TRACE("page " + std::to_string(number + 1));
    const testing::DecodedPage& page = job.pages[number];
    EXPECT_EQ(page.sourceWidth, pages[number].setup.widthDots);
    EXPECT_TRUE(page.ended);
    expectSameRows(fullPage(page, pages[number].rows.size()), pages[number].rows);
  }
}

std::size_t digits(std::size_t number) { return std::to_string(number).size(); }

// Every transfer cost no more bytes than the other mode would have, both
// counting the digits of the length and the mode change joined to it.
void expectNoModeLonger(const std::vector<Page>& pages) {
  const DecodedJob job = testing::decodeJob(printed(pages));
  ASSERT_EQ(job.problem, "");
  for (const testing::DecodedPage& page : job.pages) {
    int previousMode = 0;
    for (const testing::Transfer& transfer : page.transfers) {
      Bytes other(std::max(packBitsBound(transfer.decoded.size()), deltaBound(transfer.decoded.size())));
      const int otherMode = transfer.mode == 2 ? 3 : 2;
      const std::size_t otherLength = otherMode == 2
                                          ? encodePackBits(transfer.decoded, other)
                                          : encodeDelta(transfer.decoded, transfer.seedBefore, other);
      const std::size_t chosen =
          transfer.dataLength + digits(transfer.dataLength) + (transfer.modeChanged ? 2 : 0);
      const std::size_t instead = otherLength + digits(otherLength) + (otherMode != previousMode ? 2 : 0);
      EXPECT_LE(chosen, instead);
      EXPECT_EQ(transfer.modeChanged, transfer.mode != previousMode);
      previousMode = transfer.mode;
    }
  }
}

TEST(RasterWriter, SendsTheCommandsOfASmallPage) {
  const Page page{{300, Paper::letter, Orientation::portrait, 1, 16, 4},
                  {{0xF0, 0x0F}, {0, 0}, {0xF0, 0x0F}, {0, 0}}};
  const Bytes expected = joined({
      text("\x1B"
           "E"),
      text("\x1B&l1x2a0o0E\x1B*t300R\x1B*r0f16S\x1B*p0x0Y\x1B*r1A"),
      // Mode 2 and mode 3 cost the same here; the first row changes mode
      // either way and takes mode 2.
      text("\x1B*b2m3W"),
      {0x01, 0xF0, 0x0F},
      // The white row goes as a vertical move joined to the next transfer,
      // which then starts from a white seed row again.
      text("\x1B*b1y3W"),
      {0x01, 0xF0, 0x0F},
      // The white row at the foot of the page is not sent at all.
      text("\x1B*rC\x0C"),
      text("\x1B"
           "E"),
  });
  EXPECT_EQ(printed({page}), expected);
}

TEST(RasterWriter, SetsUpEachPage) {
  struct Case {
    PageSetup setup;
    std::string head;
  };
  const std::vector<Case> cases{
      {{300, Paper::letter, Orientation::portrait, 1, 2400, 3300},
       "\x1B&l1x2a0o0E\x1B*t300R\x1B*r0f2400S\x1B*p0x0Y\x1B*r1A"},
      {{600, Paper::a4, Orientation::portrait, 3, 4676, 7014},
       "\x1B&l3x26a0o0E\x1B*t600R\x1B*r0f4676S\x1B*p0x0Y\x1B*r1A"},
      {{300, Paper::letter, Orientation::landscape, 1, 3180, 2550},
       "\x1B&l1x2a1o0E\x1B*t300R\x1B*r0f3180S\x1B*p0x0Y\x1B*r1A"},
      // Figures outside what the printer takes are brought within it.
      {{450, Paper::a4, Orientation::landscape, 0, 8, 1},
       "\x1B&l1x26a1o0E\x1B*t300R\x1B*r0f8S\x1B*p0x0Y\x1B*r1A"},
      {{300, Paper::letter, Orientation::portrait, 1000, 8, 1},
       "\x1B&l999x2a0o0E\x1B*t300R\x1B*r0f8S\x1B*p0x0Y\x1B*r1A"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.head.substr(1));
    const Bytes expected = joined({text("\x1B"
                                        "E"),
                                   text(row.head),
                                   text("\x1B*rC\x0C\x1B"
                                        "E")});
    EXPECT_EQ(printed({{row.setup, {}}}), expected);
  }
}

TEST(RasterWriter, TakesRowsAsTheInterfaceSays) {
  // Width 12: the low four bits of each row's second byte are padding and
  // print white; a short row is padded with white; rows past the height
  // are refused.
  const PageSetup setup{300, Paper::letter, Orientation::portrait, 1, 12, 3};
  const Bytes stream =
      printed({{setup, {{0xFF, 0xFF}, {0x81}, {0x00, 0x0F}, {0xFF, 0xFF, 0xFF}, {0x12, 0x34}}}});
  const DecodedJob job = testing::decodeJob(stream);
  ASSERT_EQ(job.problem, "");
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(fullPage(job.pages[0], 3), (std::vector<Row>{{0xFF, 0xF0}, {0x81, 0x00}, {0x00, 0x00}}));
  EXPECT_EQ(job.pages[0].rows.size(), 2u);
}

TEST(RasterWriter, EndsWhatIsOpen) {
  // A page started over an open one ends that one first; the end of the job
  // ends the last page; rows outside a page are refused.
  Bytes stream;
  RasterWriter writer;
  startJob(writer, [&stream](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  });
  const PageSetup setup{300, Paper::a4, Orientation::portrait, 1, 8, 2};
  writeRow(writer, Row{0xFF});
  startPage(writer, setup);
  writeRow(writer, Row{0x0F});
  startPage(writer, setup);
  writeRow(writer, Row{0xF0});
  endJob(writer);
  writeRow(writer, Row{0xFF});
  const DecodedJob job = testing::decodeJob(stream);
  ASSERT_EQ(job.problem, "");
  EXPECT_EQ(job.resets, 2);
  ASSERT_EQ(job.pages.size(), 2u);
  EXPECT_EQ(job.pages[0].rows, (std::vector<Row>{{0x0F}}));
  EXPECT_EQ(job.pages[1].rows, (std::vector<Row>{{0xF0}}));
  EXPECT_EQ(writer.counts.bytes, static_cast<long>(stream.size()));
}

// Pages of mixed rows: white bands, repeats, small changes to the row
// before, sparse and dense noise and long runs, at widths that do and do
// not fill their last byte.
std::vector<Row> mixedRows(std::mt19937& random, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width + 7) / 8;
  std::vector<Row> rows;
  Row previous(bytes, 0);
  for (int y = 0; y < height; ++y) {
    Row row(bytes, 0);
    switch (random() % 7) {
      case 0:
        break;
      case 1:
        row = previous;
        break;
      case 2:
        row = previous;
        for (int flips = 0; flips < 3; ++flips)
          row[random() % bytes] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 3:
        for (auto& byte : row) byte = random() % 30 == 0 ? static_cast<std::uint8_t>(random()) : 0;
        break;
      case 4:
        for (auto& byte : row) byte = static_cast<std::uint8_t>(random());
        break;
      case 5: {
        const std::size_t from = random() % bytes;
        const std::size_t to = from + random() % (bytes - from);
        std::fill(row.begin() + from, row.begin() + to + 1, 0xFF);
        break;
      }
      default:
        for (std::size_t index = 0; index < bytes; ++index) row[index] = index % 5 < 2 ? 0x3C : 0;
        break;
    }
    if (width % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xFF00 >> (width % 8));
    rows.push_back(row);
    previous = row;
  }
  return rows;
}

TEST(RasterWriter, RoundTripsRandomPages) {
  std::mt19937 random(1866);
  for (int width : {1, 7, 8, 9, 100, 2400, 4960}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<Page> pages;
    for (int number = 0; number < 3; ++number) {
      const int height = 1 + static_cast<int>(random() % 200);
      pages.push_back(
          {{300, Paper::letter, Orientation::portrait, 1, width, height}, mixedRows(random, width, height)});
    }
    expectPagesRoundTrip(pages);
    expectNoModeLonger(pages);
  }
}

// A page shaped like print: lines of glyph-like marks with white between
// them, a rule across, and a box's sides down the page.
std::vector<Row> printLikePage(int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width + 7) / 8;
  std::vector<Row> rows(static_cast<std::size_t>(height), Row(bytes, 0));
  for (int y = 0; y < height; ++y) {
    Row& row = rows[static_cast<std::size_t>(y)];
    const int lineRow = y % 50;
    if (lineRow >= 10 && lineRow < 34) {
      for (std::size_t column = 0; column + 3 < bytes; column += 4) {
        const unsigned glyph = static_cast<unsigned>(column / 4 * 7 + static_cast<std::size_t>(y / 50) * 13);
        if (glyph % 9 == 0) continue;
        row[column] =
            static_cast<std::uint8_t>((glyph * 37 + static_cast<unsigned>(lineRow) * (glyph % 5)) & 0x7E);
        row[column + 1] = static_cast<std::uint8_t>(lineRow % 6 < 2 ? 0xFC : 0x84);
      }
    }
    if (y == height / 2 || y == height / 2 + 1) std::fill(row.begin(), row.end(), 0xFF);
    row[2] |= 0x01;
    row[bytes - 3] |= 0x80;
    if (width % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xFF00 >> (width % 8));
  }
  return rows;
}

TEST(RasterWriter, RoundTripsPrintLikePages) {
  struct Case {
    PageSetup setup;
  };
  const std::vector<Case> cases{
      {{300, Paper::letter, Orientation::portrait, 1, 2400, 3300}},
      {{300, Paper::a4, Orientation::landscape, 1, 3389, 2480}},
      {{600, Paper::a4, Orientation::portrait, 2, 4676, 7014}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.setup.widthDots);
    const std::vector<Page> pages{{row.setup, printLikePage(row.setup.widthDots, row.setup.heightDots)}};
    expectPagesRoundTrip(pages);
    expectNoModeLonger(pages);
    // Print compresses well: far below the uncompressed page, with both
    // modes in use.
    RasterCounts counts;
    const Bytes stream = printed(pages, &counts);
    const std::size_t uncompressed = static_cast<std::size_t>((row.setup.widthDots + 7) / 8) *
                                     static_cast<std::size_t>(row.setup.heightDots);
    EXPECT_LT(stream.size(), uncompressed / 4);
    EXPECT_GT(counts.packBitsRows, 0);
    EXPECT_GT(counts.deltaRows, 0);
    EXPECT_EQ(counts.bytes, static_cast<long>(stream.size()));
  }
}

}  // namespace
}  // namespace tarn::pclraster
