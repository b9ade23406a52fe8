// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/printer_setup.h"

#include "common/bounded_string.h"
#include "common/job_settings.h"
#include "common/print_state.h"
#include "fonts/download.h"
#include "printer/channel.h"

namespace tarn {

// ESC &l d O      page orientation (0 portrait, 1 landscape)
// (font download)
// ESC )5X         secondary font: soft font 5, the Cyrillic one
// ESC (1X         primary font: soft font 1 (choices A and C), or
// ESC (10U ESC &k0S / ESC &k2S   the printer's own PC-8 font at 10 cpi (B) or compressed (D)
// SI              print with the primary font
void setupPrinter() {
  sendRaw(jobSettings.landscape ? "\x1b&l1O" : "\x1b&l0O");
  downloadFonts();
  sendRaw("\x1b)5X");
  switch (jobSettings.fontLetter) {
    case 'A':
    case 'C':
      sendRaw("\x1b(1X");
      break;
    case 'B':
      sendRaw("\x1b(10U\x1b&k0S");
      break;
    case 'D':
      sendRaw("\x1b(10U\x1b&k2S");
      break;
    default:
      break;
  }
  sendRaw("\x0f");
}

// ESC &a n L      left margin at column n (the slot's offset)
// ESC &a0R CR     cursor to the first text row, at the left margin
// With numbering: SI if needed, 30 blanks "- " n " -" on pages from 2 on, then CR LF CR LF.
void startPage() {
  BoundedString<16> margin("\x1b&a");
  margin.append(DecimalText(jobSettings.slotLeftOffset[printState.currentSlot]).view());
  margin.append('L');
  sendRaw(margin.view());
  sendRaw("\x1b&a0R\r");
  if (jobSettings.autoNumbering) {
    if (!printState.primaryFontActive) {
      printState.primaryFontActive = true;
      sendRaw("\x0f");
    }
    if (printState.pageNumber >= 2) {
      BoundedString<64> header("                              - ");
      header.append(DecimalText(printState.pageNumber).view());
      header.append(" -");
      sendText(header.view());
    }
    sendText("\r\n\r\n");
  }
}

}  // namespace tarn
