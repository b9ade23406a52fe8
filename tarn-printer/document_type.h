// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace tarn::printer {

// The private document format a network client's PWG or Apple raster is
// given, so that PAPPL spools it and queues its job like any other
// (document_intake.h); the printer prints it from the spooled file.
inline constexpr const char* spooledRasterFormat = "image/vnd.tarn-raster";

// The format of a document sent as application/octet-stream, from its first
// bytes: the raster and picture formats by their signatures, a printer
// language (PCL, PJL, PostScript) or PDF as what it is, so that it is
// refused, anything with a NUL byte as application/octet-stream (refused
// too), and the rest as text/plain, in either of tarn's character sets.
[[nodiscard]] const char* documentType(const unsigned char* header, std::size_t length);

}  // namespace tarn::printer
