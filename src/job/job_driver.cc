// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/job_driver.h"

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "common/print_state.h"
#include "input/text_reader.h"
#include "input/text_source.h"
#include "job/banner.h"
#include "job/capture_guard.h"
#include "job/command_line.h"
#include "job/printer_setup.h"
#include "printer/channel.h"
#include "printer/translation.h"
#include "runtime/console.h"
#include "runtime/progress.h"

namespace tarn {

void runJob() {
  startConsole();
  showBanner();
  parseCommandLine();
  refuseInputAsPrinter();
  readTextSettings();
  // The descrambling seed is a constant of the font files (fonts/scramble.h).
  setupPrinter();

  PrintState& state = printState;
  state.statusLineFresh = true;
  state.primaryFontActive = true;
  state.pageDirty = false;
  state.sheetsStarted = 0;
  state.sheetOpen = false;
  state.pageNumber = jobSettings.firstPageNumber;
  startReader();

  for (;;) {
    state.lineCount = 0;
    state.currentSlot = slotOfPage(state.pageNumber, jobSettings.pagesPerSheet);
    peekChar();
    if (!jobSettings.slotSelected[state.currentSlot]) {
      while (nextRun().front() != static_cast<char>(formFeed)) {
      }
    } else {
      if (state.statusLineFresh) {
        state.statusLineFresh = false;
        writeConsole(" Printing page #");
      }
      writeConsole(" ");
      writeConsole(DecimalText(state.pageNumber).view());
      const bool lastOfSheet = state.currentSlot == jobSettings.lastSelectedSlot;
      if (lastOfSheet) {
        endConsoleLine();
        state.statusLineFresh = true;
      }
      if (!state.sheetOpen) {
        state.sheetOpen = true;
        ++state.sheetsStarted;
      }
      reportPage(state.pageNumber, state.sheetsStarted);
      state.sheetOpen = !lastOfSheet;
      startPage();
      for (std::string_view run = nextRun(); run.front() != static_cast<char>(formFeed); run = nextRun()) {
        emitText(run);
      }
      if (lastOfSheet) {
        sendText("\f");
        state.pageDirty = false;
      }
    }
    ++state.pageNumber;
  }
}

}  // namespace tarn
