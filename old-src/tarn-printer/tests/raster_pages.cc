// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for the printer application's raster tests, and the check of the
// sheets tarn-view draws of what the printer received:
//
//   tarn_test_raster_pages pwg OUT         one Letter page at 300 dpi, PWG raster, 1-bit black
//   tarn_test_raster_pages jpeg OUT        a grey JPEG picture: a black block on white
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

int writePwg(const char* path) {
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) {
    return fail(std::string("cannot create ") + path);
  }
  cups_raster_t* raster = cupsRasterOpen(file, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("na_letter_8.5x11in"), "black_1", 300, 300, "one-sided",
                          nullptr);
  header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = 1;
  if (header.cupsWidth != pageWidth || header.cupsHeight != pageHeight) {
    return fail("unexpected page size");
  }
  cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  for (int y = 0; y < pageHeight; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < pageWidth; ++x) {
      if (patternBlack(x, y)) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
    cupsRasterWritePixels(raster, row.data(), static_cast<unsigned>(row.size()));
  }
  cupsRasterClose(raster);
  ::close(file);
  return 0;
}

int writeJpeg(const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    return fail(std::string("cannot create ") + path);
  }
  constexpr int width = 400;
  constexpr int height = 400;
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  jpeg_stdio_dest(&compress, file);
  compress.image_width = width;
  compress.image_height = height;
  compress.input_components = 1;
  compress.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, 95, TRUE);
  jpeg_start_compress(&compress, TRUE);
  std::vector<JSAMPLE> row(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The middle half of each side black: a quarter of the picture.
      row[static_cast<std::size_t>(x)] = (x >= 100 && x < 300 && y >= 100 && y < 300) ? 0 : 255;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compress, rows, 1);
  }
  jpeg_finish_compress(&compress);
  jpeg_destroy_compress(&compress);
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
  if (argumentTotal != 3) {
    return fail("usage: tarn_test_raster_pages pwg|jpeg|compare|dark FILE");
  }
  const std::string what = arguments[1];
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
