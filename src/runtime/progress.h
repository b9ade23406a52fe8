// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What tarn tells the program that runs it (a CUPS filter), one line each on
// the progress channel (platform::progressWrite), so that the program reads
// no person's console text. The console itself says the same in its own
// words and stays as it is. The lines:
//
//   page <number> <sheet>  a page starts printing: its number and the
//                          ordinal of its sheet, from 1
//   info <text>            a progress line of the console: a font loaded,
//                          a file read, characters replaced, the end
//   error <text>           a complaint line of the console (the lines tarn
//                          writes in its error colour)
//   end <sheets>           the job is wholly at the printer: the last line
//
// A text is one console line without its line end.

#include <cstdint>
#include <string_view>

namespace tarn {

enum class ProgressKind : std::uint8_t { info, error };

void reportPage(std::int64_t pageNumber, std::int64_t sheet);
void reportLine(ProgressKind kind, std::string_view text);
void reportEnd(std::int64_t sheets);

// An info line of a count and the words after it ("3" " characters had ...").
void reportCount(std::int64_t count, std::string_view words);

}  // namespace tarn
