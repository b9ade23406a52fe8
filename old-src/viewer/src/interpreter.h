// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "builtin_font.h"
#include "escape_parser.h"
#include "page_geometry.h"
#include "raster_graphics.h"
#include "raster_page.h"
#include "sheet_report.h"
#include "soft_font.h"
#include "units.h"

namespace tarn::view {

// How the virtual printer is set up before the job arrives.
struct PrinterSettings {
  Paper paper = Paper::letter;
  int dotsPerInch = 300;
  bool paperFixed = false;  // the paper was chosen for the printer: a job's PJL does not change it
  // The glyphs of a sheet are handed to the sink to draw rather than drawn
  // as they arrive, so that sheets can be drawn on other threads.
  bool deferDrawing = false;
};

// Receives each sheet as it leaves the printer. Returns false when the sheet
// could not be kept (a file that cannot be written); the job stops there.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  virtual bool onSheet(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
                       const SheetReport& report) = 0;
  // With deferred drawing: the sheet with the glyphs still to be drawn on
  // it. Each only blackens dots, so they may be drawn in any order. By
  // default they are drawn here and the sheet goes on to onSheet.
  virtual bool onSheetToDraw(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
                             const SheetReport& report, std::span<const GlyphPlacement> glyphs);
  // With deferred drawing: the glyphs that sheets handed over point to are
  // about to change; every such sheet must be drawn before this returns.
  virtual void beforeGlyphsChange() {}
  // With deferred drawing: the glyphs already on the sheet still being
  // printed, just before they change; they must be settled before this
  // returns. By default they are drawn on the page.
  virtual void settleGlyphs(RasterPage& page, const PageGeometry& geometry,
                            std::span<const GlyphPlacement> glyphs);
};

enum class FontSlot { primary, secondary };

// Symbol sets are kept as PCL numbers: number * 32 + letter - 64.
constexpr int symbolSetValue(int number, char letter) { return number * 32 + (letter - 64); }
inline constexpr int symbolSetPc8 = symbolSetValue(10, 'U');
inline constexpr int symbolSetRoman8 = symbolSetValue(8, 'U');

inline constexpr Units builtinTenPitch = unitsPerInch / 10;  // 30 dots
inline constexpr Units builtinCompressedPitch = dots(18);    // 16.67 characters per inch

// The most glyph placements a sheet keeps waiting to be drawn.
inline constexpr std::size_t largestPendingGlyphs = 16384;

// What the printer chose for the primary or the secondary font.
struct FontSelection {
  std::optional<int> softFontId;  // selected by ID; otherwise the built-in font
  int symbolSet = symbolSetRoman8;
  Units builtinPitch = builtinTenPitch;  // advance of the built-in font
};

// Everything the printer remembers between commands.
struct PrinterState {
  Paper paper = Paper::letter;
  Orientation orientation = Orientation::portrait;
  Units cursorX = 0;
  Units cursorY = 0;
  Units leftMargin = 0;
  Units rightMargin = 0;
  Units topMargin = 0;
  int textLengthLines = 0;
  Units verticalMotionIndex = 0;
  Units horizontalMotionIndex = 0;
  Units unitsPerPclUnit = unitsPerDot;
  bool perforationSkip = true;
  bool endOfLineWrap = false;
  bool droppingUntilReturn = false;
  int lineTermination = 0;
  std::array<FontSelection, 2> fonts;
  FontSlot activeSlot = FontSlot::primary;
  std::map<int, SoftFont> softFonts;
  int fontId = 0;
  int characterCode = 0;
  RasterGraphics raster;
};

// A virtual LaserJet: takes a PCL stream and hands out the sheets it prints.
class Interpreter : private StreamEvents {
 public:
  Interpreter(const PrinterSettings& settings, BuiltinFont& builtinFont, SheetSink& sink);

  // Runs the whole stream; a sheet with marks left on it at the end is
  // ejected as the printer does when the job ends. The stream may be
  // wrapped in PJL: each universal exit resets the printer, the PJL lines
  // after it are read up to ENTER LANGUAGE, and SET PAPER chooses the
  // paper unless the settings fix it. Returns false when the sink refused
  // a sheet.
  bool run(std::span<const std::uint8_t> stream);
  int sheetsPrinted() const { return sheetsPrinted_; }

  // Operations the command families act through.
  PrinterState& state() { return state_; }
  const PageGeometry& geometry() const { return geometry_; }
  SheetReport& report() { return report_; }
  // The sheet being printed; raster graphics are drawn on it as they come.
  RasterPage& page() { return *page_; }
  // The sheet will be printed even if nothing on it is black.
  void markPage() { pageMarked_ = true; }

  void ejectPage();
  void ejectPageIfMarked();
  void resetPrinter();
  void setPageFormat(Paper paper, Orientation orientation);
  // Margins, text length and cursor as a new orientation or paper has them.
  void resetMarginsAndCursor();
  Units defaultTextLengthLines() const;
  Units firstLineY() const;
  Units textAreaBottom() const;
  void clampCursor();
  // Takes HMI from the active font, as every font change does.
  void takeMotionIndexFromActiveFont();
  const SoftFont* activeSoftFont() const;
  void printCharacter(int code);
  void lineFeed();
  void carriageReturn();
  void formFeed();
  void noteOnce(const std::string& text);
  // To be called before a downloaded glyph is replaced, deleted or moved.
  void glyphsWillChange();
  // To be called when a soft font is made, or made temporary.
  void fontMayBeTemporary() { temporaryFontsPossible_ = true; }

 private:
  void onText(std::uint8_t byte, std::size_t position) override;
  void onTwoCharacterCommand(char command, std::size_t position) override;
  void onCommand(const ParsedCommand& command) override;
  void onMalformed(std::string_view problem, std::size_t position) override;

  void runPcl(std::span<const std::uint8_t> stream, std::size_t start, std::size_t end);
  std::size_t runPjl(std::span<const std::uint8_t> stream, std::size_t start);
  void startNewPage();
  // Gives the page the size of the paper, blank; keeps what was said about it.
  void fitPageToPaper();
  void printWithBuiltinFont(int code, const FontSelection& selection);
  void printWithSoftFont(int code, int softFontId, const SoftFont& font);
  bool placeCharacter();
  void drawAtCursor(const Glyph& glyph, char32_t meaning, Units advance, int code, int face);
  // Deferred drawing: settles the sheet's glyphs so far here, as the sink
  // does before glyphs change.
  void settlePendingGlyphs();

  PrinterSettings settings_;
  BuiltinFont& builtinFont_;
  SheetSink& sink_;
  PrinterState state_;
  PageGeometry geometry_;
  Paper jobPaper_;  // the paper between PJL jobs
  std::unique_ptr<RasterPage> page_;
  std::vector<GlyphPlacement> pendingGlyphs_;  // deferred drawing: on the sheet, not yet drawn
  SheetReport report_;
  std::set<std::string> notedOnThisSheet_;
  // The glyph last put on this sheet, while none has changed since.
  struct Strike {
    const Glyph* glyph = nullptr;
    Units x = 0;
    Units y = 0;
    DrawOutcome outcome;
  };
  Strike lastStrike_;
  bool pageMarked_ = false;
  bool temporaryFontsPossible_ = false;  // since the last reset
  bool stopped_ = false;
  std::size_t streamOffset_ = 0;  // where the part of the stream being parsed starts
  int sheetsPrinted_ = 0;
};

}  // namespace tarn::view
