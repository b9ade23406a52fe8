// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_type.h"

#include <array>
#include <string_view>

namespace tarn::printer {

namespace {

struct Signature {
  std::string_view start;
  const char* type;
};

// Each view's length is counted up to the literal's first NUL, so a signature holding a NUL byte
// would be cut short there. The first match wins, but no entry is a prefix of another.
constexpr std::array<Signature, 8> signatures = {{
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"\xff\xd8\xff", "image/jpeg"},
    {"RaS2", "image/pwg-raster"},
    {"UNIRAST", "image/urf"},
    {"%PDF", "application/pdf"},
    {"%!", "application/postscript"},
    // A printer language: the escape that starts PCL and PJL, or PJL itself.
    {"\x1b", "application/vnd.hp-pcl"},
    {"@PJL", "application/vnd.hp-pcl"},
}};

}  // namespace

const char* documentType(const unsigned char* header, std::size_t length) {
  const std::string_view bytes(reinterpret_cast<const char*>(header), length);
  for (const Signature& signature : signatures) {
    if (bytes.starts_with(signature.start)) {
      return signature.type;
    }
  }
  // Comes after the table, since pictures and rasters commonly hold NUL bytes too. An empty header
  // matches nothing and ends as text/plain.
  if (bytes.find('\0') != std::string_view::npos) {
    return "application/octet-stream";
  }
  return "text/plain";
}

}  // namespace tarn::printer
