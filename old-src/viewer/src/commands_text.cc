// SPDX-License-Identifier: GPL-3.0-or-later
// Text and cursor: margins in columns, cursor moves, motion indexes, wrap.

#include <algorithm>
#include <array>
#include <cmath>

#include "command_table.h"
#include "interpreter.h"

namespace tarn::view {

namespace {

constexpr Units unitsPerHmiStep = unitsPerInch / 120;

Units rounded(double units) { return static_cast<Units>(std::llround(units)); }

// Moves a cursor coordinate to `value` (or by it, when it carries a sign).
Units moved(Units from, const CommandValue& value, Units unitsPerStep, Units origin) {
  const Units distance = rounded(value.number * static_cast<double>(unitsPerStep));
  return value.relative() ? from + distance : origin + distance;
}

// ESC & a <column> L: the left margin at the left edge of the column.
void leftMargin(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  const Units margin = static_cast<Units>(command.value.integer()) * state.horizontalMotionIndex;
  if (margin < 0 || margin >= state.rightMargin) return;
  state.leftMargin = margin;
  state.cursorX = std::max(state.cursorX, margin);
}

// ESC & a <column> M: the right margin at the right edge of the column.
void rightMargin(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  const Units margin =
      std::min((static_cast<Units>(command.value.integer()) + 1) * state.horizontalMotionIndex,
               printer.geometry().logicalWidth());
  if (margin <= state.leftMargin) return;
  state.rightMargin = margin;
}

// ESC 9: both horizontal margins back to the edges of the logical page.
void clearMargins(Interpreter& printer) {
  printer.state().leftMargin = 0;
  printer.state().rightMargin = printer.geometry().logicalWidth();
}

// ESC & a [+|-]<row> R: row 0 is the first line, 3/4 VMI below the top margin.
void row(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  state.cursorY = moved(state.cursorY, command.value, state.verticalMotionIndex, printer.firstLineY());
  printer.clampCursor();
}

// ESC & a [+|-]<column> C
void column(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  state.cursorX = moved(state.cursorX, command.value, state.horizontalMotionIndex, 0);
  printer.clampCursor();
}

// ESC & a [+|-]<decipoints> H
void horizontalDecipoints(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  state.cursorX = moved(state.cursorX, command.value, unitsPerDecipoint, 0);
  printer.clampCursor();
}

// ESC & a [+|-]<decipoints> V: absolute positions count from the top margin.
void verticalDecipoints(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  state.cursorY = moved(state.cursorY, command.value, unitsPerDecipoint, state.topMargin);
  printer.clampCursor();
}

// ESC * p [+|-]<units> X
void horizontalUnits(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  state.cursorX = moved(state.cursorX, command.value, state.unitsPerPclUnit, 0);
  printer.clampCursor();
}

// ESC * p [+|-]<units> Y: never ejects a page; the cursor stops at the edge
// of the logical page. Absolute positions count from the top margin.
void verticalUnits(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  state.cursorY = moved(state.cursorY, command.value, state.unitsPerPclUnit, state.topMargin);
  printer.clampCursor();
}

// ESC & k <1/120 inch> H: HMI until the next font change.
void horizontalMotionIndex(Interpreter& printer, const ParsedCommand& command) {
  if (command.value.number >= 0) {
    printer.state().horizontalMotionIndex = rounded(command.value.number * unitsPerHmiStep);
  }
}

// ESC & l <1/48 inch> C: VMI.
void verticalMotionIndex(Interpreter& printer, const ParsedCommand& command) {
  const Units vmi = rounded(command.value.number * unitsPerVmiStep);
  if (vmi > 0 && vmi <= printer.geometry().logicalLength()) printer.state().verticalMotionIndex = vmi;
}

// ESC & l <lines per inch> D: VMI as lines per inch.
void linesPerInch(Interpreter& printer, const ParsedCommand& command) {
  const long perInch = command.value.integer();
  if (perInch > 0 && perInch <= 48) printer.state().verticalMotionIndex = unitsPerInch / perInch;
}

// ESC & s <switch> C: end-of-line wrap, 0 on, 1 off (the default).
void endOfLineWrap(Interpreter& printer, const ParsedCommand& command) {
  const long value = command.value.integer();
  if (value == 0 || value == 1) printer.state().endOfLineWrap = value == 0;
}

// ESC & k <mode> G: line termination; 1 CR = CR LF, 2 LF and FF with CR
// before them, 3 both.
void lineTermination(Interpreter& printer, const ParsedCommand& command) {
  const long mode = command.value.integer();
  if (mode >= 0 && mode <= 3) printer.state().lineTermination = static_cast<int>(mode);
}

// ESC & p <count> X <bytes>: transparent print data, every byte a character.
void transparentPrintData(Interpreter& printer, const ParsedCommand& command) {
  for (const std::uint8_t byte : command.data) printer.printCharacter(byte);
}

// ESC =: half a line feed.
void halfLineFeed(Interpreter& printer) {
  printer.state().cursorY += printer.state().verticalMotionIndex / 2;
  printer.clampCursor();
}

constexpr std::array<CommandEntry, 14> commands{{
    {'&', 'a', 'L', leftMargin},
    {'&', 'a', 'M', rightMargin},
    {'&', 'a', 'R', row},
    {'&', 'a', 'C', column},
    {'&', 'a', 'H', horizontalDecipoints},
    {'&', 'a', 'V', verticalDecipoints},
    {'*', 'p', 'X', horizontalUnits},
    {'*', 'p', 'Y', verticalUnits},
    {'&', 'k', 'H', horizontalMotionIndex},
    {'&', 'k', 'G', lineTermination},
    {'&', 'l', 'C', verticalMotionIndex},
    {'&', 'l', 'D', linesPerInch},
    {'&', 's', 'C', endOfLineWrap},
    {'&', 'p', 'X', transparentPrintData},
}};

constexpr std::array<TwoCharacterEntry, 2> twoCharacterCommands{{{'9', clearMargins}, {'=', halfLineFeed}}};

}  // namespace

std::span<const CommandEntry> textCommands() { return commands; }
std::span<const TwoCharacterEntry> textTwoCharacterCommands() { return twoCharacterCommands; }

}  // namespace tarn::view
