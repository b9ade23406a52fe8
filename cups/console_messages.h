// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarn::cups {

// Turns tarn's console, as it comes in, into the scheduler's messages: one
// "PREFIX: text" line per console line. Progress becomes INFO:, the first
// complaint ERROR: (the usage text and the closing words after it DEBUG:,
// so that the job's state message stays the complaint itself), the banner
// DEBUG:. The page lines are counted: tarn ends one when a sheet is done.
struct ConsoleTranslator {
  // The job's title, which the messages show where tarn names the document
  // by the name it reads it under, /dev/stdin; nothing changes when empty.
  std::string documentName;
  // Where tarn's printer, its standard output, is kept: the held stream's
  // directory. A failing write there is that directory's fault (a full
  // disk), which the messages say in place of tarn's "(standard output)".
  std::string holdingPlace;
  std::string pendingLine;
  std::string messages;  // complete message lines, taken away by the caller
  int sheets = 0;
  bool errorSeen = false;
  bool endSeen = false;  // " The end.": the printer stream is complete
};

// Takes the next piece of console text.
void takeConsoleText(ConsoleTranslator& translator, std::string_view text);

// Ends a last line that had no line end.
void finishConsoleText(ConsoleTranslator& translator);

// One message line: the prefix, a blank, the text with every control byte as
// "?", cut to a length the scheduler takes, and a line end.
[[nodiscard]] std::string messageLine(std::string_view prefix, std::string_view text);

}  // namespace tarn::cups
