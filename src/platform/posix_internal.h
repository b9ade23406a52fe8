// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces shared by the POSIX files of the platform layer, and by nothing else.

#include <chrono>
#include <csignal>
#include <cstddef>

namespace tarn::platform::posix {

// How long after a write the console and the progress channel hold the
// lines that come next, so that they go out together.
constexpr auto linesHeldFor = std::chrono::milliseconds(50);

// Set by the handler of SIGINT and SIGTERM, nothing else.
extern volatile std::sig_atomic_t breakFlag;

// True once the break is being acted on, so that the last printer delivery
// does not act on it again.
extern bool breakBeingHandled;

// Writes all of the bytes, across partial writes and EINTR. Returns 0 or errno.
int writeAll(int descriptor, const char* bytes, std::size_t count);

// Writes the console text held back for the end of its line. Returns 0 or errno.
int flushConsole();

// Writes the whole lines the console holds back (a line begun stays held)
// and the progress lines held; called before anything that may make tarn
// wait, so that every line that is done is seen.
void showHeldLines();

// The console's whole lines, before each block for the printer, where the
// console is not a terminal (it may be the printer's own file or pipe): its
// lines keep their place among the printer's bytes.
void showHeldLinesBeforeBlock();

// True while the console or the progress channel holds whole lines back.
bool consoleHoldsLines();

// The progress channel's lines held back (see posix_progress.cc): whether
// there are any, and writing them.
bool progressHoldsLines();
void sendHeldProgress();

// The capture file's flush to the disk alongside the printing (see
// posix_disk_flush.cc). flushInBackground asks for a flush of the file,
// false (asking nothing) while the one before is still under way;
// diskFlushError gives the first failure of one (0 while none).
// awaitDiskFlush waits for the one under way and returns that failure,
// forgetting it.
bool flushInBackground(int descriptor);
int diskFlushError();
int awaitDiskFlush();

// After a break: lets the printer take what it still holds for at most one
// time-out period, giving up as soon as it stops taking bytes.
void abandonPrinter();

// True when TARN_PRINTER is "-": the printer is the standard output, and the
// run-time error report goes to standard error instead.
bool printerIsStandardOutput();

// Takes the progress channel named in TARN_PROGRESS_FD, when it is one, and
// keeps it from the programs tarn starts. Called once, at the start.
void openProgressChannel();

// Copies a name into a NUL-terminated buffer; false if it does not fit.
bool terminatedCopy(const char* text, std::size_t length, char* buffer, std::size_t size);

}  // namespace tarn::platform::posix
