// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the command-line parser. The input is cut at NUL bytes into the
// program's arguments. A few files exist, so that the existence test can pass
// and the parser can return; when it does, every field of the settings must
// lie within its range. Whatever the arguments, nothing reaches the printer,
// no run-time error is reported, and every end of the job has exit status 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_settings.h"
#include "fake/fake_platform.h"
#include "fuzz_check.h"
#include "job/command_line.h"

namespace tarn::fuzzing {
namespace {

std::vector<std::string> argumentsOf(std::string_view input) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = input.find('\0', start);
    arguments.emplace_back(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      return arguments;
    }
    start = end + 1;
  }
}

bool isDecimal(std::string_view text) {
  if (text.empty() || text.front() == '0') {
    return false;
  }
  for (char character : text) {
    if (character < '0' || character > '9') {
      return false;
    }
  }
  return true;
}

void checkSettings() {
  const JobSettings& settings = jobSettings;
  check(settings.fontLetter >= 'A' && settings.fontLetter <= 'D', "font letter is A..D");
  check(settings.pagesPerSheet >= 1 && settings.pagesPerSheet <= maxSlots, "pages per sheet is 1..16");
  int highestSelected = 0;
  for (int slot = 1; slot <= settings.pagesPerSheet; ++slot) {
    if (settings.slotSelected[slot]) {
      highestSelected = slot;
    }
  }
  check(highestSelected != 0, "a slot within the sheet is selected");
  check(settings.lastSelectedSlot == highestSelected, "the last selected slot is the highest selected");
  for (int slot = 1; slot <= maxSlots; ++slot) {
    check(settings.slotLeftOffset[slot] >= 0 && settings.slotLeftOffset[slot] <= 999,
          "left offset is 0..999");
  }
  check(settings.linesPerPage == -1 || (settings.linesPerPage >= 1 && settings.linesPerPage <= 200),
        "lines per page is -1 or 1..200");
  check(settings.firstPageNumber >= 1, "first page number is 1..32767");
  check(settings.lineSpacing >= 0.0, "line spacing is a number, 0 or more");
  check(settings.fileCount >= 1 && settings.fileCount <= maxInputFiles, "1..32 files");
  for (int index = 1; index <= settings.fileCount; ++index) {
    const std::string name(settings.fileNames[index].view());
    check(name.size() <= argumentCapacity, "a file name has at most 60 bytes");
    check(fake::world().files.count(name) != 0, "every file name stored exists");
  }
  const std::string_view motion = settings.lineMotion.view();
  check(settings.lineMotionOn == !motion.empty(), "line motion is on exactly when there is a command");
  if (settings.lineMotionOn) {
    check(motion.size() > 5 && motion.substr(0, 4) == "\x1b*p+" && motion.back() == 'Y' &&
              isDecimal(motion.substr(4, motion.size() - 5)),
          "the line motion is ESC *p+ n Y with n in decimal");
  }
}

}  // namespace
}  // namespace tarn::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn;
  fake::reset();
  fake::World& world = fake::world();
  world.arguments = fuzzing::argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* name : {"a", "b.txt", "TEXT.TXT", "x", "-", "/tmp/report.txt"}) {
    world.files[name] = "text\r\n";
  }
  // A file of exactly 60 bytes: a longer argument is cut to its name.
  world.files[std::string(60, 'n')] = "text\r\n";
  try {
    parseCommandLine();
    fuzzing::checkSettings();
  } catch (const fake::ProgramExit& exit) {
    fuzzing::check(exit.status == 0, "every end on the command line has exit status 0");
    fuzzing::check(!world.console.empty(), "an end on the command line says why");
  }
  fuzzing::check(world.printer.empty(), "nothing reaches the printer");
  fuzzing::check(world.standardOutput.empty(), "no run-time error report");
  fuzzing::check(world.openFiles == 0, "no file is left open");
  return 0;
}
