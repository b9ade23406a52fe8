// SPDX-License-Identifier: GPL-3.0-or-later
// Where characters land: the cursor, the margins, line and page ends.

#include <algorithm>

#include "character_meaning.h"
#include "interpreter.h"

namespace tarn::view {

void Interpreter::carriageReturn() {
  state_.cursorX = state_.leftMargin;
  state_.droppingUntilReturn = false;
}

void Interpreter::lineFeed() {
  state_.cursorY += state_.verticalMotionIndex;
  // Perforation skip keeps text out of the bottom margin; without it a line
  // is still never set below the logical page.
  const Units bottom = state_.perforationSkip ? textAreaBottom() : geometry_.logicalLength();
  if (state_.cursorY > bottom) {
    ejectPage();
    state_.cursorY = firstLineY();
  }
}

void Interpreter::formFeed() {
  ejectPage();
  state_.cursorY = firstLineY();
}

// Returns true when a character may go on the line at the cursor: with
// end-of-line wrap off, the first character at or past the right margin and
// everything after it is lost until the next carriage return.
bool Interpreter::placeCharacter() {
  if (!state_.droppingUntilReturn && state_.cursorX >= state_.rightMargin) {
    if (state_.endOfLineWrap) {
      carriageReturn();
      lineFeed();
    } else {
      state_.droppingUntilReturn = true;
    }
  }
  if (state_.droppingUntilReturn) {
    report_.pastRightMargin(state_.cursorX, state_.cursorY);
    return false;
  }
  return true;
}

void Interpreter::drawAtCursor(const Glyph& glyph, char32_t meaning, Units advance, int code, int face) {
  // A glyph struck again where it stands, with no glyph changed since, adds
  // no dot: it is counted as before but not drawn again.
  if (lastStrike_.glyph == &glyph && lastStrike_.x == state_.cursorX && lastStrike_.y == state_.cursorY) {
    if (lastStrike_.outcome.clippedAtLogicalPage || lastStrike_.outcome.outsidePrintableArea) {
      report_.outsidePrintableArea(state_.cursorX, state_.cursorY);
    }
    return;
  }
  prepareForSheet(glyph, geometry_.orientation());
  DrawOutcome outcome;
  if (settings_.deferDrawing) {
    // The glyph must stay put until its sheet is drawn: a soft font's are
    // drawn before they change (glyphsWillChange), and the built-in font's
    // cache is emptied only once the sheets that use it are drawn.
    outcome = glyphOutcome(geometry_, glyph, state_.cursorX, state_.cursorY);
    pendingGlyphs_.push_back({&glyph, state_.cursorX, state_.cursorY, meaning, advance, code, face});
    // A sheet of text holds a few thousand glyphs; a job that strikes far
    // more on one sheet has them settled here as they come, so that the
    // placements kept stay few.
    if (pendingGlyphs_.size() >= largestPendingGlyphs) settlePendingGlyphs();
  } else {
    outcome = drawGlyph(*page_, geometry_, glyph, state_.cursorX, state_.cursorY);
  }
  lastStrike_ = {&glyph, state_.cursorX, state_.cursorY, outcome};
  if (outcome.clippedAtLogicalPage || outcome.outsidePrintableArea) {
    report_.outsidePrintableArea(state_.cursorX, state_.cursorY);
  }
}

void Interpreter::printCharacter(int code) {
  const FontSelection& selection = state_.fonts[static_cast<std::size_t>(state_.activeSlot)];
  if (selection.softFontId) {
    const auto found = state_.softFonts.find(*selection.softFontId);
    if (found != state_.softFonts.end()) {
      printWithSoftFont(code, found->first, found->second);
      return;
    }
  }
  printWithBuiltinFont(code, selection);
}

void Interpreter::printWithSoftFont(int code, int softFontId, const SoftFont& font) {
  if (!printableInFontType(font.header.fontType, code)) {
    // Control codes the font does not print are ignored; a code above the
    // font's range prints nothing either, and is worth a word.
    if (code >= 32) report_.missingGlyph("soft font " + std::to_string(softFontId), code);
    return;
  }
  if (!placeCharacter()) return;
  pageMarked_ = true;
  const auto found = font.characters.find(code);
  const SoftCharacter* character = found == font.characters.end() ? nullptr : &found->second;
  Units advance = state_.horizontalMotionIndex;
  if (character) {
    if (font.header.proportional) advance = character->deltaXQuarterDots * unitsPerQuarterDot;
    drawAtCursor(character->glyph, softFontMeaning(font.header, code), advance, code, softFontId);
  } else if (code != ' ') {
    report_.missingGlyph("soft font " + std::to_string(softFontId), code);
  }
  state_.cursorX = std::min(state_.cursorX + advance, geometry_.logicalWidth());
}

void Interpreter::printWithBuiltinFont(int code, const FontSelection& selection) {
  if (code < 32 && !printableInFontType(2, code)) return;
  if (!placeCharacter()) return;
  pageMarked_ = true;
  // Only the PC-8 symbol set is known above 127; below it every symbol set
  // this printer offers agrees with ASCII. The font draws its characters in
  // cells of its own height, whatever the line spacing.
  const bool known = code < 128 || selection.symbolSet == symbolSetPc8;
  if (known && builtinFont_.cacheFull()) {
    // The glyphs about to go may still be waiting to be drawn.
    glyphsWillChange();
    builtinFont_.emptyCache();
  }
  const Glyph* glyph =
      known ? builtinFont_.glyph(code, selection.builtinPitch, settings_.dotsPerInch) : nullptr;
  if (glyph != nullptr) {
    drawAtCursor(*glyph, builtinFontMeaning(code), state_.horizontalMotionIndex, code,
                 builtinFace(selection.builtinPitch));
  } else if (code != ' ') {
    report_.missingGlyph("the built-in font", code);
  }
  state_.cursorX = std::min(state_.cursorX + state_.horizontalMotionIndex, geometry_.logicalWidth());
}

}  // namespace tarn::view
