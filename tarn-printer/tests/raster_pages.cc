// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for the printer application's raster tests, and the check of the
// sheets tarn-view draws of what the printer received:
//
//   tarn_test_raster_pages pwg OUT         one Letter page at 300 dpi, PWG raster, 8-bit grey
//   tarn_test_raster_pages jpeg OUT        a grey JPEG picture: a black block on white
//   tarn_test_raster_pages grey OUT W H DPI [ROWS [urf]]
//                                          a grey page of W by H dots that says so in its
//                                          header, with only ROWS rows of data (all by default),
//                                          PWG raster or Apple raster; a black bar across every
//                                          tenth row
//   tarn_test_raster_pages frame OUT PAPER SIDES ENDS
//                                          a page of the paper (letter, a4) at 300 dpi whose
//                                          frame is drawn exactly at the margins given, left and
//                                          right and top and bottom, in hundredths of mm
//   tarn_test_raster_pages framed SHEET PAPER SIDES ENDS  the sheet shows that frame whole
//   tarn_test_raster_pages kept PWG SHEET   every black dot of the PWG raster's first page
//                                          (8-bit grey at 300 dpi) is black on the sheet, and
//                                          the page has black dots near both edges
//   tarn_test_raster_pages bigjpeg OUT W H  a grey JPEG of W by H, a black block on white
//   tarn_test_raster_pages photo OUT W H    the same in colour, progressive, as cameras make
//   tarn_test_raster_pages bigpng OUT W H   the same as PNG
//   tarn_test_raster_pages compare SHEET   the sheet (a PNG from tarn-view at 300 dpi) is the
//                                          PWG page, dot for dot, on the printer's logical page
//   tarn_test_raster_pages dark SHEET      the fraction of black dots on the sheet, in per mille
//
// The page's pattern: bars and blocks of several sizes and a one-dot
// diagonal, so that a dot out of place, a row lost or doubled, or a column
// shifted shows.

// jpeglib.h takes FILE as declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cups/raster.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int pageWidth = 2550;  // Letter at 300 dpi
constexpr int pageHeight = 3300;
constexpr int logicalLeft = 75;  // the portrait logical page's offset at 300 dpi
constexpr int logicalWidth = 2400;

bool patternBlack(int x, int y) {
  if (x < 120 || x >= 2430 || y < 100 || y >= 3200) {
    return false;
  }
  if (x - 120 == (y - 100) * 2310 / 3100) {
    return true;  // the diagonal
  }
  if (y < 600) {
    return (x / 7) % 3 == 0;  // narrow bars
  }
  if (y < 1800) {
    return ((x / 113) + (y / 97)) % 2 == 0;  // a checker of odd sizes
  }
  return y % 50 < 2 || (x % 301 == 0);  // rules and one-dot columns
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

std::vector<std::vector<unsigned char>> readSheet(const char* path);

// A frame drawn at margins: its dots are the first and the last inside them
// at 300 dpi.
struct Frame {
  int width, height, left, top, right, bottom;
};
Frame frameOf(const std::string& paper, long sides, long ends) {
  const int width = paper == "a4" ? 2480 : 2550;
  const int height = paper == "a4" ? 3507 : 3300;
  // The first dot whose left edge is at or past the margin.
  const auto inside = [](long hundredths) { return static_cast<int>((hundredths * 300 + 2539) / 2540); };
  return {width, height, inside(sides), inside(ends), width - 1 - inside(sides), height - 1 - inside(ends)};
}

bool frameBlack(const Frame& frame, int x, int y) {
  const bool across = x >= frame.left && x <= frame.right;
  const bool down = y >= frame.top && y <= frame.bottom;
  return (across && (y == frame.top || y == frame.bottom)) || (down && (x == frame.left || x == frame.right));
}

// A grey page: header as given, `rows` rows of data.
int writeGrey(const char* path, unsigned width, unsigned height, unsigned dpi, unsigned rows, bool urf,
              const std::string& frameName, long sides = 0, long ends = 0) {
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) {
    return fail(std::string("cannot create ") + path);
  }
  cups_raster_t* raster = cupsRasterOpen(file, urf ? CUPS_RASTER_WRITE_APPLE : CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"), "sgray_8", static_cast<int>(dpi),
                          static_cast<int>(dpi), "one-sided", nullptr);
  header.cupsWidth = width;
  header.cupsHeight = height;
  header.cupsBytesPerLine = width;
  header.PageSize[0] = width * 72 / dpi;
  header.PageSize[1] = static_cast<unsigned>(static_cast<unsigned long>(height) * 72 / dpi);
  header.cupsPageSize[0] = static_cast<float>(header.PageSize[0]);
  header.cupsPageSize[1] = static_cast<float>(header.PageSize[1]);
  header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = 1;
  if (!cupsRasterWriteHeader2(raster, &header)) {
    return fail("cannot write the header");
  }
  const Frame frame = frameOf(frameName, sides, ends);
  std::vector<unsigned char> row(width);
  for (unsigned y = 0; y < rows; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const bool black =
          frameName.empty() ? y % 10 == 0 : frameBlack(frame, static_cast<int>(x), static_cast<int>(y));
      row[x] = black ? 0 : 255;
    }
    cupsRasterWritePixels(raster, row.data(), width);
  }
  cupsRasterClose(raster);
  ::close(file);
  // The writer pads nothing: a page cut short stays short.
  return 0;
}

int framed(const char* path, const std::string& paper, long sides, long ends) {
  const auto sheet = readSheet(path);
  const Frame frame = frameOf(paper, sides, ends);
  if (sheet.size() != static_cast<std::size_t>(frame.height) ||
      sheet[0].size() != static_cast<std::size_t>(frame.width)) {
    return fail(std::string(path) + " is not a " + paper + " sheet at 300 dpi");
  }
  long wrong = 0;
  std::string first;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const bool black = sheet[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] < 128;
      if (black != frameBlack(frame, x, y) && wrong++ == 0) {
        first = "dot " + std::to_string(x) + "," + std::to_string(y) + (black ? " is black" : " is white");
      }
    }
  }
  if (wrong != 0) {
    return fail(std::to_string(wrong) + " dots of the frame differ; the first: " + first);
  }
  return 0;
}

int kept(const char* pwgPath, const char* sheetPath) {
  const int file = ::open(pwgPath, O_RDONLY);
  if (file < 0) {
    return fail(std::string("cannot open ") + pwgPath);
  }
  cups_raster_t* raster = cupsRasterOpen(file, CUPS_RASTER_READ);
  cups_page_header2_t header;
  if (raster == nullptr || !cupsRasterReadHeader2(raster, &header) || header.cupsBitsPerPixel != 8 ||
      header.HWResolution[0] != 300) {
    return fail("the raster is not 8-bit grey at 300 dpi");
  }
  const auto sheet = readSheet(sheetPath);
  if (sheet.size() != header.cupsHeight || sheet[0].size() != header.cupsWidth) {
    return fail("the sheet is not the raster's page size");
  }
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  long lost = 0;
  long black = 0;
  unsigned leftmost = header.cupsWidth;
  unsigned rightmost = 0;
  std::string first;
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    if (cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) {
      return fail("the raster ends early");
    }
    for (unsigned x = 0; x < header.cupsWidth; ++x) {
      // Fully black dots print black whatever the dither; grey ones may not.
      const bool drawn = header.cupsColorSpace == CUPS_CSPACE_K ? row[x] == 255 : row[x] == 0;
      if (!drawn) {
        continue;
      }
      ++black;
      leftmost = std::min(leftmost, x);
      rightmost = std::max(rightmost, x);
      if (sheet[y][x] >= 128 && lost++ == 0) {
        first = "dot " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  cupsRasterClose(raster);
  ::close(file);
  std::printf("%ld black dots from %u to %u across\n", black, leftmost, rightmost);
  if (black == 0 || leftmost > header.cupsWidth / 8 || rightmost < header.cupsWidth * 7 / 8) {
    return fail("the page CUPS drew does not run from edge to edge");
  }
  if (lost != 0) {
    return fail(std::to_string(lost) + " of " + std::to_string(black) +
                " black dots are not on the sheet; the first: " + first);
  }
  return 0;
}

int writePwg(const char* path) {
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) {
    return fail(std::string("cannot create ") + path);
  }
  cups_raster_t* raster = cupsRasterOpen(file, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"), "sgray_8", 300, 300, "one-sided",
                          nullptr);
  header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = 1;
  if (header.cupsWidth != pageWidth || header.cupsHeight != pageHeight) {
    return fail("unexpected page size");
  }
  cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (int y = 0; y < pageHeight; ++y) {
    for (int x = 0; x < pageWidth; ++x) {
      row[static_cast<std::size_t>(x)] = patternBlack(x, y) ? 0 : 255;
    }
    cupsRasterWritePixels(raster, row.data(), static_cast<unsigned>(row.size()));
  }
  cupsRasterClose(raster);
  ::close(file);
  return 0;
}

int writeJpeg(const char* path, int width = 400, int height = 400, bool photo = false) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    return fail(std::string("cannot create ") + path);
  }
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  jpeg_stdio_dest(&compress, file);
  compress.image_width = width;
  compress.image_height = height;
  const int components = photo ? 3 : 1;
  compress.input_components = components;
  compress.in_color_space = photo ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, 95, TRUE);
  if (photo) {
    jpeg_simple_progression(&compress);
  }
  jpeg_start_compress(&compress, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width * components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * components; ++x) {
      // The middle half of each side black: a quarter of the picture.
      const int dot = x / components;
      row[static_cast<std::size_t>(x)] =
          (dot >= width / 4 && dot < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4) ? 0 : 255;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compress, rows, 1);
  }
  jpeg_finish_compress(&compress);
  jpeg_destroy_compress(&compress);
  std::fclose(file);
  return 0;
}

int writePng(const char* path, int width, int height) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    return fail(std::string("cannot create ") + path);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x)] =
          (x >= width / 4 && x < width * 3 / 4 && y >= height / 4 && y < height * 3 / 4) ? 0 : 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return 0;
}

// The sheet as 8-bit grey, or empty.
std::vector<std::vector<unsigned char>> readSheet(const char* path) {
  std::vector<std::vector<unsigned char>> rows;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    return rows;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    return rows;
  }
  for (png_uint_32 y = 0; y < image.height; ++y) {
    rows.emplace_back(pixels.begin() + y * image.width, pixels.begin() + (y + 1) * image.width);
  }
  return rows;
}

int compare(const char* path) {
  const auto sheet = readSheet(path);
  if (sheet.size() != pageHeight || sheet[0].size() != pageWidth) {
    return fail(std::string(path) + " is not a Letter sheet at 300 dpi");
  }
  long wrong = 0;
  std::string first;
  for (int y = 0; y < pageHeight; ++y) {
    for (int x = 0; x < pageWidth; ++x) {
      const bool onPage = x >= logicalLeft && x < logicalLeft + logicalWidth;
      const bool expected = onPage && patternBlack(x, y);
      const bool black = sheet[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] < 128;
      if (black != expected) {
        if (wrong++ == 0) {
          first = "dot " + std::to_string(x) + "," + std::to_string(y) + (black ? " is black" : " is white");
        }
      }
    }
  }
  if (wrong != 0) {
    return fail(std::to_string(wrong) + " dots differ from the page sent; the first: " + first);
  }
  return 0;
}

int dark(const char* path) {
  const auto sheet = readSheet(path);
  if (sheet.empty()) {
    return fail(std::string("cannot read ") + path);
  }
  long black = 0;
  long all = 0;
  for (const auto& row : sheet) {
    for (unsigned char dot : row) {
      black += dot < 128 ? 1 : 0;
      ++all;
    }
  }
  std::printf("%ld\n", black * 1000 / all);
  return 0;
}

}  // namespace

int main(int argumentTotal, char** arguments) {
  if (argumentTotal < 3) {
    return fail(
        "usage: tarn_test_raster_pages pwg|jpeg|grey|frame|framed|bigjpeg|bigpng|compare|dark FILE ...");
  }
  const std::string what = arguments[1];
  const auto number = [&](int index, unsigned long otherwise) {
    return index < argumentTotal ? std::strtoul(arguments[index], nullptr, 10) : otherwise;
  };
  if (what == "grey" && argumentTotal >= 6) {
    const auto height = static_cast<unsigned>(number(4, 0));
    return writeGrey(arguments[2], static_cast<unsigned>(number(3, 0)), height,
                     static_cast<unsigned>(number(5, 300)), static_cast<unsigned>(number(6, height)),
                     argumentTotal > 7 && std::string(arguments[7]) == "urf", "");
  }
  if (what == "frame" && argumentTotal == 6) {
    const auto sides = static_cast<long>(number(4, 0));
    const auto ends = static_cast<long>(number(5, 0));
    const Frame frame = frameOf(arguments[3], sides, ends);
    return writeGrey(arguments[2], static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height),
                     300, static_cast<unsigned>(frame.height), false, arguments[3], sides, ends);
  }
  if (what == "framed" && argumentTotal == 6) {
    return framed(arguments[2], arguments[3], static_cast<long>(number(4, 0)),
                  static_cast<long>(number(5, 0)));
  }
  if (what == "kept" && argumentTotal == 4) {
    return kept(arguments[2], arguments[3]);
  }
  if (what == "bigjpeg" && argumentTotal == 5) {
    return writeJpeg(arguments[2], static_cast<int>(number(3, 0)), static_cast<int>(number(4, 0)));
  }
  if (what == "photo" && argumentTotal == 5) {
    return writeJpeg(arguments[2], static_cast<int>(number(3, 0)), static_cast<int>(number(4, 0)), true);
  }
  if (what == "bigpng" && argumentTotal == 5) {
    return writePng(arguments[2], static_cast<int>(number(3, 0)), static_cast<int>(number(4, 0)));
  }
  if (what == "pwg") {
    return writePwg(arguments[2]);
  }
  if (what == "jpeg") {
    return writeJpeg(arguments[2]);
  }
  if (what == "compare") {
    return compare(arguments[2]);
  }
  if (what == "dark") {
    return dark(arguments[2]);
  }
  return fail("unknown request " + what);
}
