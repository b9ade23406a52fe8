// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/job_settings.h"
#include "papers/papers.h"

namespace tarn {

// The paper in the printer. tarn sends no paper command; the paper only
// decides how many columns a line has room for.
using Paper = papers::Paper;

// The columns of the font across the logical page: whole cells only, so
// that the last character of a line still lies wholly on the page.
[[nodiscard]] int pageColumns(char fontLetter, bool landscape, Paper paper);

// The columns a line of the slot has room for: from the slot's left offset
// to the right edge of the logical page, or to the nearest left offset of
// another slot of the sheet that stands to its right (two pages side by
// side: the left page ends where the right page begins). 0 when the offset
// leaves no column at all.
[[nodiscard]] int lineRoom(const JobSettings& settings, Paper paper, int slot);

}  // namespace tarn
