// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tarn::view {

namespace {

constexpr double metresPerInch = 0.0254;

void appendToVector(png_structp writer, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(writer));
  bytes->insert(bytes->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Fills `line` with image row y of the page turned clockwise: the sheet's
// column y read from the bottom up, so that the sheet's left edge becomes
// the image's top. 1 is black, as on the page.
void turnedRow(const RasterPage& page, int y, std::vector<png_byte>& line) {
  std::fill(line.begin(), line.end(), png_byte{0});
  const int sourceByte = y / 8;
  const int sourceShift = 7 - y % 8;
  const int imageWidth = page.height();
  for (int x = 0; x < imageWidth; ++x) {
    const std::uint8_t source = page.row(page.height() - 1 - x)[sourceByte];
    if ((source >> sourceShift) & 1)
      line[static_cast<std::size_t>(x) / 8] |= static_cast<png_byte>(0x80u >> (x % 8));
  }
}

// libpng reports failure by a long jump back into encodeRows; nothing with a
// destructor lives between the jump and its target.
bool encodeRows(const RasterPage& page, ImageTurn turn, std::vector<std::uint8_t>& png,
                std::vector<png_byte>& line, std::string& problem) {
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
    problem = "the image could not be encoded";
    return false;
  }
  png_set_write_fn(writer, &png, appendToVector, flushNothing);
  // A sheet is mostly white runs: the fastest deflate level compresses
  // them almost as well as the default at a fraction of the time.
  png_set_compression_level(writer, Z_BEST_SPEED);
  png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  const bool turned = turn == ImageTurn::clockwise;
  const int imageWidth = turned ? page.height() : page.width();
  const int imageHeight = turned ? page.width() : page.height();
  png_set_IHDR(writer, info, static_cast<png_uint_32>(imageWidth), static_cast<png_uint_32>(imageHeight), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const auto perMetre = static_cast<png_uint_32>(page.dotsPerInch() / metresPerInch + 0.5);
  png_set_pHYs(writer, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_write_info(writer, info);
  for (int y = 0; y < imageHeight; ++y) {
    if (turned) {
      turnedRow(page, y, line);
    } else {
      std::memcpy(line.data(), page.row(y), line.size());
    }
    // In one-bit greyscale 1 is white; the page keeps 1 for black.
    for (png_byte& byte : line) byte = static_cast<png_byte>(~byte);
    png_write_row(writer, line.data());
  }
  png_write_end(writer, info);
  png_destroy_write_struct(&writer, &info);
  return true;
}

}  // namespace

std::string encodePng(const RasterPage& page, ImageTurn turn, std::vector<std::uint8_t>& png) {
  png.clear();
  const int imageWidth = turn == ImageTurn::clockwise ? page.height() : page.width();
  std::vector<png_byte> line((static_cast<std::size_t>(imageWidth) + 7) / 8);
  std::string problem;
  if (!encodeRows(page, turn, png, line, problem)) return problem;
  return {};
}

std::string writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return {};
  const std::string problem =
      std::strerror(!written && writeError != 0 ? writeError : (errno != 0 ? errno : EIO));
  std::remove(path.c_str());
  return problem;
}

std::string writePng(const RasterPage& page, const std::string& path, ImageTurn turn) {
  std::vector<std::uint8_t> png;
  if (std::string problem = encodePng(page, turn, png); !problem.empty()) return problem;
  return writeWholeFile(path, png);
}

}  // namespace tarn::view
