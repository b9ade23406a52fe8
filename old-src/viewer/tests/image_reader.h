// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads back what tarn-view and poppler write: PNG through libpng, PBM by
// hand (its header and packed rows are all there is to it).

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command_runner.h"

namespace tarn::view::testing {

// A one-bit picture, true for black.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> black;  // width * height, rows top to bottom
  bool at(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x] != 0; }
};

inline Bitmap readPngBitmap(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Bitmap result;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return result;
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) == 0) return result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.black.resize(grey.size());
  for (std::size_t index = 0; index < grey.size(); ++index) result.black[index] = grey[index] < 128 ? 1 : 0;
  return result;
}

// A binary PBM ("P4"): 1 is black, rows padded to whole bytes.
inline Bitmap readPbm(const std::string& path) {
  const std::string bytes = readFile(path);
  Bitmap result;
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' ||
                                 bytes[at] == '\t' || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
  };
  const auto number = [&] {
    skipBlanks();
    int value = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
      value = value * 10 + (bytes[at++] - '0');
    return value;
  };
  if (bytes.compare(0, 2, "P4") != 0) return result;
  at = 2;
  const int width = number();
  const int height = number();
  ++at;  // the one blank before the rows
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  if (bytes.size() < at + rowBytes * height) return result;
  result.width = width;
  result.height = height;
  result.black.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto byte = static_cast<unsigned char>(bytes[at + y * rowBytes + x / 8]);
      result.black[static_cast<std::size_t>(y) * width + x] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return result;
}

}  // namespace tarn::view::testing
