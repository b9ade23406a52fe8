// SPDX-License-Identifier: GPL-3.0-or-later
#include "state_text.h"

namespace tarn::printer {

std::string stateValue(std::string_view value, std::size_t limit) {
  std::size_t length = value.size() < limit ? value.size() : limit;
  // Not inside a UTF-8 sequence: back up over continuation bytes to the
  // start of the cut character.
  if (length < value.size()) {
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) {
      --length;
    }
  }
  std::string text(value.substr(0, length));
  for (char& c : text) {
    if (c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  return text;
}

std::string stateOption(std::string_view name, std::string_view value, std::size_t limit) {
  std::string text = " ";
  text += name;
  text += "=\"";
  for (char c : stateValue(value, limit)) {
    if (c == '\\' || c == '"') {
      text += '\\';
    }
    text += c;
  }
  text += '"';
  return text;
}

}  // namespace tarn::printer
