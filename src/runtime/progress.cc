// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/progress.h"

#include "common/bounded_string.h"
#include "platform/platform.h"

namespace tarn {

namespace {

// A console line is at most a few hundred bytes; a longer one is cut, and
// the line end is always kept.
using ProgressLine = BoundedString<512>;

void send(ProgressLine& line) {
  if (line.full()) {
    line.set(line.size() - 1, '\n');
  } else {
    line.append('\n');
  }
  platform::progressWrite(line.view());
}

}  // namespace

void reportPage(std::int64_t pageNumber, std::int64_t sheet) {
  ProgressLine line("page ");
  line.append(DecimalText(pageNumber).view());
  line.append(' ');
  line.append(DecimalText(sheet).view());
  send(line);
}

void reportLine(ProgressKind kind, std::string_view text) {
  ProgressLine line(kind == ProgressKind::error ? "error " : "info ");
  // A line end inside the text would start a line of its own.
  for (char c : text) {
    line.append(c == '\n' || c == '\r' ? ' ' : c);
  }
  send(line);
}

void reportCount(std::int64_t count, std::string_view words) {
  BoundedString<200> text(DecimalText(count).view());
  text.append(words);
  reportLine(ProgressKind::info, text.view());
}

void reportEnd(std::int64_t sheets) {
  ProgressLine line("end ");
  line.append(DecimalText(sheets).view());
  send(line);
}

}  // namespace tarn
