// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text of the state file, in the format PAPPL's loader reads: one
// directive a line ("Name value" or "Name name=\"value\" ..."), each line
// read into a buffer of 2048 bytes, CR and LF both ending a line. Pure: the
// saving that walks the system is state_file.cc.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::printer {

// The longest line the loader reads whole, without its line feed.
inline constexpr std::size_t stateLineLimit = 2047;

// The most of a name (a job's, a user's: IPP's limit) and of a text (a
// location, an organisation) that is kept.
inline constexpr std::size_t stateNameLimit = 255;
inline constexpr std::size_t stateTextLimit = 1023;

// The value as the loader will read it back: each CR and LF (which would end
// the line and start a directive of the client's making) becomes a space,
// and it is cut to at most `limit` bytes, not inside a UTF-8 sequence.
// Every other byte stays as it is.
[[nodiscard]] std::string stateValue(std::string_view value, std::size_t limit);

// ` name="value"`, the value made safe as stateValue does and with \ and "
// escaped, as the loader's option parser reads it.
[[nodiscard]] std::string stateOption(std::string_view name, std::string_view value, std::size_t limit);

}  // namespace tarn::printer
