// SPDX-License-Identifier: GPL-3.0-or-later
// Job control and page format: reset, orientation, paper, margins of the
// text area, units.

#include <array>

#include "command_table.h"
#include "interpreter.h"

namespace tarn::view {

namespace {

constexpr int pageSizeLetter = 2;
constexpr int pageSizeA4 = 26;

// ESC E
void reset(Interpreter& printer) { printer.resetPrinter(); }

// ESC % -12345 X (universal exit language): the job ends, the printer resets.
void universalExit(Interpreter& printer, const ParsedCommand& command) {
  if (command.value.integer() == -12345) printer.resetPrinter();
}

// ESC & l <orientation> O: 0 portrait, 1 landscape; margins, text length and
// cursor start again, soft fonts stay.
void orientation(Interpreter& printer, const ParsedCommand& command) {
  const long value = command.value.integer();
  if (value != 0 && value != 1) {
    printer.noteOnce("orientation " + std::to_string(value) + " is not printed; the page stays as it was");
    return;
  }
  printer.setPageFormat(printer.state().paper, value == 1 ? Orientation::landscape : Orientation::portrait);
}

// ESC & l <size> A: 2 Letter, 26 A4.
void pageSize(Interpreter& printer, const ParsedCommand& command) {
  const long value = command.value.integer();
  if (value == pageSizeLetter || value == pageSizeA4) {
    printer.setPageFormat(value == pageSizeLetter ? Paper::letter : Paper::a4, printer.state().orientation);
  } else {
    printer.noteOnce("page size " + std::to_string(value) + " is not loaded; the paper stays as it was");
  }
}

// ESC & l <source> H: a paper source change prints the page in progress.
void paperSource(Interpreter& printer, const ParsedCommand&) { printer.ejectPageIfMarked(); }

// ESC & l <lines> E: the top margin, in lines of the current VMI, with the
// text length that goes with it.
void topMargin(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  const Units margin = static_cast<Units>(command.value.integer()) * state.verticalMotionIndex;
  if (margin < 0 || margin > printer.geometry().logicalLength()) return;
  state.topMargin = margin;
  state.textLengthLines = static_cast<int>(printer.defaultTextLengthLines());
}

// ESC & l <lines> F: the text length, in lines below the top margin.
void textLength(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  const long lines = command.value.integer();
  if (lines <= 0 || state.topMargin + lines * state.verticalMotionIndex > printer.geometry().logicalLength())
    return;
  state.textLengthLines = static_cast<int>(lines);
}

// ESC & l <switch> L: perforation skip, 1 on (the default), 0 off.
void perforationSkip(Interpreter& printer, const ParsedCommand& command) {
  const long value = command.value.integer();
  if (value == 0 || value == 1) printer.state().perforationSkip = value == 1;
}

// ESC & l <copies> X: every sheet is shown once however many copies are asked.
void copies(Interpreter& printer, const ParsedCommand& command) {
  if (command.value.integer() > 1) {
    printer.noteOnce(std::to_string(command.value.integer()) + " copies asked for; each sheet is drawn once");
  }
}

// ESC & u <units per inch> D: the PCL unit of ESC * p and the like.
void unitOfMeasure(Interpreter& printer, const ParsedCommand& command) {
  const long perInch = command.value.integer();
  if (perInch >= 96 && perInch <= unitsPerInch && unitsPerInch % perInch == 0) {
    printer.state().unitsPerPclUnit = unitsPerInch / perInch;
  }
}

constexpr std::array<CommandEntry, 9> commands{{
    {'%', 0, 'X', universalExit},
    {'&', 'l', 'O', orientation},
    {'&', 'l', 'A', pageSize},
    {'&', 'l', 'H', paperSource},
    {'&', 'l', 'E', topMargin},
    {'&', 'l', 'F', textLength},
    {'&', 'l', 'L', perforationSkip},
    {'&', 'l', 'X', copies},
    {'&', 'u', 'D', unitOfMeasure},
}};

constexpr std::array<TwoCharacterEntry, 1> twoCharacterCommands{{{'E', reset}}};

}  // namespace

std::span<const CommandEntry> jobControlCommands() { return commands; }
std::span<const TwoCharacterEntry> jobControlTwoCharacterCommands() { return twoCharacterCommands; }

}  // namespace tarn::view
