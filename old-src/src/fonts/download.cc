// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/download.h"

#include "common/job_settings.h"
#include "common/print_buffer.h"
#include "fonts/landscape.h"
#include "fonts/scramble.h"
#include "printer/channel.h"
#include "runtime/console.h"
#include "runtime/files.h"
#include "runtime/termination.h"

namespace tarn {

FontStream fontStream;

namespace {

constexpr std::string_view fontExtension = ".TRN";
constexpr std::size_t loadingLineWidth = 28;

// Everything of argument zero up to and including its last "/".
std::string_view fontDirectory() {
  const std::string_view program = platform::programPath();
  const std::size_t slash = program.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : program.substr(0, slash + 1);
}

void openFontFile() {
  FontStream& stream = fontStream;
  if (const int error = platform::openFile(stream.fontFileName.view(), stream.fontFile); error != 0) {
    runtimeStop(error, location::fontOpen, "Cannot open font file ", stream.fontFileName.view(),
                platform::errorText(error));
  }
  stream.scrambleKey = scrambleSeed;
  stream.firstBlock = true;
}

void closeFontFile() {
  FontStream& stream = fontStream;
  if (const int error = platform::closeFile(stream.fontFile); error != 0) {
    runtimeStop(error, location::fontClose, "Cannot close font file ", stream.fontFileName.view(),
                platform::errorText(error));
  }
}

void announceFont(std::string_view baseName) {
  constexpr std::string_view loading = " Loading font ";
  setTextColour(colour::yellow);
  for (std::size_t column = loading.size() + baseName.size(); column < loadingLineWidth; ++column) {
    writeConsole(" ");
  }
  writeConsole(loading);
  writeConsoleLine(baseName);
}

}  // namespace

void readFontBlock() {
  FontStream& stream = fontStream;
  // A block is filled whole unless the file ends: the descrambling key steps
  // through every fourth byte of the file, so blocks must not come short.
  std::size_t filled = 0;
  while (filled < printBufferSize) {
    std::size_t count = 0;
    if (const int error =
            platform::readFile(stream.fontFile, printBuffer.data() + filled, printBufferSize - filled, count);
        error != 0) {
      runtimeStop(error, location::fontRead, "Cannot read font file ", stream.fontFileName.view(),
                  platform::errorText(error));
    }
    if (count == 0) {
      break;
    }
    filled += count;
  }
  stream.blockLength = static_cast<std::uint16_t>(filled);
  descrambleBlock(printBuffer.data(), stream.blockLength, stream.firstBlock, stream.scrambleKey);
  stream.firstBlock = false;
}

// ESC *c0F                  delete all soft fonts
// per file: ESC *c d D      font ID 5 (Cyrillic), then 1 (Latin, choices A and C)
//           (the font's own download commands)
//           ESC *c5F        make the font permanent
void downloadFonts() {
  FontStream& stream = fontStream;
  BoundedString<8> baseName("LFNDR");
  baseName.set(3, jobSettings.fontLetter);

  sendRaw("\x1b*c0F");
  for (int index = 1; index <= 2; ++index) {
    if (index == 2) {
      if (jobSettings.fontLetter == 'B' || jobSettings.fontLetter == 'D') {
        return;
      }
      baseName.set(4, 'L');
    }
    stream.fontFileName.assign(fontDirectory());
    stream.fontFileName.append(baseName.view());
    stream.fontFileName.append(fontExtension);
    if (!fileExists(stream.fontFileName.view())) {
      FatalText message(" FontFile ");
      message.append(stream.fontFileName.view());
      message.append(" not found");
      fatalMessage(message.view());
    }
    announceFont(baseName.view());
    sendRaw(index == 1 ? "\x1b*c5D" : "\x1b*c1D");

    openFontFile();
    if (jobSettings.landscape) {
      convertFontToLandscape();
    } else {
      do {
        readFontBlock();
        sendBlock(stream.blockLength);
      } while (stream.blockLength != 0);
    }
    closeFontFile();
    sendRaw("\x1b*c5F");
  }
}

}  // namespace tarn
