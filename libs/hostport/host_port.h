// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace tarn::hostport {

// A TCP port as a user writes it: decimal digits only, 1..65535. Returns the
// number, or 0 for anything else (an empty port, a sign, a service name, a
// number out of range), which is refused rather than handed to the resolver:
// that would wrap a large number around to some other port, or wait for ever
// on port 0.
[[nodiscard]] constexpr int portNumber(std::string_view text) {
  if (text.empty()) return 0;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 65535) return 0;
  }
  return value;
}

// HOST, HOST:PORT, [ADDRESS] or [ADDRESS]:PORT: the host (an IPv6 address
// without its brackets) and the port's text, empty when none is given.
struct HostAndPort {
  std::string_view host;
  std::string_view port;
  bool portGiven = false;   // a ":" came before the port, which may be empty
  bool wellFormed = false;  // false: a "[" without "]", something else than
                            // ":PORT" after the "]", or an IPv6 address
                            // without brackets (more than one ":")
};

[[nodiscard]] constexpr HostAndPort splitHostAndPort(std::string_view text) {
  HostAndPort parts;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return parts;
    parts.host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return parts;
      parts.port = rest.substr(1);
      parts.portGiven = true;
    }
    parts.wellFormed = true;
    return parts;
  }
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) return parts;
  parts.host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    parts.port = text.substr(colon + 1);
    parts.portGiven = true;
  }
  parts.wellFormed = true;
  return parts;
}

}  // namespace tarn::hostport
