// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarn::printer {

// A network printer's raw port from its device URI,
// socket://HOST[:PORT][/...][?...]: the host (an IPv6 address without its
// brackets) and the port, 9100 when none is given. False for any other URI
// or a port that is not a number from 1 to 65535.
[[nodiscard]] bool socketHostAndPort(std::string_view uri, std::string& host, std::string& port);

}  // namespace tarn::printer
