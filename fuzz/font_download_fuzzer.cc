// Fuzzes the font download and the landscape conversion. The input is the
// plain soft-font command stream; the harness scrambles it into the font file
// of font choice B, as the font files beside the program are made, and
// downloads it:
//
// - in portrait, with short reads of the file: the printer must get the plain
//   stream back unchanged between ESC *c5D and ESC *c5F, but for its first
//   byte, which descrambling always makes ESC (a font begins with a command);
// - in landscape: a font outside the grammar ends the job with a diagnostic
//   (exit status 0), and what reached the printer before it is whole commands
//   only, so it converts again without a diagnostic; what a font converts to
//   is turned four more times, and four quarter turns must give it back
//   exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/job_settings.h"
#include "fake/fake_platform.h"
#include "fonts/download.h"
#include "fuzz_check.h"
#include "support/font_fixture.h"

namespace tarn::fuzzing {
namespace {

constexpr std::string_view fontFile = "/opt/tarn/LFNBR.TRN";
constexpr std::string_view downloadStart = "\x1b*c0F\x1b*c5D";  // delete all soft fonts, font ID 5
constexpr std::string_view downloadEnd = "\x1b*c5F";            // make it permanent

struct Download {
  bool completed = false;
  std::string font;  // what was sent between the font ID and the end of the download
};

Download download(std::string_view plain, bool landscape, std::size_t readPiece) {
  fake::reset();
  fake::World& world = fake::world();
  world.files[std::string(fontFile)] = testing::scrambledFile(plain);
  world.readPiece = readPiece;
  jobSettings.fontLetter = 'B';
  jobSettings.landscape = landscape;
  Download result;
  try {
    downloadFonts();
    result.completed = true;
  } catch (const fake::ProgramExit& exit) {
    check(exit.status == 0, "a bad font ends the job with exit status 0");
    check(fake::consoleText().find("   Job terminated.") != std::string::npos, "a bad font ends the job");
  }
  check(world.standardOutput.empty(), "no run-time error report");
  check(!result.completed || world.openFiles == 0, "a download closes its font file");
  const std::string_view printer = world.printer;
  check(printer.substr(0, downloadStart.size()) == downloadStart, "the download begins with the font ID");
  std::string_view font = printer.substr(downloadStart.size());
  if (result.completed) {
    check(font.size() >= downloadEnd.size() && font.substr(font.size() - downloadEnd.size()) == downloadEnd,
          "a download ends by making the font permanent");
    font.remove_suffix(downloadEnd.size());
  }
  result.font = font;
  return result;
}

}  // namespace
}  // namespace tarn::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::fuzzing;
  const std::string_view plain(reinterpret_cast<const char*>(data), size);

  const Download portrait = download(plain, false, 1 + size % 1500);
  check(portrait.completed, "a portrait download is never refused");
  std::string expected(plain);
  if (!expected.empty()) {
    expected[0] = '\x1b';
  }
  check(portrait.font == expected, "a portrait download sends the font descrambled and unchanged");

  const Download landscape = download(plain, true, 1 << 20);
  if (!landscape.completed) {
    check(download(landscape.font, true, 1 << 20).completed,
          "before a diagnostic only whole converted commands reach the printer");
    return 0;
  }
  std::string turned = landscape.font;
  for (int turn = 1; turn <= 4; ++turn) {
    const Download again = download(turned, true, 1 << 20);
    check(again.completed, "a converted font converts again");
    turned = again.font;
  }
  check(turned == landscape.font, "four quarter turns give the font back");
  return 0;
}
