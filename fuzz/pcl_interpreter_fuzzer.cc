// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes tarn-view's whole interpreter, drawing to memory only. The first
// byte chooses the paper and the resolution; the rest is the PCL stream. The
// sheets are looked at, not written, and the job is stopped after a few
// sheets, so that a stream of form feeds costs no more than a short job.

#include <cstddef>
#include <cstdint>
#include <span>

#include "builtin_font.h"
#include "choice_entry.h"
#include "fuzz_check.h"
#include "interpreter.h"

namespace tarn::fuzzing {
namespace {

constexpr int sheetsKept = 4;

class MemorySheets final : public view::SheetSink {
 public:
  bool onSheet(int sheetNumber, const view::RasterPage& page, const view::PageGeometry&,
               const view::SheetReport&) override {
    check(sheetNumber == ++sheets_, "sheets are numbered from 1 in order");
    check(page.width() > 0 && page.height() > 0, "a sheet has pixels");
    // Reads the corners and the middle, so that a page of the wrong size shows.
    const int lastX = page.width() - 1;
    const int lastY = page.height() - 1;
    marks_ += page.black(0, 0) + page.black(lastX, lastY) + page.black(lastX / 2, lastY / 2);
    return sheets_ < sheetsKept;
  }
  int sheets() const { return sheets_; }

 private:
  int sheets_ = 0;
  long marks_ = 0;
};

view::BuiltinFont& builtinFont() {
  static view::BuiltinFont* font = [] {
    auto* loaded = new view::BuiltinFont(view::defaultBuiltinFontPath());
    std::string problem;
    (void)loaded->load(problem);  // without the font file only the cell graphics are drawn
    return loaded;
  }();
  return *font;
}

}  // namespace

void fuzzWithChoice(std::uint8_t choice, std::span<const std::uint8_t> data) {
  constexpr int resolutions[] = {25, 50, 100, 300};
  view::PrinterSettings settings;
  settings.paper = (choice & 1) != 0 ? view::Paper::a4 : view::Paper::letter;
  settings.dotsPerInch = resolutions[(choice >> 1) % 4];
  MemorySheets sheets;
  view::Interpreter printer(settings, builtinFont(), sheets);
  printer.run(data);
  check(printer.sheetsPrinted() == sheets.sheets(), "every sheet printed reached the sink");
}

}  // namespace tarn::fuzzing
