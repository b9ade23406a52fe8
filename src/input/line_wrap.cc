// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/line_wrap.h"

#include <algorithm>
#include <string_view>

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "common/print_state.h"
#include "input/text_reader.h"
#include "input/text_source.h"
#include "printer/line_room.h"

namespace tarn {

namespace {

// A slot whose left offset leaves no column gets no margin from the printer
// (it ignores a left margin at or past the right one), so tarn cannot tell
// where its lines stand: they are not cut by columns, only by the bytes the
// line buffer holds.
constexpr int unlimitedRoom = INT32_MAX / 2;

// The room of a line that begins on the reader's page, or, for its text
// after pagesAhead FFs, of the page that the last of them begins.
int roomOfPage(std::int64_t pagesAhead) {
  const int slot = slotOfPage(printState.pageNumber + pagesAhead, jobSettings.pagesPerSheet);
  const int room = lineRoom(jobSettings, textSource.paper, slot);
  return room > 0 ? room : unlimitedRoom;
}

// The next byte of the line being taken: what is left of a cut line first,
// then the file's. False at the end of both.
bool peekLineByte(std::uint8_t& byte) {
  TextReader& reader = textReader;
  if (carryingCutLine()) {
    byte = static_cast<std::uint8_t>(reader.carry[reader.carryPosition]);
    return true;
  }
  if (!reader.inputOpen || !haveByte()) {
    return false;
  }
  byte = reader.block[reader.blockPosition];
  return true;
}

void takeLineByte() {
  TextReader& reader = textReader;
  if (carryingCutLine()) {
    ++reader.carryPosition;
  } else {
    ++reader.blockPosition;
  }
}

// Keeps only the carried bytes not taken yet.
void dropTakenCarry() {
  TextReader& reader = textReader;
  reader.carry.assign(reader.carry.view().substr(reader.carryPosition));
  reader.carryPosition = 0;
}

// Ends a line that has no room for the byte that comes next. At a blank the
// line simply ends there, and the blanks that follow are dropped: they would
// only indent the continuation (and a line that ends after them has none).
// Otherwise the line is cut after its last blank, which is dropped in favour
// of the line end, and the word after it goes on in the next line; a word
// with no blank before it in the line is cut at the room's end.
void cutLine(std::uint8_t next, std::size_t lastBlank) {
  TextReader& reader = textReader;
  std::uint8_t byte = next;
  if (isBreakPoint(byte)) {
    while (peekLineByte(byte) && isBreakPoint(byte)) {
      takeLineByte();
    }
    if (peekLineByte(byte) && byte == carriageReturn) {
      takeLineByte();
      takeLineFeedAfterReturn();
    }
    dropTakenCarry();
    return;
  }
  if (lastBlank == std::string_view::npos) {
    dropTakenCarry();
    return;
  }
  BoundedString<lineTextCapacity> rest(reader.lineBuffer.view().substr(lastBlank + 1));
  rest.append(reader.carry.view().substr(reader.carryPosition));
  reader.carry = rest;
  reader.carryPosition = 0;
  reader.lineBuffer.assign(reader.lineBuffer.view().substr(0, lastBlank));
}

// Takes the run of plain bytes that comes next, as many as the line has
// room and bytes for, each of which takes one column: the bytes of the
// line that need no look one by one. Returns false at the end of the input.
bool takePlainRun(int room, LinePosition& position, std::size_t& lastBlank) {
  TextReader& reader = textReader;
  const std::uint8_t* run = nullptr;
  std::size_t available = 0;
  if (carryingCutLine()) {
    run = reinterpret_cast<const std::uint8_t*>(reader.carry.view().data()) + reader.carryPosition;
    available = reader.carry.size() - reader.carryPosition;
  } else if (reader.inputOpen && haveByte()) {
    run = reader.block.data() + reader.blockPosition;
    available = reader.blockLength - reader.blockPosition;
  } else {
    return false;
  }
  const std::size_t columnsLeft =
      position.column < room ? static_cast<std::size_t>(room - position.column) : 0;
  const std::size_t limit = std::min({available, lineTextCapacity - reader.lineBuffer.size(), columnsLeft});
  const std::size_t length = plainTextRun(run, limit);
  if (length == 0) {
    return true;
  }
  const std::string_view text(reinterpret_cast<const char*>(run), length);
  if (const std::size_t blank = text.rfind(' '); blank != std::string_view::npos) {
    lastBlank = reader.lineBuffer.size() + blank;
  }
  reader.lineBuffer.append(text);
  position.column += static_cast<int>(length);
  if (carryingCutLine()) {
    reader.carryPosition += length;
  } else {
    reader.blockPosition += length;
  }
  return true;
}

}  // namespace

bool carryingCutLine() { return textReader.carryPosition < textReader.carry.size(); }

// Plain text goes in runs (takePlainRun); the bytes that end a run (a
// control byte, a command, the byte past the room or the buffer) are looked
// at one by one.
void readWrappedLine() {
  TextReader& reader = textReader;
  reader.lineBuffer.clear();
  reader.formFeedAt = std::string_view::npos;
  std::int64_t pagesAhead = 0;
  int room = roomOfPage(pagesAhead);
  LinePosition position;
  std::size_t lastBlank = std::string_view::npos;
  std::uint8_t byte = 0;
  for (;;) {
    if (reader.wrapScan == WrapScan::runs && pclescape::atText(position.command) &&
        !takePlainRun(room, position, lastBlank)) {
      break;
    }
    if (!peekLineByte(byte)) {
      break;
    }
    if (byte == carriageReturn) {  // a carried byte is never a CR: this one is the file's
      takeLineByte();
      takeLineFeedAfterReturn();
      dropTakenCarry();
      return;
    }
    if (byte == endOfFileMark) {
      break;
    }
    if (reader.lineBuffer.size() == lineTextCapacity) {
      cutLine(byte, lastBlank);
      return;
    }
    if (byte == formFeed) {
      // The page ends here and the rest of the line begins the next one,
      // at the next slot's margin.
      if (reader.formFeedAt == std::string_view::npos) {
        reader.formFeedAt = reader.lineBuffer.size();
      }
      room = roomOfPage(++pagesAhead);
      position = LinePosition{};
      lastBlank = std::string_view::npos;
    } else {
      const LinePosition after = positionAfter(position, byte);
      if (after.column > room) {
        cutLine(byte, lastBlank);
        return;
      }
      if (isBreakPoint(byte)) {
        lastBlank = reader.lineBuffer.size();
      }
      position = after;
    }
    takeLineByte();
    reader.lineBuffer.append(static_cast<char>(byte));
  }
  dropTakenCarry();
}

}  // namespace tarn
