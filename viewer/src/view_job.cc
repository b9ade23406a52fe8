// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_job.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "builtin_font.h"
#include "escaped_text.h"
#include "interpreter.h"
#include "pdf_writer.h"
#include "png_writer.h"
#include "sheet_pipeline.h"

namespace tarn::view {

namespace {

constexpr std::string_view prefix = "tarn-view: ";

bool readWholeStream(std::FILE* file, std::vector<std::uint8_t>& bytes, std::string& problem) {
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + count);
    if (count < sizeof buffer) break;
  }
  if (std::ferror(file)) {
    problem = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool readJob(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& problem) {
  errno = 0;
  if (path == standardInputName) return readWholeStream(stdin, bytes, problem);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    return false;
  }
  const bool read = readWholeStream(file, bytes, problem);
  std::fclose(file);
  return read;
}

std::string jobName(const std::string& path) {
  return path == standardInputName ? std::string("the job on standard input") : escapedText(path);
}

std::string sheetDescription(const SheetWork& work) {
  return std::string(paperName(work.geometry.paper())) + ", " +
         std::string(orientationName(work.geometry.orientation())) + ", " +
         std::to_string(work.page.dotsPerInch()) + " dpi";
}

// Hands each sheet the printer ejects to the pipeline, with what went wrong
// on it and the glyphs still to be drawn on it.
class PipelineSheets final : public SheetSink {
 public:
  explicit PipelineSheets(SheetPipeline& pipeline) : pipeline_(pipeline) {}

  bool onSheet(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
               const SheetReport& report) override {
    return pipeline_.submit(sheetNumber, page, geometry, report.lines(sheetNumber), {});
  }

  bool onSheetToDraw(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
                     const SheetReport& report, std::span<const GlyphPlacement> glyphs) override {
    return pipeline_.submit(sheetNumber, page, geometry, report.lines(sheetNumber), glyphs);
  }

  void beforeGlyphsChange() override { pipeline_.drain(); }

 private:
  SheetPipeline& pipeline_;
};

int workerCount(const ViewOptions& options) {
  if (options.workers > 0) return options.workers;
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : static_cast<int>(std::min<unsigned>(processors, mostWorkers));
}

}  // namespace

int viewJob(const ViewOptions& options, std::ostream& messages) {
  std::vector<std::uint8_t> stream;
  std::string problem;
  if (!readJob(options.inputPath, stream, problem)) {
    messages << prefix << "cannot read "
             << (options.inputPath == standardInputName ? "standard input" : escapedText(options.inputPath))
             << ": " << problem << '\n';
    return exitFileProblem;
  }
  BuiltinFont builtinFont(options.fontPath.empty() ? defaultBuiltinFontPath() : options.fontPath);
  if (!builtinFont.load(problem)) {
    messages << prefix << problem << "; the printer's own font shows only its box and block characters\n";
  }

  const bool pdf = writesPdf(options);
  const std::string pattern =
      options.outputPattern.empty() ? defaultOutputPattern(options.inputPath) : options.outputPattern;
  const bool upright = options.upright;
  PdfDocument document;
  bool failed = false;

  // Drawing and encoding run on the workers; everything said and written
  // happens here, in sheet order, so that the messages and files do not
  // depend on -j.
  const SheetPipeline::Encode encode = [pdf, upright](SheetWork& work) {
    for (const GlyphPlacement& placement : work.glyphs) {
      drawGlyph(work.page, work.geometry, *placement.glyph, placement.x, placement.y);
    }
    if (pdf) {
      work.pdf = preparePdfSheet(work.page, work.geometry, upright);
    } else {
      const bool turn = upright && work.geometry.orientation() == Orientation::landscape;
      work.problem = encodePng(work.page, turn ? ImageTurn::clockwise : ImageTurn::none, work.encoded);
    }
  };
  const SheetPipeline::Deliver deliver = [&](SheetWork& work) {
    // What the printer says about a sheet may quote the job; the escaping
    // leaves text that was escaped already as it is.
    for (const std::string& line : work.reportLines) messages << prefix << escapedText(line) << '\n';
    if (pdf) {
      if (const std::string refused = document.addPage(work.pdf); !refused.empty()) {
        messages << prefix << "cannot write " << escapedText(pattern) << ": " << refused << '\n';
        failed = true;
        return false;
      }
      messages << prefix << "sheet " << work.sheetNumber << ": page " << document.pageCount() << " of "
               << escapedText(pattern) << " (" << sheetDescription(work) << ")\n";
      return true;
    }
    const std::string path = sheetFileName(pattern, work.sheetNumber);
    std::string refused = work.problem.empty() ? writeWholeFile(path, work.encoded) : work.problem;
    if (!refused.empty()) {
      messages << prefix << "cannot write " << escapedText(path) << ": " << refused << '\n';
      failed = true;
      return false;
    }
    messages << prefix << "sheet " << work.sheetNumber << ": " << escapedText(path) << " ("
             << sheetDescription(work) << ")\n";
    return true;
  };

  SheetPipeline pipeline(workerCount(options), encode, deliver);
  PipelineSheets sheets(pipeline);
  Interpreter printer(PrinterSettings{options.paper, options.dotsPerInch, options.paperGiven, true},
                      builtinFont, sheets);
  printer.run(stream);
  pipeline.finish();
  if (failed) return exitFileProblem;
  if (printer.sheetsPrinted() == 0) {
    messages << prefix << jobName(options.inputPath) << " prints no sheet";
    if (pdf) messages << "; " << escapedText(pattern) << " is not written";
    messages << '\n';
    return exitSuccess;
  }
  if (pdf) {
    if (const std::string refused = document.write(pattern); !refused.empty()) {
      messages << prefix << "cannot write " << escapedText(pattern) << ": " << refused << '\n';
      return exitFileProblem;
    }
    messages << prefix << escapedText(pattern) << ": " << document.pageCount()
             << (document.pageCount() == 1 ? " page\n" : " pages\n");
  }
  return exitSuccess;
}

}  // namespace tarn::view
