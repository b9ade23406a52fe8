// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's own font: chosen by symbol set and pitch.

#include <array>
#include <cmath>

#include "command_table.h"
#include "interpreter.h"

namespace tarn::view {

namespace {

FontSelection& selection(Interpreter& printer, FontSlot slot) {
  return printer.state().fonts[static_cast<std::size_t>(slot)];
}

// A font characteristic chooses the font by characteristics again: the slot
// leaves the soft font it had by ID for the printer's own font.
void chooseByCharacteristics(Interpreter& printer, FontSlot slot) {
  selection(printer, slot).softFontId.reset();
  if (printer.state().activeSlot == slot) printer.takeMotionIndexFromActiveFont();
}

void symbolSet(Interpreter& printer, const ParsedCommand& command, FontSlot slot) {
  const long number = command.value.integer();
  if (number < 0 || number > 2047) return;
  selection(printer, slot).symbolSet = symbolSetValue(static_cast<int>(number), command.parameter);
  chooseByCharacteristics(printer, slot);
}

// ESC ( <number><letter>: the primary symbol set, such as ESC ( 10 U (PC-8).
void primarySymbolSet(Interpreter& printer, const ParsedCommand& command) {
  symbolSet(printer, command, FontSlot::primary);
}

// ESC ) <number><letter>: the secondary symbol set.
void secondarySymbolSet(Interpreter& printer, const ParsedCommand& command) {
  symbolSet(printer, command, FontSlot::secondary);
}

// ESC & k <mode> S: pitch mode of the primary font; 0 10 characters per
// inch, 2 compressed (16.5 to 16.7), 4 elite (12).
void pitchMode(Interpreter& printer, const ParsedCommand& command) {
  Units pitch = 0;
  switch (command.value.integer()) {
    case 0:
      pitch = builtinTenPitch;
      break;
    case 2:
      pitch = builtinCompressedPitch;
      break;
    case 4:
      pitch = unitsPerInch / 12;
      break;
    default:
      return;
  }
  selection(printer, FontSlot::primary).builtinPitch = pitch;
  chooseByCharacteristics(printer, FontSlot::primary);
}

void pitch(Interpreter& printer, const ParsedCommand& command, FontSlot slot) {
  const double perInch = command.value.number;
  if (perInch < 0.1 || perInch > 576.0) return;
  selection(printer, slot).builtinPitch = static_cast<Units>(std::llround(unitsPerInch / perInch));
  chooseByCharacteristics(printer, slot);
}

// ESC ( s <characters per inch> H
void primaryPitch(Interpreter& printer, const ParsedCommand& command) {
  pitch(printer, command, FontSlot::primary);
}

// ESC ) s <characters per inch> H
void secondaryPitch(Interpreter& printer, const ParsedCommand& command) {
  pitch(printer, command, FontSlot::secondary);
}

// ESC ( s <value> P / V / S / B / T and the same with ")": spacing, height,
// style, stroke weight and typeface. The one built-in font is fixed-pitch,
// upright and medium, so these only choose it again.
void primaryCharacteristic(Interpreter& printer, const ParsedCommand&) {
  chooseByCharacteristics(printer, FontSlot::primary);
}

void secondaryCharacteristic(Interpreter& printer, const ParsedCommand&) {
  chooseByCharacteristics(printer, FontSlot::secondary);
}

constexpr std::array<CommandEntry, 15> commands{{
    {'(', 0, 0, primarySymbolSet},
    {')', 0, 0, secondarySymbolSet},
    {'&', 'k', 'S', pitchMode},
    {'(', 's', 'H', primaryPitch},
    {')', 's', 'H', secondaryPitch},
    {'(', 's', 'P', primaryCharacteristic},
    {'(', 's', 'V', primaryCharacteristic},
    {'(', 's', 'S', primaryCharacteristic},
    {'(', 's', 'B', primaryCharacteristic},
    {'(', 's', 'T', primaryCharacteristic},
    {')', 's', 'P', secondaryCharacteristic},
    {')', 's', 'V', secondaryCharacteristic},
    {')', 's', 'S', secondaryCharacteristic},
    {')', 's', 'B', secondaryCharacteristic},
    {')', 's', 'T', secondaryCharacteristic},
}};

}  // namespace

std::span<const CommandEntry> builtinFontCommands() { return commands; }

}  // namespace tarn::view
