// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tarn::printer {

// Connects to a network printer's raw port, trying each of the host's
// addresses in turn and giving each at most `eachAddress`, and none past
// `giveUp`. Returns the connected socket, non-blocking and closed on exec,
// or -1 when no address took the connection (or the host is not found).
[[nodiscard]] int connectToPrinter(const std::string& host, const std::string& port,
                                   std::chrono::milliseconds eachAddress,
                                   std::chrono::steady_clock::time_point giveUp);

// The two ends of a connection.
enum class SocketEnd : std::uint8_t { local, peer };

// The TCP port of this end of the connection (as getsockname says) or of
// the other end (getpeername); -1 for a socket that is not IPv4 or IPv6 or
// has no such end.
[[nodiscard]] int socketPort(int descriptor, SocketEnd end);

}  // namespace tarn::printer
