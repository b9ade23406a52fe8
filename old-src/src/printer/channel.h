// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarn {

// Every byte for the printer leaves through these. A byte the printer does
// not take within its time-out is offered again, without limit; a hard
// printer error ends the program with the run-time error report.

// One byte; pageDirty is left alone.
void sendByte(std::uint8_t byte);

// The first count bytes of a buffer, in order; pageDirty is left alone.
void sendBytes(const std::uint8_t* bytes, std::size_t count);

// The first count bytes of printBuffer; pageDirty is left alone.
void sendBlock(std::uint16_t count);

// Each byte unchanged; a non-empty string marks the sheet as having output.
void sendRaw(std::string_view text);

// Like sendRaw, but with line spacing on each LF becomes the line-motion command.
void sendText(std::string_view text);

// sendText of a string of one byte.
void sendTextByte(std::uint8_t byte);

}  // namespace tarn
