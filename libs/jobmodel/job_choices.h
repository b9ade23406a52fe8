// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A job's choices as one typed record, whichever door it came in by (a
// queue's options and PPD choices, or a client's IPP attributes), and the
// one function that turns a text job's into tarn's arguments and environment.

#include <cstdint>
#include <string>
#include <vector>

#include "papers/papers.h"

namespace tarn::jobmodel {

using papers::Paper;

enum class Charset : std::uint8_t { automatic, utf8, cp866 };
enum class Orientation : std::uint8_t { portrait, landscape };
// How a raster page or a picture that is not the paper's size is put on it,
// in the order of the print-scaling keywords of the table.
enum class PrintScaling : std::uint8_t { automatic, autoFit, fill, fit, none };

struct JobChoices {
  Paper paper = Paper::letter;
  char font = 'A';  // A..D
  Charset charset = Charset::automatic;
  Orientation orientation = Orientation::portrait;
  int numberUp = 1;          // 1, or 2 pages side by side on a landscape sheet
  bool pageNumbers = false;  // a header line with the page number
  int firstPage = 0;         // the first page's number, 1..32767; 0: not set (1 when numbered)
  int linesPerPage = 0;      // 1..200; 0: not set, the printer's page
  // The line spacing factor, a checked decimal text ("1.5") that tarn reads
  // exactly as written; empty: not set, the printer's line feed.
  std::string lineSpacing;
  bool wrap = true;  // long lines go on in the next line
  int copies = 1;    // 1..9999
  // The raster choices, for a PDF, a picture or a phone's raster page: the
  // printer's dots per inch (300 or 600) and how a page that is not the
  // paper's size goes on it. A text job prints at tarn's own resolution.
  int resolution = 300;
  PrintScaling printScaling = PrintScaling::automatic;
};

// How tarn is run for the job.
struct TarnCommand {
  std::vector<std::string> arguments;  // before the input file
  std::vector<std::string> environment;
};

// tarn's arguments and whole environment for the job: the printer on
// standard output, the text's ESC bytes dropped, the character set, LF line
// ends taken in either character set, long lines wrapped (unless the job
// says not to) at the room of the job's paper, no colours. tarn paginates at
// the printer's page, so that each page is one sheet (or one half of it):
// the printer never ejects on its own at a line feed.
[[nodiscard]] TarnCommand tarnCommand(const JobChoices& choices);

// The dots each line moves the cursor down: the line height of the font
// times the spacing, or 0 (the printer's line feed) when none is set or it
// rounds to no dots.
[[nodiscard]] int lineMotionDots(const JobChoices& choices);

// Columns in half a landscape logical page for font letter A..D: the left
// offset of the right-hand page when two pages stand side by side.
[[nodiscard]] int halfSheetColumns(Paper paper, char fontLetter);

// The lines that fill the printer's text area with its default margins on
// this paper and orientation, when each line moves the cursor down
// `lineMotionDots` (0: by the line feed, 1/6 inch). The last of them still
// stands within the text area, so none is cut off and the line feed after
// it is never the printer's own page eject.
[[nodiscard]] int printerPageLines(Paper paper, Orientation orientation, int lineMotionDots);

}  // namespace tarn::jobmodel
