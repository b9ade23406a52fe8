// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// Reads the open font file as a stream of PCL soft-font commands and sends it
// turned for landscape: font selection and management commands unchanged,
// the font header with its orientation set to landscape, every character
// with a landscape descriptor and its raster turned a quarter turn
// counter-clockwise. Returns at the end of the file; any byte or command
// outside that grammar ends the job with a diagnostic.
void convertFontToLandscape();

// The pieces of the conversion, for the tests.
bool fontAtEnd();
std::uint8_t readFontByte();
void readFontData(std::size_t count);
void readCommand();
void sendCommand();

// Turns the raster of oldWidth × oldHeight dots in glyphBuffer into
// rotatedBuffer: new row k is old column oldWidth - 1 - k, read top to bottom.
// The caller makes sure both rasters fit their buffers.
void rotateRaster(int oldWidth, int oldHeight);

}  // namespace tarn
