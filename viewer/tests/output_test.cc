// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-view as its users run it: one PDF for the whole job, read back by
// poppler; the same images whatever the number of workers; a job from a
// pipe; a job wrapped in PJL as a print queue sends it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "command_runner.h"
#include "image_reader.h"
#include "pcl_builder.h"

namespace tarn::view {
namespace {

using testing::Bitmap;
using testing::escape;
using testing::fileExists;
using testing::readFile;
using testing::runCommand;

const std::string viewer = TARN_VIEW_BINARY;

bool popplerInstalled() {
  return runCommand({"pdftoppm", "-v"}).status == 0 && runCommand({"pdftocairo", "-v"}).status == 0 &&
         runCommand({"pdfinfo", "-v"}).status == 0;
}

// Sheets of text in the printer's own font, box characters among them,
// each sheet with a different number of lines; `setup` comes first.
std::string textJob(const std::string& setup, int sheets) {
  std::string job = escape("E") + setup + escape("(10U");
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    for (int line = 0; line < 2 + 3 * sheet; ++line) {
      job += "Sheet " + std::to_string(sheet) + ", line " + std::to_string(line) +
             " \xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb abcdefghijklmnopqrstuvwxyz 0123456789\r\n";
    }
    job += "\f";
  }
  return job;
}

// The universal exit, and a PJL line with its CR LF.
const std::string uel = escape("%-12345X");
std::string pjl(const std::string& command) { return "@PJL " + command + "\r\n"; }

// The stream as a print queue wraps it for a printer loaded with `paper`.
std::string pjlWrapped(const std::string& stream, const std::string& paper) {
  return uel + pjl("JOB NAME=\"notes\"") + pjl("SET PAPER=" + paper) + pjl("ENTER LANGUAGE=PCL") + stream +
         uel + pjl("EOJ NAME=\"notes\"") + uel;
}

struct PageInfo {
  std::string size;  // as pdfinfo gives it: "612 x 792 pts (letter)"
  int rotation = -1;
};

// The pages of a PDF as pdfinfo reads them.
std::vector<PageInfo> pdfPages(const std::string& path) {
  const auto pageCount = runCommand({"pdfinfo", path});
  std::smatch match;
  if (!std::regex_search(pageCount.output, match, std::regex("Pages: +([0-9]+)"))) return {};
  const int count = std::stoi(match[1]);
  std::vector<PageInfo> pages(static_cast<std::size_t>(count));
  const auto info = runCommand({"pdfinfo", "-f", "1", "-l", std::to_string(count), path});
  const std::regex line("Page +([0-9]+) (size|rot): +([^\n]*)");
  for (auto at = std::sregex_iterator(info.output.begin(), info.output.end(), line);
       at != std::sregex_iterator(); ++at) {
    const std::size_t page = std::stoul((*at)[1]) - 1;
    if (page >= pages.size()) continue;
    if ((*at)[2] == "size")
      pages[page].size = (*at)[3];
    else
      pages[page].rotation = std::stoi((*at)[3]);
  }
  return pages;
}

class Output : public testing::TemporaryDirectoryTest {
 protected:
  // One page of a PDF drawn by poppler at `dotsPerInch`, in one bit: by its
  // own rasterizer (pdftoppm) or through cairo (pdftocairo).
  enum class Renderer { splash, cairo };
  Bitmap pdfPage(const std::string& pdf, int page, int dotsPerInch, Renderer renderer) const {
    const std::string base = path("poppler-page");
    const std::string pageNumber = std::to_string(page);
    const std::string resolution = std::to_string(dotsPerInch);
    if (renderer == Renderer::splash) {
      const auto drawn = runCommand({"pdftoppm", "-r", resolution, "-mono", "-singlefile", "-f", pageNumber,
                                     "-l", pageNumber, pdf, base});
      EXPECT_EQ(drawn.status, 0) << drawn.output;
      return testing::readPbm(base + ".pbm");
    }
    const auto drawn = runCommand({"pdftocairo", "-png", "-gray", "-r", resolution, "-singlefile", "-f",
                                   pageNumber, "-l", pageNumber, pdf, base});
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    return testing::readPngBitmap(base + ".png");
  }
};

TEST_F(Output, PdfPagesHaveTheDotsOfThePngSheets) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) is not installed";
  struct Case {
    std::string name;
    std::string setup;
    std::vector<std::string> options;
    int dotsPerInch;
    std::string size;
    int rotation;
  };
  const std::string letter = "612 x 792 pts (letter)";
  const std::string a4 = "595.28 x 841.89 pts (A4)";
  const Case cases[] = {
      {"Letter portrait", "", {"--upright"}, 300, letter, 0},
      {"Letter landscape upright", escape("&l1O"), {"--upright"}, 300, letter, 90},
      {"Letter landscape as it leaves the printer", escape("&l1O"), {}, 300, letter, 0},
      {"A4 portrait chosen by the job", escape("&l26A"), {}, 300, a4, 0},
      {"A4 landscape upright", escape("&l26A") + escape("&l1O"), {"--upright"}, 300, a4, 90},
      {"A4 landscape at 150 dpi from --paper", escape("&l1O"), {"--upright", "--paper", "a4"}, 150, a4, 90},
  };
  constexpr int sheets = 2;
  for (const Case& pageCase : cases) {
    SCOPED_TRACE(pageCase.name);
    testing::writeFile(path("job.pcl"), textJob(pageCase.setup, sheets));
    std::vector<std::string> common{viewer, "-r", std::to_string(pageCase.dotsPerInch)};
    common.insert(common.end(), pageCase.options.begin(), pageCase.options.end());
    std::vector<std::string> toPdf = common;
    toPdf.insert(toPdf.end(), {"-o", path("job.pdf"), path("job.pcl")});
    std::vector<std::string> toPng = common;
    toPng.insert(toPng.end(), {"-o", path("sheet-%d.png"), path("job.pcl")});
    const auto pdf = runCommand(toPdf);
    ASSERT_EQ(pdf.status, 0) << pdf.output;
    const auto png = runCommand(toPng);
    ASSERT_EQ(png.status, 0) << png.output;
    EXPECT_NE(pdf.output.find("tarn-view: " + path("job.pdf") + ": 2 pages\n"), std::string::npos)
        << pdf.output;

    const std::vector<PageInfo> pages = pdfPages(path("job.pdf"));
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(sheets));
    for (int sheet = 1; sheet <= sheets; ++sheet) {
      SCOPED_TRACE("sheet " + std::to_string(sheet));
      EXPECT_EQ(pages[sheet - 1].size, pageCase.size);
      EXPECT_EQ(pages[sheet - 1].rotation, pageCase.rotation);
      const Bitmap expected = testing::readPngBitmap(path("sheet-" + std::to_string(sheet) + ".png"));
      ASSERT_GT(expected.width, 0);
      // pdftoppm draws a mask on a turned page through a resampling that
      // moves dots by a pixel either way; cairo draws it pixel for pixel.
      std::vector<Renderer> renderers{Renderer::cairo};
      if (pageCase.rotation == 0) renderers.push_back(Renderer::splash);
      for (const Renderer renderer : renderers) {
        SCOPED_TRACE(renderer == Renderer::splash ? "pdftoppm" : "pdftocairo");
        const Bitmap drawn = pdfPage(path("job.pdf"), sheet, pageCase.dotsPerInch, renderer);
        // The page may be a pixel or two larger than the sheet where the
        // paper is not a whole number of pixels (A4): the sheet's pixels
        // then sit at the page's top-left corner as the printer's engine
        // holds it, which upright is the top-right.
        ASSERT_GE(drawn.width, expected.width);
        ASSERT_GE(drawn.height, expected.height);
        ASSERT_LE(drawn.width, expected.width + 2);
        ASSERT_LE(drawn.height, expected.height + 2);
        const int offsetX = pageCase.rotation == 90 ? drawn.width - expected.width : 0;
        long differing = 0;
        long blackInSheet = 0;
        for (int y = 0; y < drawn.height; ++y) {
          for (int x = 0; x < drawn.width; ++x) {
            const int sheetX = x - offsetX;
            const bool inSheet = sheetX >= 0 && sheetX < expected.width && y < expected.height;
            const bool wanted = inSheet && expected.at(sheetX, y);
            blackInSheet += wanted ? 1 : 0;
            differing += drawn.at(x, y) != wanted ? 1 : 0;
          }
        }
        EXPECT_GT(blackInSheet, 1000);
        EXPECT_EQ(differing, 0);
      }
    }
  }
}

TEST_F(Output, PdfImagesAreOneBitAndCompressed) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  testing::writeFile(path("job.pcl"), textJob("", 2));
  ASSERT_EQ(runCommand({viewer, "-o", path("job.pdf"), path("job.pcl")}).status, 0);
  const auto images = runCommand({"pdfimages", "-list", path("job.pdf")});
  ASSERT_EQ(images.status, 0) << images.output;
  // page num type width height color comp bpc enc: one 1-bit stencil mask a
  // page, the sheet's toner, in no special encoding...
  const std::regex image("\n +[0-9]+ +[0-9]+ +stencil +2550 +3300 +- +1 +1 +image +no ");
  long count = 0;
  for (auto at = std::sregex_iterator(images.output.begin(), images.output.end(), image);
       at != std::sregex_iterator(); ++at) {
    ++count;
  }
  EXPECT_EQ(count, 2) << images.output;
  // ...but deflated: the file's objects are written as they stand.
  const std::string file = readFile(path("job.pdf"));
  std::size_t deflated = 0;
  for (std::size_t at = file.find("/Filter /FlateDecode"); at != std::string::npos;
       at = file.find("/Filter /FlateDecode", at + 1)) {
    ++deflated;
  }
  EXPECT_EQ(deflated, 2u);
  // A sheet of text is some tens of kilobytes, not the megabyte of its raw dots.
  EXPECT_LT(std::filesystem::file_size(path("job.pdf")), 2 * 200'000u);
}

TEST_F(Output, WorkersGiveTheSameFilesAsOne) {
  testing::writeFile(path("job.pcl"), textJob("", 12) + escape("&l1O") + textJob("", 5));
  const auto one = runCommand({viewer, "-j", "1", "--upright", "-o", path("one-%d.png"), path("job.pcl")});
  const auto eight =
      runCommand({viewer, "-j", "8", "--upright", "-o", path("eight-%d.png"), path("job.pcl")});
  ASSERT_EQ(one.status, 0) << one.output;
  ASSERT_EQ(eight.status, 0) << eight.output;
  // The messages come in sheet order whatever the workers do.
  EXPECT_EQ(std::regex_replace(eight.output, std::regex("eight-"), "one-"), one.output);
  for (int sheet = 1; sheet <= 17; ++sheet) {
    SCOPED_TRACE(sheet);
    const std::string first = readFile(path("one-" + std::to_string(sheet) + ".png"));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(readFile(path("eight-" + std::to_string(sheet) + ".png")), first);
  }
  EXPECT_FALSE(fileExists(path("one-18.png")));

  ASSERT_EQ(runCommand({viewer, "-j", "1", "--upright", "-o", path("one.pdf"), path("job.pcl")}).status, 0);
  ASSERT_EQ(runCommand({viewer, "-j", "8", "--upright", "-o", path("eight.pdf"), path("job.pcl")}).status, 0);
  const std::string onePdf = readFile(path("one.pdf"));
  ASSERT_FALSE(onePdf.empty());
  EXPECT_TRUE(onePdf == readFile(path("eight.pdf")));
}

TEST_F(Output, ReadsTheJobFromAPipe) {
  const std::string job = textJob(escape("&l26A"), 2);
  testing::writeFile(path("job.pcl"), job);
  ASSERT_EQ(runCommand({viewer, "-o", path("file.pdf"), path("job.pcl")}).status, 0);
  const auto piped = runCommand({"sh", "-c",
                                 "cat " + testing::quoted(path("job.pcl")) + " | " + testing::quoted(viewer) +
                                     " -o " + testing::quoted(path("pipe.pdf")) + " -"});
  ASSERT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(piped.output, "tarn-view: sheet 1: page 1 of " + path("pipe.pdf") + " (A4, portrait, 300 dpi)\n" +
                              "tarn-view: sheet 2: page 2 of " + path("pipe.pdf") +
                              " (A4, portrait, 300 dpi)\n" + "tarn-view: " + path("pipe.pdf") +
                              ": 2 pages\n");
  EXPECT_TRUE(readFile(path("pipe.pdf")) == readFile(path("file.pdf")));

  const auto pngs = runCommand({"sh", "-c",
                                "cat " + testing::quoted(path("job.pcl")) + " | " + testing::quoted(viewer) +
                                    " -o " + testing::quoted(path("pipe-%d.png")) + " -"});
  ASSERT_EQ(pngs.status, 0) << pngs.output;
  EXPECT_TRUE(fileExists(path("pipe-2.png")));

  const auto empty = runCommand(
      {"sh", "-c", testing::quoted(viewer) + " -o " + testing::quoted(path("none.pdf")) + " - < /dev/null"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.output, "tarn-view: the job on standard input prints no sheet; " + path("none.pdf") +
                              " is not written\n");
  EXPECT_FALSE(fileExists(path("none.pdf")));
}

TEST_F(Output, JobWithoutSheetsWritesNoPdf) {
  testing::writeFile(path("job.pcl"), escape("E") + escape("&l1O") + escape("E"));
  const auto result = runCommand({viewer, "-o", path("job.pdf"), path("job.pcl")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "tarn-view: " + path("job.pcl") + " prints no sheet; " + path("job.pdf") + " is not written\n");
  EXPECT_FALSE(fileExists(path("job.pdf")));
}

TEST_F(Output, SaysWhenThePdfCannotBeWritten) {
  testing::writeFile(path("job.pcl"), escape("&l5X") + "Text\f");
  const std::string unwritable = path("no-such-directory/job.pdf");
  const auto result = runCommand({viewer, "-o", unwritable, path("job.pcl")});
  EXPECT_EQ(result.status, 1);
  // The sheet's own report still comes first, on standard error.
  EXPECT_EQ(result.output,
            "tarn-view: sheet 1: 5 copies asked for; each sheet is drawn once\n"
            "tarn-view: sheet 1: page 1 of " +
                unwritable + " (Letter, portrait, 300 dpi)\n" + "tarn-view: cannot write " + unwritable +
                ": No such file or directory\n");
  EXPECT_FALSE(fileExists(unwritable));
}

// The same stream with and without the PJL a print queue puts around it.
TEST_F(Output, PjlWrappedJobPreviewsAsItPrints) {
  const std::string stream = textJob("", 2);
  struct Case {
    std::string name;
    std::string job;
    std::vector<std::string> options;
    std::string paperOfPlainStream;  // the --paper the bare stream is shown with
  };
  const Case cases[] = {
      {"SET PAPER=A4 picks A4", pjlWrapped(stream, "A4"), {}, "a4"},
      {"lower case PJL values", pjlWrapped(stream, "a4"), {}, "a4"},
      {"--paper letter overrides SET PAPER=A4", pjlWrapped(stream, "A4"), {"--paper", "letter"}, "letter"},
      {"SET PAPER=LETTER against --paper a4", pjlWrapped(stream, "LETTER"), {"--paper", "a4"}, "a4"},
      {"SET PAPER=LETTER", pjlWrapped(stream, "LETTER"), {}, "letter"},
  };
  for (const Case& pjlCase : cases) {
    SCOPED_TRACE(pjlCase.name);
    testing::writeFile(path("wrapped.pcl"), pjlCase.job);
    testing::writeFile(path("plain.pcl"), stream);
    std::vector<std::string> wrapped{viewer, "-o", path("wrapped-%d.png")};
    wrapped.insert(wrapped.end(), pjlCase.options.begin(), pjlCase.options.end());
    wrapped.push_back(path("wrapped.pcl"));
    const auto fromWrapped = runCommand(wrapped);
    const auto fromPlain = runCommand(
        {viewer, "--paper", pjlCase.paperOfPlainStream, "-o", path("plain-%d.png"), path("plain.pcl")});
    ASSERT_EQ(fromWrapped.status, 0) << fromWrapped.output;
    ASSERT_EQ(fromPlain.status, 0) << fromPlain.output;
    EXPECT_EQ(std::regex_replace(fromWrapped.output, std::regex("wrapped-"), "plain-"), fromPlain.output);
    for (int sheet = 1; sheet <= 2; ++sheet) {
      const std::string plain = readFile(path("plain-" + std::to_string(sheet) + ".png"));
      ASSERT_FALSE(plain.empty());
      EXPECT_TRUE(readFile(path("wrapped-" + std::to_string(sheet) + ".png")) == plain) << "sheet " << sheet;
    }
    EXPECT_FALSE(fileExists(path("wrapped-3.png")));
    std::filesystem::remove(path("plain-1.png"));
    std::filesystem::remove(path("plain-2.png"));
    std::filesystem::remove(path("wrapped-1.png"));
    std::filesystem::remove(path("wrapped-2.png"));
  }
}

// Expects the images PREFIX1.png, PREFIX2.png, ... to hold the sheets dot
// for dot.
void expectImagesHoldTheSheets(const std::vector<testing::Sheet>& sheets, const std::string& prefix) {
  for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
    SCOPED_TRACE(sheet + 1);
    const Bitmap drawn = testing::readPngBitmap(prefix + std::to_string(sheet + 1) + ".png");
    const RasterPage& page = sheets[sheet].page;
    ASSERT_EQ(drawn.width, page.width());
    ASSERT_EQ(drawn.height, page.height());
    long differing = 0;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) differing += drawn.at(x, y) != page.black(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
  }
}

// A raster job as a raster print queue sends it: a portrait sheet with a
// checkered square in PackBits and text below it, then a landscape sheet
// with delta rows along the sheet's width and a row run past the page.
std::string rasterJob() {
  const auto row = [](const std::string& data) {
    return escape("*b" + std::to_string(data.size()) + "W") + data;
  };
  std::string job = escape("E") + escape("*p300x300Y") + escape("*t150R") + escape("*r150S") +
                    escape("*r1A") + escape("*b2M");
  for (int line = 0; line < 150; ++line)
    job += row(std::string("\xee") + (line / 4 % 2 == 0 ? "\xf0" : "\x0f"));
  job += escape("*rB") + escape("(10U") + "Under the square\f" + escape("&l1O") + escape("*p600x100Y") +
         escape("*t300R") + escape("*r1A") + escape("*b3M") +
         row(std::string("\xe0\xff\x81\x81\x81\x81\x81\x81\xff"));
  for (int line = 0; line < 60; ++line) job += row("");
  job += escape("*rC") + escape("*p3000x2320Y") + escape("*r1A") + row(std::string(8, '\xff')) +
         escape("*rC") + "\f";
  return job;
}

TEST_F(Output, RasterJobPreviewsAsItPrints) {
  testing::writeFile(path("raster.pcl"), rasterJob());
  const auto png = runCommand({viewer, "-o", path("raster-%d.png"), path("raster.pcl")});
  ASSERT_EQ(png.status, 0) << png.output;
  EXPECT_EQ(png.output,
            "tarn-view: sheet 1: " + path("raster-1.png") + " (Letter, portrait, 300 dpi)\n" +
                "tarn-view: sheet 2: 1 raster row outside the printable area, cut off (the first at "
                "x 3000, y 2470 dots)\n" +
                "tarn-view: sheet 2: " + path("raster-2.png") + " (Letter, landscape, 300 dpi)\n");
  // The images hold the sheets as the printer draws them.
  const auto sheets = testing::render(rasterJob());
  ASSERT_EQ(sheets.size(), 2u);
  expectImagesHoldTheSheets(sheets, path("raster-"));
  // The square: 150 dpi dots are two by two pixels, 300 dots to the inch
  // from (375, 450); its first rows alternate four black dots, four white.
  const RasterPage& first = sheets[0].page;
  EXPECT_EQ(first.blackCount(375, 450, 375 + 288, 650), 200L * 288 / 2);
  // The source width of 150 dots cuts the rows' last byte in two.
  EXPECT_EQ(first.blackCount(675, 450, 700, 650), 0);
  EXPECT_EQ(first.blackCount(375, 450, 383, 458), 8L * 8);
  EXPECT_EQ(first.blackCount(383, 450, 391, 458), 0);
  EXPECT_EQ(first.blackCount(0, 0, first.width(), 450), 0);
  // Stripes of 28 dots in 64, 61 rows down the landscape sheet from the
  // cursor's corner (250, 3240 - 600); the last row runs past the
  // printable area's edge at 2500 and keeps its first 30 dots.
  const RasterPage& second = sheets[1].page;
  EXPECT_EQ(second.blackCount(250, 2640, 314, 2701), 28L * 61);
  EXPECT_EQ(second.blackCount(0, 0, second.width(), second.height()), 28L * 61 + 30);
  if (!popplerInstalled()) return;
  const auto pdf = runCommand({viewer, "-o", path("raster.pdf"), path("raster.pcl")});
  ASSERT_EQ(pdf.status, 0) << pdf.output;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    SCOPED_TRACE(sheet);
    const Bitmap drawn = pdfPage(path("raster.pdf"), sheet, 300, Renderer::cairo);
    const Bitmap expected = testing::readPngBitmap(path("raster-" + std::to_string(sheet) + ".png"));
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);
    EXPECT_TRUE(drawn.black == expected.black);
  }
}

std::string tarnBinary() { return TARN_BINARY; }

bool tarnWithFonts() {
  const std::filesystem::path tarn(tarnBinary());
  return fileExists(tarn.string()) && fileExists((tarn.parent_path() / "LFNAR.TRN").string());
}

// What a CUPS queue captures: tarn's own stream in the queue's PJL.
TEST_F(Output, TarnStreamInPjlPreviewsAsA4) {
  if (!tarnWithFonts()) GTEST_SKIP() << "tarn and its soft fonts are not built: " << tarnBinary();
  std::string text;
  for (int line = 1; line <= 70; ++line)
    text += "\x8f\xe0\xa8\xa2\xa5\xe2, line " + std::to_string(line) + " \xb3\r\n";
  testing::writeFile(path("notes.txt"), text);
  const auto printed =
      runCommand({tarnBinary(), path("notes.txt")}, "TARN_PRINTER=" + testing::quoted(path("stream.pcl")));
  ASSERT_EQ(printed.status, 0) << printed.output;
  const std::string stream = readFile(path("stream.pcl"));
  ASSERT_FALSE(stream.empty());
  testing::writeFile(path("queued.pcl"), pjlWrapped(stream, "A4"));

  const auto queued = runCommand({viewer, "-o", path("queued.pdf"), path("queued.pcl")});
  const auto plain = runCommand({viewer, "--paper", "a4", "-o", path("plain.pdf"), path("stream.pcl")});
  const auto overridden =
      runCommand({viewer, "--paper", "letter", "-o", path("letter.pdf"), path("queued.pcl")});
  const auto plainLetter = runCommand({viewer, "-o", path("plain-letter.pdf"), path("stream.pcl")});
  for (const auto* result : {&queued, &plain, &overridden, &plainLetter})
    ASSERT_EQ(result->status, 0) << result->output;
  EXPECT_NE(queued.output.find("(A4, portrait, 300 dpi)"), std::string::npos) << queued.output;
  EXPECT_EQ(queued.output.find("skipped"), std::string::npos) << queued.output;
  EXPECT_TRUE(readFile(path("queued.pdf")) == readFile(path("plain.pdf")));
  EXPECT_TRUE(readFile(path("letter.pdf")) == readFile(path("plain-letter.pdf")));
  EXPECT_FALSE(readFile(path("letter.pdf")) == readFile(path("queued.pdf")));
}

// Two tarn jobs back to back: the second downloads its fonts again while
// sheets of the first may still be drawn on the workers.
TEST_F(Output, WorkersAgreeWhenTheFontsChangeBetweenSheets) {
  if (!tarnWithFonts()) GTEST_SKIP() << "tarn and its soft fonts are not built: " << tarnBinary();
  std::string text;
  for (int line = 1; line <= 130; ++line)
    text += "\x8f\xe0\xa8\xa2\xa5\xe2 \xda\xc4\xbf " + std::to_string(line) + "\r\n";
  testing::writeFile(path("notes.txt"), text);
  std::string jobs;
  for (const char* orientation : {"-op", "-ol"}) {
    const auto printed = runCommand({tarnBinary(), "-fC", orientation, path("notes.txt")},
                                    "TARN_PRINTER=" + testing::quoted(path("one.pcl")));
    ASSERT_EQ(printed.status, 0) << printed.output;
    jobs += readFile(path("one.pcl"));
  }
  testing::writeFile(path("jobs.pcl"), jobs);
  ASSERT_EQ(runCommand({viewer, "-j", "1", "-o", path("one.pdf"), path("jobs.pcl")}).status, 0);
  ASSERT_EQ(runCommand({viewer, "-j", "8", "-o", path("eight.pdf"), path("jobs.pcl")}).status, 0);
  EXPECT_TRUE(readFile(path("one.pdf")) == readFile(path("eight.pdf")));

  // And the sheets are those the printer draws glyph by glyph as they come.
  ASSERT_EQ(runCommand({viewer, "-j", "8", "-o", path("sheet-%d.png"), path("jobs.pcl")}).status, 0);
  const auto sheets = testing::render(jobs);
  ASSERT_GE(sheets.size(), 4u);
  expectImagesHoldTheSheets(sheets, path("sheet-"));
  EXPECT_FALSE(fileExists(path("sheet-" + std::to_string(sheets.size() + 1) + ".png")));
}

// The pipe printer of tarn feeding tarn-view, with no capture file between.
TEST_F(Output, TarnPrintsIntoThePreviewThroughAPipe) {
  if (!tarnWithFonts()) GTEST_SKIP() << "tarn and its soft fonts are not built: " << tarnBinary();
  std::string text;
  for (int line = 1; line <= 100; ++line) text += "\x8f\xe0\xa8\xa2\xa5\xe2 " + std::to_string(line) + "\r\n";
  testing::writeFile(path("notes.txt"), text);
  const auto piped =
      runCommand({tarnBinary(), path("notes.txt")},
                 "TARN_PRINTER=" + testing::quoted("|" + viewer + " -o " + path("piped.pdf") + " -"));
  ASSERT_EQ(piped.status, 0) << piped.output;
  ASSERT_EQ(runCommand({tarnBinary(), path("notes.txt")}, "TARN_PRINTER=" + testing::quoted(path("job.pcl")))
                .status,
            0);
  ASSERT_EQ(runCommand({viewer, "-o", path("captured.pdf"), path("job.pcl")}).status, 0);
  const std::string captured = readFile(path("captured.pdf"));
  ASSERT_FALSE(captured.empty());
  EXPECT_TRUE(readFile(path("piped.pdf")) == captured);
}

}  // namespace
}  // namespace tarn::view
