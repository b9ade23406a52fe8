// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_job.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "builtin_font.h"
#include "interpreter.h"
#include "png_writer.h"

namespace tarn::view {

namespace {

constexpr std::string_view prefix = "tarn-view: ";

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& problem) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    problem = std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    problem = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

// Says what went wrong on each sheet, then writes it.
class PngSheets final : public SheetSink {
 public:
  PngSheets(std::string pattern, bool upright, std::ostream& messages)
      : pattern_(std::move(pattern)), upright_(upright), messages_(messages) {}

  bool onSheet(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
               const SheetReport& report) override {
    for (const std::string& line : report.lines(sheetNumber)) messages_ << prefix << line << '\n';
    const std::string path = sheetFileName(pattern_, sheetNumber);
    const bool turn = upright_ && geometry.orientation() == Orientation::landscape;
    if (const std::string problem = writePng(page, path, turn ? ImageTurn::clockwise : ImageTurn::none);
        !problem.empty()) {
      messages_ << prefix << "cannot write " << path << ": " << problem << '\n';
      failed_ = true;
      return false;
    }
    messages_ << prefix << "sheet " << sheetNumber << ": " << path << " (" << paperName(geometry.paper()) << ", "
              << orientationName(geometry.orientation()) << ", " << page.dotsPerInch() << " dpi)\n";
    return true;
  }

  bool failed() const { return failed_; }

 private:
  std::string pattern_;
  bool upright_;
  std::ostream& messages_;
  bool failed_ = false;
};

}  // namespace

int viewJob(const ViewOptions& options, std::ostream& messages) {
  std::vector<std::uint8_t> stream;
  std::string problem;
  if (!readWholeFile(options.inputPath, stream, problem)) {
    messages << prefix << "cannot read " << options.inputPath << ": " << problem << '\n';
    return exitFileProblem;
  }
  BuiltinFont builtinFont(options.fontPath.empty() ? defaultBuiltinFontPath() : options.fontPath);
  if (!builtinFont.load(problem)) {
    messages << prefix << problem << "; the printer's own font shows only its box and block characters\n";
  }
  PngSheets sheets(options.outputPattern.empty() ? defaultOutputPattern(options.inputPath) : options.outputPattern,
                   options.upright, messages);
  Interpreter printer(PrinterSettings{options.paper, options.dotsPerInch}, builtinFont, sheets);
  printer.run(stream);
  if (sheets.failed()) return exitFileProblem;
  if (printer.sheetsPrinted() == 0) messages << prefix << options.inputPath << " prints no sheet\n";
  return exitSuccess;
}

}  // namespace tarn::view
