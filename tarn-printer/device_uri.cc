// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_uri.h"

#include "hostport/host_port.h"

namespace tarn::printer {

bool socketHostAndPort(std::string_view uri, std::string& host, std::string& port) {
  constexpr std::string_view scheme = "socket://";
  if (!uri.starts_with(scheme)) {
    return false;
  }
  std::string_view rest = uri.substr(scheme.size());
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const hostport::HostAndPort parts = hostport::splitHostAndPort(rest);
  if (!parts.wellFormed || parts.host.empty()) {
    return false;
  }
  if (parts.port.empty()) {
    port = "9100";
  } else if (const int number = hostport::portNumber(parts.port); number != 0) {
    // Rebuilt from the number, so the caller gets plain decimal digits.
    port = std::to_string(number);
  } else {
    return false;
  }
  host = std::string(parts.host);
  return true;
}

}  // namespace tarn::printer
