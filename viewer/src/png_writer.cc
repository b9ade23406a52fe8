// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

namespace tarn::view {

namespace {

constexpr double metresPerInch = 0.0254;

// libpng reports failure by a long jump back into writeRows; nothing with a
// destructor lives between the jump and its target.
bool writeRows(std::FILE* file, const RasterPage& page, ImageTurn turn, std::vector<png_byte>& packed,
               std::string& problem) {
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (writer == nullptr) {
    problem = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(writer);
  if (info == nullptr) {
    png_destroy_write_struct(&writer, nullptr);
    problem = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    problem = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  png_init_io(writer, file);
  // Turned clockwise, image row y is the sheet's column y read from the
  // bottom up: the sheet's left edge becomes the image's top.
  const bool turned = turn == ImageTurn::clockwise;
  const int imageWidth = turned ? page.height() : page.width();
  const int imageHeight = turned ? page.width() : page.height();
  png_set_IHDR(writer, info, static_cast<png_uint_32>(imageWidth), static_cast<png_uint_32>(imageHeight), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto perMetre = static_cast<png_uint_32>(page.dotsPerInch() / metresPerInch + 0.5);
  png_set_pHYs(writer, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_write_info(writer, info);
  for (int y = 0; y < imageHeight; ++y) {
    // In one-bit greyscale 1 is white; the page keeps 1 for black.
    std::fill(packed.begin(), packed.end(), png_byte{0xFF});
    for (int x = 0; x < imageWidth; ++x) {
      const bool black = turned ? page.black(y, page.height() - 1 - x) : page.row(y)[x] != 0;
      if (black) packed[static_cast<std::size_t>(x) / 8] &= static_cast<png_byte>(~(0x80u >> (x % 8)));
    }
    png_write_row(writer, packed.data());
  }
  png_write_end(writer, info);
  png_destroy_write_struct(&writer, &info);
  return true;
}

}  // namespace

std::string writePng(const RasterPage& page, const std::string& path, ImageTurn turn) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  const int imageWidth = turn == ImageTurn::clockwise ? page.height() : page.width();
  std::vector<png_byte> packed((static_cast<std::size_t>(imageWidth) + 7) / 8);
  std::string problem;
  errno = 0;
  const bool written = writeRows(file, page, turn, packed, problem);
  if (std::fclose(file) != 0 && written) return std::strerror(errno);
  if (!written) std::remove(path.c_str());
  return written ? std::string() : problem;
}

}  // namespace tarn::view
