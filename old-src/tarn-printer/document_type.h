// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace tarn::printer {

// The format of a document sent as application/octet-stream, from its first
// bytes: the raster and picture formats by their signatures, a printer
// language (PCL, PJL, PostScript) or PDF as what it is, so that it is
// refused, anything with a NUL byte as application/octet-stream (refused
// too), and the rest as text/plain, in either of tarn's character sets.
[[nodiscard]] const char* documentType(const unsigned char* header, std::size_t length);

}  // namespace tarn::printer
