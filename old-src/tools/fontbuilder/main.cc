// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-fontbuilder OUTLINE-FONT OUTPUT-DIRECTORY
//
// Renders the outline font into the six soft-font files that tarn downloads
// and writes them, scrambled, into the output directory as LFNAR.TRN etc.
// The same font file always gives the same bytes.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "cellpaint/outline_font.h"
#include "font_assembly.h"
#include "font_descriptions.h"
#include "font_scrambling.h"

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  output.close();
  if (!output) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount != 3) {
    std::fprintf(stderr, "usage: tarn-fontbuilder OUTLINE-FONT OUTPUT-DIRECTORY\n");
    return 2;
  }
  try {
    const std::filesystem::path outputDirectory = arguments[2];
    tarn::cellpaint::OutlineFont outline(arguments[1]);
    for (const auto& font : tarn::fontbuilder::fontDescriptions) {
      std::vector<std::uint8_t> file = tarn::fontbuilder::assembleFont(font, outline);
      tarn::fontbuilder::scrambleFontFile(file);
      writeFile(outputDirectory / (std::string(font.fileName) + ".TRN"), file);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tarn-fontbuilder: %s\n", error.what());
    return 1;
  }
  return 0;
}
