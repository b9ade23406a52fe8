// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small PCL streams for the tests, built byte by byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter.h"

namespace tarn::view::testing {

using Bytes = std::string;

// ESC followed by the text: escape("&l0O") is ESC & l 0 O.
inline Bytes escape(std::string_view text) { return "\x1b" + std::string(text); }

inline void appendWord(Bytes& bytes, int value) {
  bytes += static_cast<char>((value >> 8) & 0xFF);
  bytes += static_cast<char>(value & 0xFF);
}

// A fixed-pitch 26-byte font header: PC-8 type, the pitch in dots.
struct HeaderFields {
  int pitchDots = 30;
  int orientation = 0;
  int fontType = 2;
  int cellWidth = 30;
  int cellHeight = 50;
  int baseline = 38;
  int format = 0;
  int size = 26;
  int spacing = 0;
};

inline Bytes fontHeaderData(const HeaderFields& fields) {
  Bytes data;
  appendWord(data, fields.size);
  data += static_cast<char>(fields.format);
  data += static_cast<char>(fields.fontType);
  data += '\0';  // style, high byte
  data += '\0';
  appendWord(data, fields.baseline);
  appendWord(data, fields.cellWidth);
  appendWord(data, fields.cellHeight);
  data += static_cast<char>(fields.orientation);
  data += static_cast<char>(fields.spacing);
  appendWord(data, 341);  // 10U
  appendWord(data, fields.pitchDots * 4);
  appendWord(data, 48 * 4);
  appendWord(data, 30 * 4);
  data += std::string(4, '\0');
  return data;
}

// ESC *c <id> D, ESC )s26W and the header.
inline Bytes defineFont(int id, const HeaderFields& fields = {}) {
  const Bytes data = fontHeaderData(fields);
  return escape("*c" + std::to_string(id) + "D") + escape(")s" + std::to_string(data.size()) + "W") + data;
}

// A bitmap character descriptor and raster; the rows are strings of '1'
// and '0', all of the same width.
struct CharacterFields {
  int leftOffset = 0;
  int topOffset = 0;
  int orientation = 0;
  int deltaXQuarterDots = 120;
  std::vector<std::string> rows;
};

inline Bytes characterData(const CharacterFields& fields) {
  const int height = static_cast<int>(fields.rows.size());
  const int width = height == 0 ? 0 : static_cast<int>(fields.rows[0].size());
  Bytes data;
  data += '\x04';
  data += '\0';
  data += '\x0e';
  data += '\x01';
  data += static_cast<char>(fields.orientation);
  data += '\0';
  appendWord(data, fields.leftOffset & 0xFFFF);
  appendWord(data, fields.topOffset & 0xFFFF);
  appendWord(data, width);
  appendWord(data, height);
  appendWord(data, fields.deltaXQuarterDots);
  for (const std::string& row : fields.rows) {
    for (int start = 0; start < width; start += 8) {
      int byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (start + bit < width && row[static_cast<std::size_t>(start + bit)] == '1') byte |= 0x80 >> bit;
      }
      data += static_cast<char>(byte);
    }
  }
  return data;
}

// ESC *c <code> E, ESC (s <n> W and the data.
inline Bytes defineCharacter(int code, const CharacterFields& fields) {
  const Bytes data = characterData(fields);
  return escape("*c" + std::to_string(code) + "E") + escape("(s" + std::to_string(data.size()) + "W") + data;
}

// One sheet as it left the printer.
struct Sheet {
  RasterPage page;
  Orientation orientation;
  Paper paper;
  std::vector<std::string> reportLines;
  long missingGlyphs;
  long pastRightMargin;
  long outsidePrintable;
};

class CollectingSink final : public SheetSink {
 public:
  bool onSheet(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
               const SheetReport& report) override {
    sheets.push_back(Sheet{page, geometry.orientation(), geometry.paper(), report.lines(sheetNumber),
                           report.missingGlyphCount(), report.pastRightMarginCount(),
                           report.outsidePrintableCount()});
    return true;
  }
  std::vector<Sheet> sheets;
};

// Runs the stream on a printer with the given paper and returns its sheets;
// with `deferDrawing` the glyphs are drawn as each sheet leaves.
inline std::vector<Sheet> render(const Bytes& stream, Paper paper = Paper::letter, int dotsPerInch = 300,
                                 bool deferDrawing = false) {
  static BuiltinFont builtinFont(defaultBuiltinFontPath());
  static const bool loaded = [] {
    std::string problem;
    return builtinFont.load(problem);
  }();
  (void)loaded;
  CollectingSink sink;
  Interpreter printer(PrinterSettings{paper, dotsPerInch, false, deferDrawing}, builtinFont, sink);
  printer.run(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()));
  return std::move(sink.sheets);
}

// Returns the black pixels of the page as (x, y) pairs, row by row.
inline std::vector<std::pair<int, int>> blackPixels(const RasterPage& page) {
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (page.black(x, y)) found.emplace_back(x, y);
    }
  }
  return found;
}

}  // namespace tarn::view::testing
