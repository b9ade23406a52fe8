// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellpaint/box_drawing.h"

#include <array>
#include <stdexcept>

namespace tarn::cellpaint {

namespace {

enum class Stroke : std::uint8_t { none, single, twin };

// The four arms of a box-drawing character. In code page 866 both vertical
// arms share one stroke kind, and so do both horizontal arms.
struct Arms {
  Stroke up;
  Stroke down;
  Stroke left;
  Stroke right;
};

constexpr Stroke o = Stroke::none;
constexpr Stroke s = Stroke::single;
constexpr Stroke d = Stroke::twin;

// The box-drawing characters 0xB3..0xDA: up, down, left, right.
constexpr std::array<Arms, 0xDA - 0xB3 + 1> boxArms = {{
    {s, s, o, o},  // B3 │
    {s, s, s, o},  // B4 ┤
    {s, s, d, o},  // B5 ╡
    {d, d, s, o},  // B6 ╢
    {o, d, s, o},  // B7 ╖
    {o, s, d, o},  // B8 ╕
    {d, d, d, o},  // B9 ╣
    {d, d, o, o},  // BA ║
    {o, d, d, o},  // BB ╗
    {d, o, d, o},  // BC ╝
    {d, o, s, o},  // BD ╜
    {s, o, d, o},  // BE ╛
    {o, s, s, o},  // BF ┐
    {s, o, o, s},  // C0 └
    {s, o, s, s},  // C1 ┴
    {o, s, s, s},  // C2 ┬
    {s, s, o, s},  // C3 ├
    {o, o, s, s},  // C4 ─
    {s, s, s, s},  // C5 ┼
    {s, s, o, d},  // C6 ╞
    {d, d, o, s},  // C7 ╟
    {d, o, o, d},  // C8 ╚
    {o, d, o, d},  // C9 ╔
    {d, o, d, d},  // CA ╩
    {o, d, d, d},  // CB ╦
    {d, d, o, d},  // CC ╠
    {o, o, d, d},  // CD ═
    {d, d, d, d},  // CE ╬
    {s, o, d, d},  // CF ╧
    {d, o, s, s},  // D0 ╨
    {o, s, d, d},  // D1 ╤
    {o, d, s, s},  // D2 ╥
    {d, o, o, s},  // D3 ╙
    {s, o, o, d},  // D4 ╘
    {o, s, o, d},  // D5 ╒
    {o, d, o, s},  // D6 ╓
    {d, d, s, s},  // D7 ╫
    {s, s, d, d},  // D8 ╪
    {s, o, s, o},  // D9 ┘
    {o, s, o, s},  // DA ┌
}};

constexpr std::uint8_t firstBoxCode = 0xB3;
constexpr std::uint8_t lastBoxCode = 0xDA;

// A span of dots [low, high) across a line's direction.
struct Span {
  int low;
  int high;
};

// The strokes of one axis (the vertical arms or the horizontal arms) across
// that axis: the whole band that they cover and, for a double line, the
// channel of white between its two strokes.
struct Profile {
  Stroke kind;
  int centre;
  Span band;
  Span channel;
};

Profile makeProfile(Stroke kind, int centre, const CellFace& cell) {
  const auto strokeAt = [&cell](int middle) {
    const int low = middle - cell.lineThickness / 2;
    return Span{low, low + cell.lineThickness};
  };
  Profile profile{kind, centre, {centre, centre}, {centre, centre}};
  if (kind == Stroke::single) {
    profile.band = strokeAt(centre);
  } else if (kind == Stroke::twin) {
    const Span first = strokeAt(centre - cell.doubleLineOffset);
    const Span second = strokeAt(centre + cell.doubleLineOffset);
    profile.band = {first.low, second.high};
    profile.channel = {first.high, second.low};
  }
  return profile;
}

// How far an arm reaches into the crossing: up to the centre when nothing
// crosses it, else over the whole band of the crossing strokes.
struct Reach {
  int towardsLow;   // an arm coming from the high edge ends here
  int towardsHigh;  // an arm coming from the low edge ends here
};

Reach armReach(const Profile& crossing) {
  if (crossing.kind == Stroke::none) {
    return {crossing.centre, crossing.centre};
  }
  return {crossing.band.low, crossing.band.high};
}

// Where the white channel of a double arm ends inside the crossing. Against
// a double crossing it runs on through the crossing's channel, so that the
// inner strokes meet at corners and break where lines cross. Against a single
// crossing it stops short of the single stroke when the arm has no opposite
// arm (the stroke closes the end), and runs through to the centre when it
// does (the stroke is cut between the two strokes of the through line).
Reach channelReach(const Profile& crossing, bool oppositeArmPresent) {
  switch (crossing.kind) {
    case Stroke::twin:
      return {crossing.channel.low, crossing.channel.high};
    case Stroke::single:
      if (!oppositeArmPresent) {
        return {crossing.band.high, crossing.band.low};
      }
      return {crossing.centre, crossing.centre};
    case Stroke::none:
      break;
  }
  return {crossing.centre, crossing.centre};
}

// One arm runs from one edge of the cell to the crossing. Its band is painted
// first and its channel, if any, cleared afterwards for all arms together.
void paintVerticalArm(Bitmap& bitmap, bool fromTop, const Profile& own, const Profile& crossing) {
  const Reach reach = armReach(crossing);
  const int top = fromTop ? 0 : reach.towardsLow;
  const int bottom = fromTop ? reach.towardsHigh : bitmap.height();
  bitmap.fillRectangle(own.band.low, top, own.band.high, bottom, true);
}

void paintHorizontalArm(Bitmap& bitmap, bool fromLeft, const Profile& own, const Profile& crossing) {
  const Reach reach = armReach(crossing);
  const int left = fromLeft ? 0 : reach.towardsLow;
  const int right = fromLeft ? reach.towardsHigh : bitmap.width();
  bitmap.fillRectangle(left, own.band.low, right, own.band.high, true);
}

void clearVerticalChannel(Bitmap& bitmap, bool fromTop, const Profile& own, const Profile& crossing,
                          bool oppositeArmPresent) {
  const Reach reach = channelReach(crossing, oppositeArmPresent);
  const int top = fromTop ? 0 : reach.towardsLow;
  const int bottom = fromTop ? reach.towardsHigh : bitmap.height();
  bitmap.fillRectangle(own.channel.low, top, own.channel.high, bottom, false);
}

void clearHorizontalChannel(Bitmap& bitmap, bool fromLeft, const Profile& own, const Profile& crossing,
                            bool oppositeArmPresent) {
  const Reach reach = channelReach(crossing, oppositeArmPresent);
  const int left = fromLeft ? 0 : reach.towardsLow;
  const int right = fromLeft ? reach.towardsHigh : bitmap.width();
  bitmap.fillRectangle(left, own.channel.low, right, own.channel.high, false);
}

// The horizontal centre line of the cell, on which horizontal strokes lie.
int horizontalCentre(const CellFace& cell) { return cell.height / 2; }
int verticalCentre(const CellFace& cell) { return cell.pitch / 2; }

Bitmap drawBox(const Arms& arms, const CellFace& cell) {
  Bitmap bitmap(cell.pitch, cell.height);
  const Stroke verticalKind = arms.up != Stroke::none ? arms.up : arms.down;
  const Stroke horizontalKind = arms.left != Stroke::none ? arms.left : arms.right;
  const Profile vertical = makeProfile(verticalKind, verticalCentre(cell), cell);
  const Profile horizontal = makeProfile(horizontalKind, horizontalCentre(cell), cell);

  if (arms.up != Stroke::none) paintVerticalArm(bitmap, true, vertical, horizontal);
  if (arms.down != Stroke::none) paintVerticalArm(bitmap, false, vertical, horizontal);
  if (arms.left != Stroke::none) paintHorizontalArm(bitmap, true, horizontal, vertical);
  if (arms.right != Stroke::none) paintHorizontalArm(bitmap, false, horizontal, vertical);

  if (arms.up == Stroke::twin) {
    clearVerticalChannel(bitmap, true, vertical, horizontal, arms.down != Stroke::none);
  }
  if (arms.down == Stroke::twin) {
    clearVerticalChannel(bitmap, false, vertical, horizontal, arms.up != Stroke::none);
  }
  if (arms.left == Stroke::twin) {
    clearHorizontalChannel(bitmap, true, horizontal, vertical, arms.right != Stroke::none);
  }
  if (arms.right == Stroke::twin) {
    clearHorizontalChannel(bitmap, false, horizontal, vertical, arms.left != Stroke::none);
  }
  return bitmap;
}

// Shading by a fixed pattern of squares shadeSpot dots wide laid on the
// cell's own coordinates, one in four, two in four and three in four squares
// black.
enum class Shade { light, medium, dark };

Bitmap drawShade(Shade shade, const CellFace& cell) {
  Bitmap bitmap(cell.pitch, cell.height);
  const int spot = cell.shadeSpot > 0 ? cell.shadeSpot : 1;
  // A row depends only on whether it crosses an even row of squares, so the
  // two kinds of row are drawn once and copied: a huge cell costs no more
  // than its bytes.
  Bitmap rows(cell.pitch, 2);
  for (int kind = 0; kind < 2; ++kind) {
    const bool evenRow = kind == 0;
    for (int x = 0; x < cell.pitch; ++x) {
      const bool evenColumn = (x / spot) % 2 == 0;
      bool black = false;
      switch (shade) {
        case Shade::light:
          black = evenColumn && evenRow;
          break;
        case Shade::medium:
          black = evenColumn == evenRow;
          break;
        case Shade::dark:
          black = evenColumn || evenRow;
          break;
      }
      rows.setDot(x, kind, black);
    }
  }
  const auto bytesPerRow = static_cast<std::size_t>(rows.bytesPerRow());
  for (int y = 0; y < cell.height; ++y) {
    const std::size_t kind = (y / spot) % 2 == 0 ? 0 : 1;
    bitmap.setPackedRow(y, rows.packedRows().data() + kind * bytesPerRow);
  }
  return bitmap;
}

}  // namespace

bool isDrawnCharacter(std::uint8_t code) { return code >= 0xB0 && code <= 0xDF; }

Glyph drawCharacter(std::uint8_t code, const CellFace& cell) {
  if (!isDrawnCharacter(code)) {
    throw std::invalid_argument("not a drawn character");
  }
  Bitmap bitmap(cell.pitch, cell.height);
  const int middleRow = cell.height / 2;
  const int middleColumn = cell.pitch / 2;
  switch (code) {
    case 0xB0:
      bitmap = drawShade(Shade::light, cell);
      break;
    case 0xB1:
      bitmap = drawShade(Shade::medium, cell);
      break;
    case 0xB2:
      bitmap = drawShade(Shade::dark, cell);
      break;
    case 0xDB:  // full block
      bitmap.fillRectangle(0, 0, cell.pitch, cell.height, true);
      break;
    case 0xDC:  // lower half block
      bitmap.fillRectangle(0, middleRow, cell.pitch, cell.height, true);
      break;
    case 0xDD:  // left half block
      bitmap.fillRectangle(0, 0, middleColumn, cell.height, true);
      break;
    case 0xDE:  // right half block
      bitmap.fillRectangle(middleColumn, 0, cell.pitch, cell.height, true);
      break;
    case 0xDF:  // upper half block
      bitmap.fillRectangle(0, 0, cell.pitch, middleRow, true);
      break;
    default:
      if (code < firstBoxCode || code > lastBoxCode) {
        throw std::invalid_argument("not a drawn character");
      }
      bitmap = drawBox(boxArms[code - firstBoxCode], cell);
      break;
  }
  return Glyph{bitmap, 0, cell.baseline};
}

}  // namespace tarn::cellpaint
