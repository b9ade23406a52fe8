// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/command_line.h"

#include <optional>

#include "common/job_settings.h"
#include "common/letter_case.h"
#include "job/banner.h"
#include "job/line_spacing.h"
#include "papers/papers.h"
#include "platform/platform.h"
#include "runtime/console.h"
#include "runtime/files.h"
#include "runtime/termination.h"

namespace tarn {

namespace {

using Argument = BoundedString<argumentCapacity>;

[[noreturn]] void rejectArgument(std::string_view message, const Argument& argument,
                                 std::string_view after = {}) {
  setTextColour(colour::lightRed);
  writeConsole(message);
  writeConsole(argument.view());
  writeConsoleLine(after);
  showUsage();
  terminateJob();
}

std::string_view optionValue(const Argument& argument) { return argument.view().substr(2); }

std::int16_t integerOptionValue(const Argument& argument, std::int64_t low, std::int64_t high) {
  const std::optional<std::int64_t> value = parseIntegerText(optionValue(argument));
  if (!value || *value < low || *value > high) {
    rejectArgument("Illegal value ", argument);
  }
  return static_cast<std::int16_t>(*value);
}

DecimalValue realOptionValue(const Argument& argument) {
  const std::optional<DecimalValue> value = parseRealText(optionValue(argument));
  if (!value || isBelowZero(*value)) {
    rejectArgument("Illegal value ", argument);
  }
  return *value;
}

[[noreturn]] void optionNotImplemented(const Argument& argument) {
  rejectArgument("Option ", argument, " is not yet implemented");
}

}  // namespace

void parseCommandLine() {
  JobSettings& settings = jobSettings;
  settings = JobSettings{};
  int recentSlot = 0;
  Argument spacingArgument;
  std::optional<DecimalValue> spacing;

  const std::size_t count = platform::argumentCount();
  if (count == 0) {
    showUsage();
    restoreConsole();
    endProgram(0);
  }

  for (std::size_t index = 1; index <= count; ++index) {
    const Argument argument(platform::argument(index));
    if (argument[0] != '-') {
      if (settings.fileCount == maxInputFiles) {
        FatalText message(" More than ");
        message.append(DecimalText(maxInputFiles).view());
        message.append(" files not allowed");
        fatalMessage(message.view());
      }
      ++settings.fileCount;
      settings.fileNames[settings.fileCount] = argument;
      continue;
    }
    // The two long options every program of this system answers. They act
    // where they stand, like any other option (an error before them ends
    // the job first), and end the run in order: status 0, nothing printed.
    // Letter case is ignored as in every other option. The answer goes to
    // standard output, where a program's help and version are read; the
    // banner before it was start-up output and stays on the console.
    if (sameLetters(argument.view(), "--help")) {
      answerOnStandardOutput();
      showUsage();
      restoreConsole();
      endProgram(0);
    }
    if (sameLetters(argument.view(), "--version")) {
      answerOnStandardOutput();
      showVersion();
      restoreConsole();
      endProgram(0);
    }
    const char letter = argument.size() >= 2 ? upperCase(argument[1]) : '\0';
    // -f and -o take one letter; whatever follows it is ignored.
    const char firstValueLetter = argument.size() >= 3 ? upperCase(argument[2]) : '\0';
    switch (letter) {
      case 'B':
        settings.linesPerPage = integerOptionValue(argument, 1, 200);
        break;
      case 'F':
        if (firstValueLetter < 'A' || firstValueLetter > 'D') {
          rejectArgument("Illegal option ", argument);
        }
        settings.fontLetter = firstValueLetter;
        break;
      case 'I':
        spacing = realOptionValue(argument);
        spacingArgument = argument;
        settings.lineSpacing = toDouble(*spacing);
        break;
      case 'L': {
        const std::int16_t offset = integerOptionValue(argument, 0, 999);
        if (recentSlot != 0) {
          settings.slotLeftOffset[recentSlot] = offset;
        } else {
          settings.slotLeftOffset.fill(offset);
        }
        break;
      }
      case 'M':
        settings.pagesPerSheet = integerOptionValue(argument, 1, maxSlots);
        break;
      case 'N':
        settings.firstPageNumber = integerOptionValue(argument, 1, 32767);
        settings.autoNumbering = true;
        break;
      case 'O':
        if (firstValueLetter != 'P' && firstValueLetter != 'L') {
          rejectArgument("Illegal option ", argument);
        }
        settings.landscape = firstValueLetter == 'L';
        break;
      case 'P':
        recentSlot = integerOptionValue(argument, 1, maxSlots);
        settings.slotSelected[recentSlot] = true;
        break;
      case 'R':
      case 'T':
        optionNotImplemented(argument);
      default:
        rejectArgument("Illegal option ", argument);
    }
  }

  for (int slot = 1; slot <= settings.pagesPerSheet; ++slot) {
    if (settings.slotSelected[slot]) {
      settings.lastSelectedSlot = static_cast<std::uint8_t>(slot);
    }
  }
  if (settings.lastSelectedSlot == 0) {
    if (settings.pagesPerSheet != 1) {
      fatalMessage("You must specify at least one -p for multipage mode");
    }
    settings.slotSelected[1] = true;
    settings.lastSelectedSlot = 1;
  }

  if (settings.fileCount == 0) {
    setTextColour(colour::lightRed);
    writeConsoleLine("No file specified");
    showUsage();
    terminateJob();
  }

  for (int file = 1; file <= settings.fileCount; ++file) {
    if (!fileExists(settings.fileNames[file].view())) {
      setTextColour(colour::lightRed);
      writeConsole("File ");
      writeConsole(settings.fileNames[file].view());
      writeConsoleLine(" not found");
      terminateJob();
    }
  }

  if (spacing) {
    const int height = papers::fontOf(settings.fontLetter).lineHeight;
    const std::optional<std::int16_t> advance = roundedProduct(*spacing, height);
    // An advance beyond 32767 dots (more than nine feet) is no line spacing a
    // printer can carry out; the value is refused like any other bad value.
    if (!advance) {
      rejectArgument("Illegal value ", spacingArgument);
    }
    settings.lineMotionOn = *advance > 0;
    if (settings.lineMotionOn) {
      // ESC *p+ n Y: move down n dots.
      settings.lineMotion.assign("\x1b*p+");
      settings.lineMotion.append(DecimalText(*advance).view());
      settings.lineMotion.append('Y');
    }
  }
}

}  // namespace tarn
