// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_job.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_set>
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
// on it and the glyphs still to be drawn on it. For a PDF the glyphs are
// placed in the document's fonts here, on the printer's thread, while they
// are as they were printed; those that cannot be set as text go on to be
// drawn.
class PipelineSheets final : public SheetSink {
 public:
  PipelineSheets(SheetPipeline& pipeline, PdfDocument* document, int dotsPerInch)
      : pipeline_(pipeline), document_(document), dotsPerInch_(dotsPerInch) {}

  bool onSheet(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
               const SheetReport& report) override {
    const bool submitted =
        pipeline_.submit(sheetNumber, page, geometry, report.lines(sheetNumber), {}, text_);
    clearText();
    return submitted;
  }

  bool onSheetToDraw(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
                     const SheetReport& report, std::span<const GlyphPlacement> glyphs) override {
    if (document_ == nullptr) {
      return pipeline_.submit(sheetNumber, page, geometry, report.lines(sheetNumber), glyphs);
    }
    std::vector<GlyphPlacement> toDraw;
    place(glyphs, geometry, toDraw);
    const bool submitted =
        pipeline_.submit(sheetNumber, page, geometry, report.lines(sheetNumber), toDraw, text_);
    clearText();
    return submitted;
  }

  void beforeGlyphsChange() override {
    pipeline_.drain();
    if (document_ != nullptr) document_->forgetGlyphAddresses();
  }

  void settleGlyphs(RasterPage& page, const PageGeometry& geometry,
                    std::span<const GlyphPlacement> glyphs) override {
    if (document_ == nullptr) {
      SheetSink::settleGlyphs(page, geometry, glyphs);
      return;
    }
    std::vector<GlyphPlacement> toDraw;
    place(glyphs, geometry, toDraw);
    SheetSink::settleGlyphs(page, geometry, toDraw);
    // The glyphs change next: the addresses just placed will hold others.
    document_->forgetGlyphAddresses();
  }

 private:
  void place(std::span<const GlyphPlacement> glyphs, const PageGeometry& geometry,
             std::vector<GlyphPlacement>& toDraw) {
    for (const GlyphPlacement& placement : glyphs) {
      const PdfPlacement placed = document_->place(placement, geometry, dotsPerInch_);
      if (placed.asText && placedText_.insert(textKey(placed.text)).second) text_.push_back(placed.text);
      if (placed.asImage) toDraw.push_back(placement);
    }
  }

  // A glyph struck again where it already stands adds no dot and no letter:
  // the sheet keeps one text record for it, so a job that strikes one
  // character a million times over costs the PDF one record, not a million.
  struct TextKey {
    std::uint64_t placeAndCode;
    int font;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& key) const {
      return std::hash<std::uint64_t>{}(key.placeAndCode ^ (static_cast<std::uint64_t>(key.font) << 48));
    }
  };
  static TextKey textKey(const PdfGlyph& glyph) {
    const auto x = static_cast<std::uint64_t>(static_cast<std::uint32_t>(glyph.x));
    const auto y = static_cast<std::uint64_t>(static_cast<std::uint32_t>(glyph.y)) & 0xFFFFFF;
    return {(x << 33) | (y << 9) | (static_cast<std::uint64_t>(glyph.code) << 1) | (glyph.visible ? 1U : 0U),
            glyph.font};
  }

  void clearText() {
    text_.clear();
    placedText_.clear();
  }

  SheetPipeline& pipeline_;
  PdfDocument* document_;
  int dotsPerInch_;
  std::vector<PdfGlyph> text_;                           // the sheet's text settled so far
  std::unordered_set<TextKey, TextKeyHash> placedText_;  // what text_ holds, to find a glyph struck again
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
  PdfDocument document(pattern);
  bool failed = false;

  // Drawing and encoding run on the workers; everything said and written
  // happens here, in sheet order, so that the messages and files do not
  // depend on -j.
  const SheetPipeline::Encode encode = [pdf, upright](SheetWork& work) {
    for (const GlyphPlacement& placement : work.glyphs) {
      drawGlyph(work.page, work.geometry, *placement.glyph, placement.x, placement.y);
    }
    if (pdf) {
      work.pdf = preparePdfSheet(work.page, work.geometry, upright, work.text);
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
  PipelineSheets sheets(pipeline, pdf ? &document : nullptr, options.dotsPerInch);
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
    if (const std::string refused = document.finish(); !refused.empty()) {
      messages << prefix << "cannot write " << escapedText(pattern) << ": " << refused << '\n';
      return exitFileProblem;
    }
    messages << prefix << escapedText(pattern) << ": " << document.pageCount()
             << (document.pageCount() == 1 ? " page\n" : " pages\n");
  }
  return exitSuccess;
}

}  // namespace tarn::view
