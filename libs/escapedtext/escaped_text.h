// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarn::text {

// Returns the bytes as they may be shown on a terminal: every control byte
// (C0, DEL, and C1 whether as a raw byte or as a UTF-8 character) and every
// byte that is no part of well-formed UTF-8 is written as \xHH, so that
// nothing a job carries can move the cursor, set a window title or start
// an escape sequence. Well-formed UTF-8 text passes unchanged.
std::string escapedText(std::string_view bytes);

}  // namespace tarn::text
