// SPDX-License-Identifier: GPL-3.0-or-later
#include "interpreter.h"

#include <algorithm>
#include <cstdio>

#include "command_table.h"
#include "escaped_text.h"
#include "pjl.h"

namespace tarn::view {

namespace {

inline constexpr Units defaultTopMargin = unitsPerInch / 2;
inline constexpr Units defaultBottomMargin = unitsPerInch / 2;
inline constexpr Units defaultVerticalMotionIndex = unitsPerInch / 6;  // 6 lines per inch

std::string describeCommand(const ParsedCommand& command) {
  std::string text = "ESC ";
  text += command.parameterized;
  if (command.group != 0) text += command.group;
  char number[32];
  std::snprintf(number, sizeof number, "%g", command.value.number);
  if (command.value.sign == '+') text += '+';
  text += number;
  text += command.parameter;
  return text;
}

}  // namespace

bool SheetSink::onSheetToDraw(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
                              const SheetReport& report, std::span<const GlyphPlacement> glyphs) {
  RasterPage drawn = page;
  for (const GlyphPlacement& placement : glyphs)
    drawGlyph(drawn, geometry, *placement.glyph, placement.x, placement.y);
  return onSheet(sheetNumber, drawn, geometry, report);
}

void SheetSink::settleGlyphs(RasterPage& page, const PageGeometry& geometry,
                             std::span<const GlyphPlacement> glyphs) {
  for (const GlyphPlacement& placement : glyphs)
    drawGlyph(page, geometry, *placement.glyph, placement.x, placement.y);
}

Interpreter::Interpreter(const PrinterSettings& settings, BuiltinFont& builtinFont, SheetSink& sink)
    : settings_(settings),
      builtinFont_(builtinFont),
      sink_(sink),
      geometry_(settings.paper, Orientation::portrait),
      jobPaper_(settings.paper) {
  resetPrinter();
}

bool Interpreter::run(std::span<const std::uint8_t> stream) {
  std::size_t next = 0;
  while (next < stream.size() && !stopped_) {
    const std::size_t exit = findUniversalExit(stream, next);
    runPcl(stream, next, exit);
    if (exit == stream.size() || stopped_) break;
    // The universal exit ends whatever job ran and leaves the printer
    // waiting for PJL; what follows that is no PJL line is PCL again. What
    // one PJL job set lasts until the exit that ends it.
    settings_.paper = jobPaper_;
    resetPrinter();
    next = runPjl(stream, exit + universalExit.size());
  }
  if (!stopped_) ejectPageIfMarked();
  return !stopped_;
}

void Interpreter::runPcl(std::span<const std::uint8_t> stream, std::size_t start, std::size_t end) {
  if (start >= end) return;
  streamOffset_ = start;
  parseStream(stream.subspan(start, end - start), *this);
}

std::size_t Interpreter::runPjl(std::span<const std::uint8_t> stream, std::size_t start) {
  std::size_t next = start;
  std::optional<Paper> paper;
  PjlLine line;
  while (readPjlLine(stream, next, line)) {
    if (line.kind == PjlLine::Kind::paper) {
      if (line.paper) {
        paper = line.paper;
      } else {
        noteOnce("PJL paper " + escapedText(line.value) + " is not loaded; the paper stays as it was");
      }
    }
    if (line.kind == PjlLine::Kind::enterLanguage) {
      if (line.value != "PCL") {
        noteOnce("PJL language " + escapedText(line.value) +
                 " is not printed; the job is skipped to the next universal exit");
        return findUniversalExit(stream, next);
      }
      break;
    }
  }
  // The language is entered with the defaults the PJL lines set.
  if (paper && !settings_.paperFixed && *paper != settings_.paper) {
    settings_.paper = *paper;
    resetPrinter();
  }
  return next;
}

void Interpreter::fitPageToPaper() {
  if (page_ == nullptr ||
      page_->width() != geometry_.physicalWidth() * settings_.dotsPerInch / unitsPerInch ||
      page_->height() != geometry_.physicalHeight() * settings_.dotsPerInch / unitsPerInch) {
    page_ = std::make_unique<RasterPage>(geometry_.physicalWidth(), geometry_.physicalHeight(),
                                         settings_.dotsPerInch);
  } else {
    page_->clear();
  }
}

void Interpreter::startNewPage() {
  fitPageToPaper();
  pendingGlyphs_.clear();
  lastStrike_ = Strike();
  report_ = SheetReport();
  notedOnThisSheet_.clear();
  pageMarked_ = false;
}

void Interpreter::ejectPage() {
  if (stopped_) return;
  endRasterGraphics(*this);
  ++sheetsPrinted_;
  const bool kept = settings_.deferDrawing
                        ? sink_.onSheetToDraw(sheetsPrinted_, *page_, geometry_, report_, pendingGlyphs_)
                        : sink_.onSheet(sheetsPrinted_, *page_, geometry_, report_);
  if (!kept) stopped_ = true;
  startNewPage();
}

void Interpreter::ejectPageIfMarked() {
  if (pageMarked_ || page_->marked()) ejectPage();
}

void Interpreter::resetPrinter() {
  // Whatever stands on the page is printed; temporary fonts go, permanent
  // ones stay, and every setting returns to the printer's default.
  if (page_ != nullptr) ejectPageIfMarked();
  glyphsWillChange();
  // The permanent fonts stay where they are; the temporary ones are only
  // looked for when one may have been made since the last reset, so that
  // a stream of resets costs nothing for each font kept.
  if (temporaryFontsPossible_)
    std::erase_if(state_.softFonts, [](const auto& entry) { return !entry.second.permanent; });
  temporaryFontsPossible_ = false;
  std::map<int, SoftFont> kept = std::move(state_.softFonts);
  state_ = PrinterState();
  state_.softFonts = std::move(kept);
  state_.verticalMotionIndex = defaultVerticalMotionIndex;
  geometry_ = PageGeometry(settings_.paper, Orientation::portrait);
  state_.paper = settings_.paper;
  if (page_ == nullptr) {
    startNewPage();
  } else {
    fitPageToPaper();
  }
  takeMotionIndexFromActiveFont();
  resetMarginsAndCursor();
}

void Interpreter::setPageFormat(Paper paper, Orientation orientation) {
  ejectPageIfMarked();
  state_.paper = paper;
  state_.orientation = orientation;
  geometry_ = PageGeometry(paper, orientation);
  startNewPage();
  resetMarginsAndCursor();
}

Units Interpreter::defaultTextLengthLines() const {
  const Units room = geometry_.logicalLength() - state_.topMargin - defaultBottomMargin;
  return room > 0 ? room / state_.verticalMotionIndex : 0;
}

Units Interpreter::firstLineY() const { return state_.topMargin + state_.verticalMotionIndex * 3 / 4; }

Units Interpreter::textAreaBottom() const {
  return state_.topMargin + state_.textLengthLines * state_.verticalMotionIndex;
}

void Interpreter::resetMarginsAndCursor() {
  state_.leftMargin = 0;
  state_.rightMargin = geometry_.logicalWidth();
  state_.topMargin = defaultTopMargin;
  state_.textLengthLines = static_cast<int>(defaultTextLengthLines());
  state_.cursorX = state_.leftMargin;
  state_.cursorY = firstLineY();
  state_.droppingUntilReturn = false;
}

void Interpreter::clampCursor() {
  state_.cursorX = std::clamp<Units>(state_.cursorX, 0, geometry_.logicalWidth());
  state_.cursorY = std::clamp<Units>(state_.cursorY, 0, geometry_.logicalLength());
}

const SoftFont* Interpreter::activeSoftFont() const {
  const FontSelection& selection = state_.fonts[static_cast<std::size_t>(state_.activeSlot)];
  if (!selection.softFontId) return nullptr;
  const auto found = state_.softFonts.find(*selection.softFontId);
  return found == state_.softFonts.end() ? nullptr : &found->second;
}

void Interpreter::takeMotionIndexFromActiveFont() {
  const FontSelection& selection = state_.fonts[static_cast<std::size_t>(state_.activeSlot)];
  if (const SoftFont* font = activeSoftFont()) {
    const FontHeader& header = font->header;
    state_.horizontalMotionIndex =
        header.pitchQuarterDots > 0 ? header.pitchQuarterDots * unitsPerQuarterDot : dots(header.cellWidth);
    if (header.orientation != state_.orientation) {
      noteOnce("soft font " + std::to_string(*selection.softFontId) + " is a " +
               std::string(orientationName(header.orientation)) + " font on a " +
               std::string(orientationName(state_.orientation)) + " page; a printer would not print with it");
    }
  } else {
    state_.horizontalMotionIndex = selection.builtinPitch;
  }
}

void Interpreter::glyphsWillChange() {
  lastStrike_ = Strike();
  if (!settings_.deferDrawing) return;
  sink_.beforeGlyphsChange();
  settlePendingGlyphs();
}

void Interpreter::settlePendingGlyphs() {
  // What this sheet holds so far is settled now (drawn, or kept as text
  // by a PDF); dots only ever blacken, so the glyphs still to come may be
  // drawn later all the same.
  // (Before the first page there is neither a page nor a glyph.)
  if (pendingGlyphs_.empty()) return;
  sink_.settleGlyphs(*page_, geometry_, pendingGlyphs_);
  pendingGlyphs_.clear();
}

void Interpreter::noteOnce(const std::string& text) {
  // A job can make any number of different notes (a skipped command for
  // each value); past a few thousand on one sheet they are only counted,
  // repeats and all, so that what is kept for the sheet stays small.
  constexpr std::size_t largestNotedTexts = 4096;
  if (notedOnThisSheet_.size() >= largestNotedTexts) {
    if (notedOnThisSheet_.find(text) == notedOnThisSheet_.end()) report_.note(text);
    return;
  }
  if (notedOnThisSheet_.insert(text).second) report_.note(text);
}

void Interpreter::onText(std::uint8_t byte, std::size_t) {
  if (stopped_) return;
  endRasterGraphics(*this);
  switch (byte) {
    case 8:  // BS
      state_.cursorX = std::max(state_.leftMargin, state_.cursorX - state_.horizontalMotionIndex);
      break;
    case 9: {  // HT: the next stop of every eighth column from the left margin
      const Units stop = 8 * state_.horizontalMotionIndex;
      if (stop > 0 && state_.cursorX >= state_.leftMargin) {
        state_.cursorX = state_.leftMargin + ((state_.cursorX - state_.leftMargin) / stop + 1) * stop;
        clampCursor();
      }
      break;
    }
    case 10:  // LF
      if (state_.lineTermination >= 2) carriageReturn();
      lineFeed();
      break;
    case 12:  // FF
      if (state_.lineTermination >= 2) carriageReturn();
      formFeed();
      break;
    case 13:  // CR
      carriageReturn();
      if (state_.lineTermination == 1 || state_.lineTermination == 3) lineFeed();
      break;
    case 14:  // SO
      state_.activeSlot = FontSlot::secondary;
      takeMotionIndexFromActiveFont();
      break;
    case 15:  // SI
      state_.activeSlot = FontSlot::primary;
      takeMotionIndexFromActiveFont();
      break;
    default:
      printCharacter(byte);
      break;
  }
}

void Interpreter::onTwoCharacterCommand(char command, std::size_t) {
  if (stopped_) return;
  endRasterGraphics(*this);
  if (const TwoCharacterHandler handler = findTwoCharacterCommand(command)) {
    handler(*this);
  } else {
    noteOnce(std::string("command ESC ") + command + " skipped");
  }
}

void Interpreter::onCommand(const ParsedCommand& command) {
  if (stopped_) return;
  if (!continuesRasterGraphics(command)) endRasterGraphics(*this);
  if (const CommandHandler handler = findCommand(command.parameterized, command.group, command.parameter)) {
    handler(*this, command);
  } else {
    noteOnce("command " + describeCommand(command) + " skipped");
  }
}

void Interpreter::onMalformed(std::string_view problem, std::size_t position) {
  if (stopped_) return;
  report_.note("byte " + std::to_string(streamOffset_ + position) + ": " + std::string(problem));
}

}  // namespace tarn::view
