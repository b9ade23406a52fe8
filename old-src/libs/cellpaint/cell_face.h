// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn::cellpaint {

// How the characters of one fixed-pitch font fill their cells. Sizes are in
// dots at dotsPerInch unless a name says otherwise.
struct CellFace {
  int dotsPerInch = 300;
  int pitch = 0;     // the advance, also the cell's width
  int height = 0;    // the cell's height: box lines of cells stacked this far apart meet
  int baseline = 0;  // dots from the top of the cell down to the baseline

  // The outline font is scaled so that its em is this wide and this high,
  // and each stroke is thickened by emboldenSixtyFourths of a dot: 0 draws
  // the outline at its own weight.
  double emWidthPoints = 0.0;
  double emHeightPoints = 0.0;
  int emboldenSixtyFourths = 0;

  // The box-drawing characters' strokes, and the size of one square of the
  // shading patterns (1: the pattern alternates dot by dot).
  int lineThickness = 1;
  int doubleLineOffset = 1;  // each stroke of a double line lies this far from the centre line
  int shadeSpot = 1;
};

}  // namespace tarn::cellpaint
