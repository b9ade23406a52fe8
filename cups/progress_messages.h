// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn::cups {

// The scheduler's kinds of message, by their prefixes.
enum class MessageKind { info, error, debug };

[[nodiscard]] std::string_view prefixOf(MessageKind kind);

struct Message {
  MessageKind kind;
  std::string text;
};

// Turns what tarn says about the job into the scheduler's messages, one
// "PREFIX: text" line each. The meaning comes from tarn's progress channel
// (runtime/progress.h), never from the words of its console: a page line
// becomes INFO: and counts its sheet, an info line INFO:, the first error
// line ERROR: (later ones DEBUG:, so that the job's state message stays the
// complaint itself), the end line says the stream is complete. tarn's
// console goes to the log as DEBUG: lines, as it is, after tarn's own
// messages when tarn has ended: two pipes have no order between them, and so
// the messages of a job are the same every time.
struct ProgressTranslator {
  // The job's title, which the messages show where tarn names the document
  // by the name it reads it under, /dev/stdin; nothing changes when empty.
  std::string documentName;
  // Where tarn's printer, its standard output, is kept: the held stream's
  // directory. A failing write there is that directory's fault (a full
  // disk), which the messages say in place of tarn's "(standard output)".
  std::string holdingPlace;
  std::string pendingProgress;
  std::string pendingConsole;
  std::vector<Message> messages;      // taken away by the caller
  std::vector<Message> consoleLines;  // tarn's console, kept until the end
  std::size_t consoleBytes = 0;
  int sheets = 0;  // the sheets tarn started, from its page lines
  bool errorSeen = false;
  bool endSeen = false;  // the stream is complete
};

// Takes the next piece of the progress channel.
void takeProgressText(ProgressTranslator& translator, std::string_view text);

// Takes the next piece of tarn's console.
void takeConsoleText(ProgressTranslator& translator, std::string_view text);

// Ends the last lines that had no line end, and passes tarn's console on.
void finishTexts(ProgressTranslator& translator);

// The messages as the scheduler's lines, "PREFIX: text" each.
[[nodiscard]] std::string messageLines(const std::vector<Message>& messages);

// One message line: the prefix, a blank, the text with every control byte as
// "?", cut to a length the scheduler takes, and a line end.
[[nodiscard]] std::string messageLine(std::string_view prefix, std::string_view text);

}  // namespace tarn::cups
