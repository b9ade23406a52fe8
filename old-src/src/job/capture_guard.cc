// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/capture_guard.h"

#include "common/job_settings.h"
#include "platform/platform.h"
#include "runtime/console.h"
#include "runtime/termination.h"

namespace tarn {

// TARN_PRINTER=notes.txt with notes.txt among the inputs would truncate the
// file at the first printer byte, print the fonts alone and report a good end.
// The file is compared by device and inode, so a symbolic link or a hard link
// to an input counts as that input. The message names the input as the user
// gave it:
//   "Input file " name " is the printer in TARN_PRINTER"
void refuseInputAsPrinter() {
  for (int file = 1; file <= jobSettings.fileCount; ++file) {
    const std::string_view name = jobSettings.fileNames[file].view();
    if (platform::printerIsFile(name)) {
      setTextColour(colour::lightRed);
      writeConsole("Input file ");
      writeConsole(name);
      writeConsoleLine(" is the printer in TARN_PRINTER");
      terminateJob();
    }
  }
}

}  // namespace tarn
