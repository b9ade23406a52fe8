// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::testing {

struct ReferenceConversion {
  std::string bytes;          // code page 866
  std::int64_t replaced = 0;  // characters and bytes printed as "?"
};

// UTF-8 text (a whole file, after its byte-order mark) converted to code
// page 866 the way tarn did it through the C library's iconv: the exact
// conversion in short pieces, and where it stops, "?" for an invalid byte or
// the nearest equivalent of the character from iconv's transliteration
// ("?" when there is none). The reference for tarn's own conversion.
[[nodiscard]] ReferenceConversion convertByIconv(std::string_view utf8);

}  // namespace tarn::testing
