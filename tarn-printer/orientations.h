// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <array>

namespace tarn::printer {

// The orientations this printer's jobs print in: portrait, landscape, and
// none, where the printer picks (a text job is then portrait). tarn turns
// no page upside down: a text job in a reverse orientation is refused. The
// printer offers these (orientation-requested-supported), its settings page
// too, and a default may be only one of them.
struct PrintedOrientation {
  ipp_orient_t value;
  const char* label;  // as the settings page names it
};

constexpr std::array<PrintedOrientation, 3> printedOrientations = {{
    {IPP_ORIENT_PORTRAIT, "Portrait"},
    {IPP_ORIENT_LANDSCAPE, "Landscape"},
    {IPP_ORIENT_NONE, "None"},
}};

[[nodiscard]] constexpr bool isPrintedOrientation(int value) {
  for (const PrintedOrientation& orientation : printedOrientations) {
    if (static_cast<int>(orientation.value) == value) {
      return true;
    }
  }
  return false;
}

}  // namespace tarn::printer
