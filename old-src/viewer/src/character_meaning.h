// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soft_font.h"

namespace tarn::view {

// The Unicode character a printed code stands for, so that a PDF of the
// sheet can be searched and copied; 0 where the code means nothing known.
//
// tarn's own soft fonts are recognised by the header tarn's font builder
// writes: the short 26-byte header, fixed pitch, and either the symbol set
// 0Q, which only tarn's Cyrillic fonts carry (their Russian letters stand at
// the ASCII codes tarn's translation sends them as), or PC-8 (10U) in an
// 8-bit font of typeface Courier or line printer, tarn's Latin fonts, which
// hold code page 866's own characters from 0xF2 up where PC-8 has others.
// Any other soft font means what its symbol set says: PC-8, else ASCII and
// ISO 8859-1.
char32_t softFontMeaning(const FontHeader& header, int code);

// The printer's own fonts: PC-8 (which agrees with ASCII below 127).
char32_t builtinFontMeaning(int code);

}  // namespace tarn::view
