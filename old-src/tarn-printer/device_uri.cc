// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_uri.h"

namespace tarn::printer {

bool socketHostAndPort(std::string_view uri, std::string& host, std::string& port) {
  constexpr std::string_view scheme = "socket://";
  if (!uri.starts_with(scheme)) {
    return false;
  }
  std::string_view rest = uri.substr(scheme.size());
  rest = rest.substr(0, rest.find_first_of("/?#"));
  std::string_view portText;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      return false;
    }
    host = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) {
      return false;
    }
    portText = rest.empty() ? std::string_view{} : rest.substr(1);
  } else {
    const std::size_t colon = rest.find(':');
    host = std::string(rest.substr(0, colon));
    portText = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  if (host.empty()) {
    return false;
  }
  // A bare colon with nothing after it lands here too, and gets the default port.
  if (portText.empty()) {
    port = "9100";
    return true;
  }
  int value = 0;
  for (char c : portText) {
    // The bound is tested before the next digit is added, so the value stays at or below 655359
    // and cannot overflow, however long the text.
    if (c < '0' || c > '9' || value > 65535) {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) {
    return false;
  }
  port = std::to_string(value);
  return true;
}

}  // namespace tarn::printer
