// SPDX-License-Identifier: GPL-3.0-or-later
#include "quoted_value.h"

namespace tarn::quoting {

// Replaces byte for byte, testing the limit before each append, so a result holds at most limit +
// 3 characters, 43 by default.
std::string quotedForMessage(std::string_view value, std::size_t limit) {
  std::string text;
  for (const char c : value) {
    if (text.size() == limit) {
      text += "...";
      break;
    }
    text += (c >= ' ' && c <= '~' && c != '"') ? c : '?';
  }
  return text;
}

}  // namespace tarn::quoting
