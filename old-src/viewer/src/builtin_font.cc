// SPDX-License-Identifier: GPL-3.0-or-later
#include "builtin_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "cellpaint/box_drawing.h"
#include "escaped_text.h"
#include "pc8_characters.h"

namespace tarn::view {

namespace {

constexpr double unitsPerPoint = static_cast<double>(unitsPerInch) / 72.0;

// The printer offers its line-printer font at the compressed pitch, 16.5 to
// 16.7 characters per inch (ESC &k2S gives 16.67), and Courier at any other.
bool isCompressedPitch(Units pitch) {
  return pitch * 167 >= unitsPerInch * 10 && pitch * 165 <= unitsPerInch * 10;
}

// The line-printer font is 8.5 points high whatever its pitch; Courier's
// height is five thirds of its pitch (12 points at 10 characters per inch).
constexpr double linePrinterHeightPoints = 8.5;
constexpr double courierHeightPerPitch = 5.0 / 3.0;

// Box-drawing strokes at 300 dots per inch: three dots in Courier, two in the
// smaller line-printer font, as in tarn's own soft fonts of those sizes.
constexpr int courierLineThickness = 3;
constexpr int linePrinterLineThickness = 2;

int pixels(double points, int dotsPerInch) {
  return static_cast<int>(std::lround(points * dotsPerInch / 72.0));
}

// A length given at 300 dots per inch, at the page's resolution.
int scaledFrom300(int dots, int dotsPerInch) {
  return std::max(1, static_cast<int>(std::lround(dots * dotsPerInch / 300.0)));
}

// The cell painter's glyph as the interpreter places it.
Glyph fromCellPainter(const cellpaint::Glyph& painted, int dotsPerInch) {
  Glyph glyph;
  glyph.leftOffset = painted.leftOffset;
  glyph.topOffset = painted.topOffset;
  glyph.dotsPerInch = dotsPerInch;
  glyph.resize(painted.bitmap.width(), painted.bitmap.height());
  const auto rows = painted.bitmap.packedRows();
  const auto bytesPerRow = static_cast<std::size_t>(painted.bitmap.bytesPerRow());
  for (int row = 0; row < glyph.height; ++row)
    glyph.setRow(row, rows.data() + static_cast<std::size_t>(row) * bytesPerRow);
  return glyph;
}

}  // namespace

std::string defaultBuiltinFontPath() { return TARN_VIEW_BUILTIN_FONT; }

BuiltinFont::BuiltinFont(std::string fontPath) : fontPath_(std::move(fontPath)) {}

BuiltinFont::~BuiltinFont() = default;

bool BuiltinFont::load(std::string& problem) {
  std::unique_ptr<cellpaint::OutlineFont> outline;
  try {
    outline = std::make_unique<cellpaint::OutlineFont>(fontPath_);
  } catch (const std::runtime_error&) {
    problem = "cannot open the font " + escapedText(fontPath_);
    return false;
  }
  // The advance of "M" is taken as every character's: the font is meant to
  // be monospaced, and each glyph is placed in its cell in any case.
  const double advance = outline->advanceInEms(U'M');
  if (advance <= 0.0) {
    problem = "the font " + escapedText(fontPath_) + " has no usable letter M";
    return false;
  }
  advanceInEms_ = advance;
  outline_ = std::move(outline);
  emptyCache();
  return true;
}

void BuiltinFont::emptyCache() {
  cache_.clear();
  cachedBytes_ = 0;
}

cellpaint::CellFace BuiltinFont::face(Units pitch, int dotsPerInch) const {
  const double pitchPoints = static_cast<double>(pitch) / unitsPerPoint;
  const bool compressed = isCompressedPitch(pitch);
  // The printer's fonts are drawn at their regular weight, stroke weight 0:
  // lighter than tarn's soft fonts, which are emboldened.
  cellpaint::CellFace face;
  face.dotsPerInch = dotsPerInch;
  face.pitch = static_cast<int>((pitch * dotsPerInch + unitsPerInch / 2) / unitsPerInch);
  // The cell is as high as the font, from three quarters of its height
  // above the baseline to a quarter below: box lines of Courier meet at 6
  // lines per inch, those of the 8.5-point line-printer font (35 dots high at
  // 300 dots per inch, rounded to the nearest dot) leave a gap there.
  const double heightPoints = compressed ? linePrinterHeightPoints : pitchPoints * courierHeightPerPitch;
  face.height = pixels(heightPoints, dotsPerInch);
  face.baseline = face.height * 3 / 4;
  // The outline is scaled so that its advance is the pitch; Courier keeps
  // the outline's proportions, the line-printer font is narrowed to its pitch.
  face.emWidthPoints = pitchPoints / advanceInEms_;
  face.emHeightPoints = compressed ? linePrinterHeightPoints : face.emWidthPoints;
  face.emboldenSixtyFourths = 0;
  const int lineThickness = compressed ? linePrinterLineThickness : courierLineThickness;
  face.lineThickness = scaledFrom300(lineThickness, dotsPerInch);
  face.doubleLineOffset = face.lineThickness;
  // The shading repeats dot by dot at 300 dots per inch, as in tarn's soft
  // fonts, and keeps that size on paper at finer resolutions.
  face.shadeSpot = scaledFrom300(1, dotsPerInch);
  return face;
}

const Glyph* BuiltinFont::glyph(int code, Units pitch, int dotsPerInch) {
  const auto key = std::make_tuple(code, pitch, dotsPerInch);
  auto found = cache_.find(key);
  if (found == cache_.end()) {
    const cellpaint::CellFace cellFace = face(pitch, dotsPerInch);
    std::optional<Glyph> made;
    if (cellFace.pitch <= 0 || cellFace.height <= 0) {
      // Too small to draw at this resolution.
    } else if (isPc8CellGraphic(code)) {
      made =
          fromCellPainter(cellpaint::drawCharacter(static_cast<std::uint8_t>(code), cellFace), dotsPerInch);
    } else if (const char32_t character = pc8ToUnicode(code); character != 0 && outline_ != nullptr) {
      made = renderOutline(character, cellFace);
    }
    // A glyph may be turned for a landscape sheet later, which takes as
    // much again; the entry itself is counted too.
    constexpr std::size_t entryBytes =
        sizeof(std::tuple<int, Units, int>) + sizeof(std::optional<Glyph>) + 64;
    cachedBytes_ += entryBytes + (made ? 2 * made->rasterBytes() : 0);
    found = cache_.emplace(key, std::move(made)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::optional<Glyph> BuiltinFont::renderOutline(char32_t character, const cellpaint::CellFace& cellFace) {
  try {
    std::optional<cellpaint::Glyph> rendered = outline_->render(character, cellFace);
    if (!rendered) return std::nullopt;
    return fromCellPainter(*rendered, cellFace.dotsPerInch);
  } catch (const std::runtime_error&) {
    // A character FreeType cannot draw is reported as missing.
    return std::nullopt;
  }
}

}  // namespace tarn::view
