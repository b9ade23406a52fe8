// SPDX-License-Identifier: GPL-3.0-or-later
// Soft fonts: font IDs, character codes, font control, the font header and
// character downloads, and selection by ID.

#include <array>

#include "command_table.h"
#include "interpreter.h"

namespace tarn::view {

namespace {

constexpr long largestFontId = 32767;
constexpr long largestCharacterCode = 65535;

std::string fontName(int id) { return "soft font " + std::to_string(id); }

// ESC * c <id> D: the font ID the following downloads and controls refer to.
void fontId(Interpreter& printer, const ParsedCommand& command) {
  const long id = command.value.integer();
  if (id < 0 || id > largestFontId) {
    printer.noteOnce("font ID " + std::to_string(id) + " outside 0..32767");
    return;
  }
  printer.state().fontId = static_cast<int>(id);
}

// ESC * c <code> E: the character code of the next character download.
void characterCode(Interpreter& printer, const ParsedCommand& command) {
  const long code = command.value.integer();
  if (code < 0 || code > largestCharacterCode) {
    printer.noteOnce("character code " + std::to_string(code) + " outside 0..65535");
    return;
  }
  printer.state().characterCode = static_cast<int>(code);
}

// ESC * c <action> F: 0 delete all soft fonts, 1 delete the temporary ones,
// 2 delete the font with the current ID, 3 delete its current character,
// 4 make it temporary, 5 make it permanent.
void fontControl(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  if (command.value.integer() >= 0 && command.value.integer() <= 3) printer.glyphsWillChange();
  const auto current = state.softFonts.find(state.fontId);
  switch (command.value.integer()) {
    case 0:
      state.softFonts.clear();
      break;
    case 1:
      std::erase_if(state.softFonts, [](const auto& entry) { return !entry.second.permanent; });
      break;
    case 2:
      if (current != state.softFonts.end()) state.softFonts.erase(current);
      break;
    case 3:
      if (current != state.softFonts.end() && state.characterCode < 256) {
        current->second.characters.erase(state.characterCode);
      }
      break;
    case 4:
    case 5:
      if (current != state.softFonts.end()) {
        current->second.permanent = command.value.integer() == 5;
        if (!current->second.permanent) printer.fontMayBeTemporary();
      } else {
        printer.noteOnce("font control " + std::to_string(command.value.integer()) + " for " +
                         fontName(state.fontId) + ", which was never downloaded");
      }
      break;
    default:
      printer.noteOnce("font control " + std::to_string(command.value.integer()) + " skipped");
      return;
  }
  printer.takeMotionIndexFromActiveFont();
}

// ESC ) s <count> W <header>: a font header for the current font ID; any font
// under that ID is replaced.
void fontHeader(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  std::string problem;
  const std::optional<FontHeader> header = parseFontHeader(command.data, problem);
  if (!header) {
    printer.report().note("font header for " + fontName(state.fontId) + " rejected: " + problem);
    return;
  }
  SoftFont font;
  font.header = *header;
  printer.glyphsWillChange();
  state.softFonts.insert_or_assign(state.fontId, std::move(font));
  printer.fontMayBeTemporary();
  printer.takeMotionIndexFromActiveFont();
}

// ESC ( s <count> W <descriptor and raster>: the character with the current
// code in the font with the current ID.
void characterDownload(Interpreter& printer, const ParsedCommand& command) {
  PrinterState& state = printer.state();
  const std::string subject =
      "character " + std::to_string(state.characterCode) + " of " + fontName(state.fontId);
  const auto font = state.softFonts.find(state.fontId);
  if (font == state.softFonts.end()) {
    printer.report().note(subject + " rejected: the font has no header");
    return;
  }
  if (state.characterCode > 255) {
    printer.report().note(subject + " rejected: codes above 255 are not kept");
    return;
  }
  std::string problem;
  std::optional<SoftCharacter> character = parseCharacter(command.data, problem);
  if (!character) {
    printer.report().note(subject + " rejected: " + problem);
    return;
  }
  if (character->orientation != font->second.header.orientation) {
    printer.noteOnce(fontName(state.fontId) + " holds " +
                     std::string(orientationName(character->orientation)) + " characters in a " +
                     std::string(orientationName(font->second.header.orientation)) + " font");
  }
  printer.glyphsWillChange();
  font->second.characters.insert_or_assign(state.characterCode, std::move(*character));
}

void selectById(Interpreter& printer, const ParsedCommand& command, FontSlot slot) {
  PrinterState& state = printer.state();
  const long id = command.value.integer();
  if (state.softFonts.find(static_cast<int>(id)) == state.softFonts.end()) {
    printer.noteOnce("no " + fontName(static_cast<int>(id)) + " to select; the font stays as it was");
    return;
  }
  state.fonts[static_cast<std::size_t>(slot)].softFontId = static_cast<int>(id);
  if (state.activeSlot == slot) printer.takeMotionIndexFromActiveFont();
}

// ESC ( <id> X: the primary font is the soft font with the ID.
void selectPrimary(Interpreter& printer, const ParsedCommand& command) {
  selectById(printer, command, FontSlot::primary);
}

// ESC ) <id> X: the secondary font is the soft font with the ID.
void selectSecondary(Interpreter& printer, const ParsedCommand& command) {
  selectById(printer, command, FontSlot::secondary);
}

constexpr std::array<CommandEntry, 7> commands{{
    {'*', 'c', 'D', fontId},
    {'*', 'c', 'E', characterCode},
    {'*', 'c', 'F', fontControl},
    {')', 's', 'W', fontHeader},
    {'(', 's', 'W', characterDownload},
    {'(', 0, 'X', selectPrimary},
    {')', 0, 'X', selectSecondary},
}};

}  // namespace

std::span<const CommandEntry> softFontCommands() { return commands; }

}  // namespace tarn::view
