// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-view as its users run it: one PDF for the whole job, read back by
// poppler; the same images whatever the number of workers; a job from a
// pipe; a job wrapped in PJL as a print queue sends it.

#include <gtest/gtest.h>

#include <algorithm>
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
  // poppler's rasterizer in black and white takes seconds a page of Type 3
  // glyphs at 300 dpi; in grey without smoothing it draws the same dots at
  // once (splashGrey).
  enum class Renderer { splash, splashGrey, cairo };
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
    if (renderer == Renderer::splashGrey) {
      const auto drawn = runCommand({"pdftoppm", "-r", resolution, "-gray", "-aa", "no", "-aaVector", "no",
                                     "-png", "-singlefile", "-f", pageNumber, "-l", pageNumber, pdf, base});
      EXPECT_EQ(drawn.status, 0) << drawn.output;
      return testing::readPngBitmap(base + ".png");
    }
    const auto drawn = runCommand({"pdftocairo", "-png", "-gray", "-r", resolution, "-singlefile", "-f",
                                   pageNumber, "-l", pageNumber, pdf, base});
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    return testing::readPngBitmap(base + ".png");
  }

  // Checks that every page of the PDF, drawn at `dotsPerInch`, has the dots
  // of its PNG sheet (named by `pngPattern`'s %d) and no other. The page
  // may be a pixel or two larger than the sheet where the paper is not a
  // whole number of pixels (A4): the sheet's pixels then sit at the page's
  // top-left corner as the printer's engine holds it, which upright is the
  // top-right.
  void expectPagesHaveTheSheetsDots(const std::string& pdf, const std::string& pngPattern, int sheets,
                                    int dotsPerInch, int rotation, Renderer splash = Renderer::splash) const {
    for (int sheet = 1; sheet <= sheets; ++sheet) {
      SCOPED_TRACE("sheet " + std::to_string(sheet));
      const std::string png = std::regex_replace(pngPattern, std::regex("%d"), std::to_string(sheet));
      const Bitmap expected = testing::readPngBitmap(png);
      ASSERT_GT(expected.width, 0);
      // pdftoppm draws a mask on a turned page through a resampling that
      // moves dots by a pixel either way; cairo draws it pixel for pixel.
      std::vector<Renderer> renderers{Renderer::cairo};
      if (rotation == 0) renderers.push_back(splash);
      for (const Renderer renderer : renderers) {
        SCOPED_TRACE(renderer == Renderer::cairo ? "pdftocairo" : "pdftoppm");
        const Bitmap drawn = pdfPage(pdf, sheet, dotsPerInch, renderer);
        ASSERT_GE(drawn.width, expected.width);
        ASSERT_GE(drawn.height, expected.height);
        ASSERT_LE(drawn.width, expected.width + 2);
        ASSERT_LE(drawn.height, expected.height + 2);
        const int offsetX = rotation == 90 ? drawn.width - expected.width : 0;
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
    for (const PageInfo& page : pages) {
      EXPECT_EQ(page.size, pageCase.size);
      EXPECT_EQ(page.rotation, pageCase.rotation);
    }
    expectPagesHaveTheSheetsDots(path("job.pdf"), path("sheet-%d.png"), sheets, pageCase.dotsPerInch,
                                 pageCase.rotation);
  }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// The lines of a text with their blanks evened out (runs of blanks as one,
// none at either end) and the empty lines and page breaks left out: what
// reading a page back can be held to.
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  const auto endLine = [&] {
    line = std::regex_replace(line, std::regex("[ \f\r]+"), " ");
    line = std::regex_replace(line, std::regex("^ | $"), "");
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  for (const char character : text) {
    if (character == '\n') {
      endLine();
    } else {
      line += character;
    }
  }
  endLine();
  return lines;
}

// The text of a PDF as pdftotext gives it: in reading order, or with
// `layout` each line of a page whole, however far apart its words stand.
std::string pdfText(const std::string& pdf, bool layout = false) {
  const auto read =
      runCommand({"sh", "-c",
                  std::string("pdftotext ") + (layout ? "-layout " : "") + testing::quoted(pdf) + " - 2>&1"});
  EXPECT_EQ(read.status, 0) << read.output;
  return read.output;
}

// Sheets of text in the printer's own font are text in the PDF: no image,
// one font made of the printer's glyphs, every object deflated, and the
// text itself to be found and copied.
TEST_F(Output, PdfOfTextCarriesItAsTextInThePrintersFont) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  testing::writeFile(path("job.pcl"), textJob("", 2));
  ASSERT_EQ(runCommand({viewer, "-o", path("job.pdf"), path("job.pcl")}).status, 0);
  const auto images = runCommand({"pdfimages", "-list", path("job.pdf")});
  ASSERT_EQ(images.status, 0) << images.output;
  // Only the heading of the list: page num type width height ...
  EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 2) << images.output;
  const auto fonts = runCommand({"pdffonts", path("job.pdf")});
  ASSERT_EQ(fonts.status, 0) << fonts.output;
  EXPECT_TRUE(std::regex_search(fonts.output, std::regex("\nPrinterCourier +Type 3 +Custom +yes +no +yes ")))
      << fonts.output;
  EXPECT_EQ(std::count(fonts.output.begin(), fonts.output.end(), '\n'), 3) << fonts.output;

  const std::string file = readFile(path("job.pdf"));
  const std::size_t streams = occurrences(file, "\nstream\n");
  EXPECT_GE(streams, 2u);
  EXPECT_EQ(occurrences(file, "/Filter /FlateDecode"), streams);
  // Two sheets of text and the font: some kilobytes, not the tens of an image of a sheet.
  EXPECT_LT(std::filesystem::file_size(path("job.pdf")), 16'000u);

  // The box characters are text as well: PC-8 has them.
  std::string expected;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    for (int line = 0; line < 2 + 3 * sheet; ++line) {
      expected += "Sheet " + std::to_string(sheet) + ", line " + std::to_string(line) +
                  " ╔══╗ ░▒▓█ abcdefghijklmnopqrstuvwxyz 0123456789\n";
    }
  }
  EXPECT_EQ(textLines(pdfText(path("job.pdf"))), textLines(expected));
}

// What cannot be text stays an image: a glyph cut off at the edge of the
// page is drawn in the sheet's image as the printer prints it, its letter
// kept as invisible text where it stands.
TEST_F(Output, GlyphCutOffAtTheEdgeGoesInTheImage) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  std::string job = escape("E");
  for (int line = 0; line < 4; ++line) job += "Whole words on the line " + escape("&a5750H") + "W\r\n";
  testing::writeFile(path("job.pcl"), job + "\f");
  ASSERT_EQ(runCommand({viewer, "-o", path("job.pdf"), path("job.pcl")}).status, 0);
  ASSERT_EQ(runCommand({viewer, "-o", path("sheet-%d.png"), path("job.pcl")}).status, 0);
  const auto images = runCommand({"pdfimages", "-list", path("job.pdf")});
  ASSERT_EQ(images.status, 0) << images.output;
  EXPECT_TRUE(std::regex_search(images.output, std::regex("\n +1 +[0-9]+ +stencil +2550 +3300 +- +1 +1 ")))
      << images.output;
  EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 3) << images.output;
  expectPagesHaveTheSheetsDots(path("job.pdf"), path("sheet-%d.png"), 1, 300, 0, Renderer::splashGrey);
  const std::vector<std::string> lines = textLines(pdfText(path("job.pdf"), true));
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) EXPECT_EQ(line, "Whole words on the line W");
}

// A soft font's character downloaded again in the middle of a sheet: the
// glyphs printed before and after keep their own dots, in two fonts of the
// one soft font, and the workers do not change the file.
TEST_F(Output, CharacterDownloadedAgainStartsAnotherFont) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  const auto block = [](int width, int height, int hole) {
    testing::CharacterFields fields;
    fields.topOffset = height - 10;
    for (int row = 0; row < height; ++row) {
      std::string dots;
      for (int column = 0; column < width; ++column)
        dots += (row / hole + column / hole) % 2 == 0 ? '1' : '0';
      fields.rows.push_back(dots);
    }
    return fields;
  };
  std::string job = escape("E") + testing::defineFont(7) + escape("(7X");
  job += testing::defineCharacter('A', block(24, 40, 4)) + testing::defineCharacter('B', block(20, 30, 5));
  job += "ABBA AB\r\n";
  job += testing::defineCharacter('A', block(28, 44, 7));
  job += "BAAB BA\r\n\f";
  testing::writeFile(path("job.pcl"), job);
  ASSERT_EQ(runCommand({viewer, "-j", "1", "-o", path("job.pdf"), path("job.pcl")}).status, 0);
  ASSERT_EQ(runCommand({viewer, "-j", "8", "-o", path("eight.pdf"), path("job.pcl")}).status, 0);
  EXPECT_TRUE(readFile(path("job.pdf")) == readFile(path("eight.pdf")));
  ASSERT_EQ(runCommand({viewer, "-o", path("sheet-%d.png"), path("job.pcl")}).status, 0);
  expectPagesHaveTheSheetsDots(path("job.pdf"), path("sheet-%d.png"), 1, 300, 0);
  const auto fonts = runCommand({"pdffonts", path("job.pdf")});
  EXPECT_TRUE(std::regex_search(fonts.output, std::regex("\nSoftFont7 +Type 3 ")));
  EXPECT_TRUE(std::regex_search(fonts.output, std::regex("\nSoftFont7-2 +Type 3 ")));
  EXPECT_EQ(textLines(pdfText(path("job.pdf"))), textLines("ABBA AB\nBAAB BA\n"));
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
  testing::writeFile(path("job.pcl"), escape("&l5X") + "Text\fMore text\f");
  const std::string unwritable = path("no-such-directory/job.pdf");
  const auto result = runCommand({viewer, "-o", unwritable, path("job.pcl")});
  EXPECT_EQ(result.status, 1);
  // The file is made with its first page, so the job stops there; the
  // sheet's own report still comes first, on standard error.
  EXPECT_EQ(result.output,
            "tarn-view: sheet 1: 5 copies asked for; each sheet is drawn once\n"
            "tarn-view: cannot write " +
                unwritable + ": No such file or directory\n");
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

// The lines of Russian and Latin text the tarn jobs below print, in code
// page 866: every Russian letter, ASCII punctuation, box characters.
std::vector<std::string> russianLines() {
  const std::vector<std::string> kinds = {
      "\x80\x81\x82\x83\x84\x85\xf0\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90\x91\x92\x93\x94\x95\x96\x97"
      "\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f",
      "\xa0\xa1\xa2\xa3\xa4\xa5\xf1\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7"
      "\xe8\xe9\xea\xeb\xec\xed\xee\xef",
      "\x91\xea\xa5\xe8\xec \xa6\xa5 \xa5\xe9\xf1 \xed\xe2\xa8\xe5 (soft) [rolls] {and} tea \\ / * & ? ' `",
      "\xda\xc4\xc4\xbf \xb3 \xc0\xc4\xc4\xd9 \xb0\xb1\xb2\xdb 0123456789 #%+=-_ @ ~ |",
  };
  std::vector<std::string> lines;
  for (int line = 1; line <= 80; ++line) {
    lines.push_back(std::to_string(line) + ". " + kinds[static_cast<std::size_t>(line) % kinds.size()]);
  }
  return lines;
}

// The same text in UTF-8, for what pdftotext reads back.
std::string inUtf8(const std::string& cp866) {
  std::string text;
  for (const unsigned char byte : cp866) {
    char32_t character = byte;
    if (byte >= 0x80) {
      static const std::u32string upper =
          U"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
          U"рстуфхцчшщъыьэюяЁё";
      character = upper[byte - 0x80];
    }
    if (character < 0x80) {
      text += static_cast<char>(character);
    } else if (character < 0x800) {
      text += static_cast<char>(0xC0 | (character >> 6));
      text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (character >> 12));
      text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (character & 0x3F));
    }
  }
  return text;
}

// tarn's jobs in every font choice, in landscape, on A4 and two pages to a
// sheet: the PDF draws the PNG sheets dot for dot, reads back as the text
// printed, line by line, in tarn's fonts, and is the same for any -j.
TEST_F(Output, TarnJobsPreviewAsSearchableText) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  if (!tarnWithFonts()) GTEST_SKIP() << "tarn and its soft fonts are not built: " << tarnBinary();
  std::string text;
  std::string expected;
  for (const std::string& line : russianLines()) {
    text += line + "\r\n";
    expected += inUtf8(line) + "\n";
  }
  testing::writeFile(path("notes.txt"), text);
  struct Case {
    std::string name;
    std::vector<std::string> tarnOptions;
    std::vector<std::string> viewOptions;
    int rotation;
    std::vector<std::string> fonts;
    int dotsPerInch = 300;
  };
  const std::vector<std::string> tarnsOwn{"SoftFont5", "SoftFont1"};
  const Case cases[] = {
      {"font A", {"-fa"}, {}, 0, tarnsOwn},
      {"font B", {"-fb"}, {}, 0, {"SoftFont5", "PrinterCourier"}},
      {"font C", {"-fc"}, {}, 0, tarnsOwn},
      {"font D", {"-fd"}, {}, 0, {"SoftFont5", "PrinterLinePrinter"}},
      {"font A in landscape, upright", {"-ol", "-fa"}, {"--upright"}, 90, tarnsOwn},
      {"font C in landscape", {"-ol", "-fc"}, {}, 0, tarnsOwn},
      {"font A on A4", {"-fa"}, {"--paper", "a4"}, 0, tarnsOwn},
      // Each dot of the soft fonts two pixels wide and high.
      {"font A at 600 dpi", {"-fa"}, {"-r", "600"}, 0, tarnsOwn, 600},
      {"font D two up, upright",
       {"-ol", "-fd", "-b45", "-m2", "-p1", "-l0", "-p2", "-l88"},
       {"--upright"},
       90,
       {"SoftFont5", "PrinterLinePrinter"}},
  };
  for (const Case& jobCase : cases) {
    SCOPED_TRACE(jobCase.name);
    std::vector<std::string> printing{tarnBinary()};
    printing.insert(printing.end(), jobCase.tarnOptions.begin(), jobCase.tarnOptions.end());
    printing.push_back(path("notes.txt"));
    const auto printed = runCommand(printing, "TARN_PRINTER=" + testing::quoted(path("job.pcl")));
    ASSERT_EQ(printed.status, 0) << printed.output;
    const auto view = [&](const std::vector<std::string>& more) {
      std::vector<std::string> command{viewer};
      command.insert(command.end(), jobCase.viewOptions.begin(), jobCase.viewOptions.end());
      command.insert(command.end(), more.begin(), more.end());
      command.push_back(path("job.pcl"));
      const auto result = runCommand(command);
      EXPECT_EQ(result.status, 0) << result.output;
    };
    view({"-j", "1", "-o", path("job.pdf")});
    view({"-j", "8", "-o", path("eight.pdf")});
    view({"-o", path("sheet-%d.png")});
    EXPECT_TRUE(readFile(path("job.pdf")) == readFile(path("eight.pdf")));
    const std::vector<PageInfo> pages = pdfPages(path("job.pdf"));
    ASSERT_GE(pages.size(), 1u);
    EXPECT_FALSE(fileExists(path("sheet-" + std::to_string(pages.size() + 1) + ".png")));
    for (const PageInfo& page : pages) EXPECT_EQ(page.rotation, jobCase.rotation);
    expectPagesHaveTheSheetsDots(path("job.pdf"), path("sheet-%d.png"), static_cast<int>(pages.size()),
                                 jobCase.dotsPerInch, jobCase.rotation, Renderer::splashGrey);
    EXPECT_EQ(textLines(pdfText(path("job.pdf"))), textLines(expected));
    const auto fonts = runCommand({"pdffonts", path("job.pdf")});
    for (const std::string& font : jobCase.fonts) {
      EXPECT_TRUE(
          std::regex_search(fonts.output, std::regex("\n" + font + " +Type 3 +Custom +yes +no +yes ")))
          << font << "\n"
          << fonts.output;
    }
    for (int sheet = 1; sheet <= static_cast<int>(pages.size()); ++sheet)
      std::filesystem::remove(path("sheet-" + std::to_string(sheet) + ".png"));
  }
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
