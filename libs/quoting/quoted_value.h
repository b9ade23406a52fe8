// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::quoting {

// The longest part of a value a message quotes.
inline constexpr std::size_t quotedLength = 40;

// A value from a job made safe to quote between double quotes in a message
// that a scheduler's log, a web page or a client shows: printable ASCII only,
// every other byte and the double quote itself as "?" (no line end may start
// a message of its own), cut after `limit` characters with "..." after the cut.
[[nodiscard]] std::string quotedForMessage(std::string_view value, std::size_t limit = quotedLength);

}  // namespace tarn::quoting
