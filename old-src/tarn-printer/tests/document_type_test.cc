// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_type.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn::printer {
namespace {

// Checks the type documentType gives for the first bytes of a document: signatures for pictures,
// PDF, PostScript and printer languages, plain text in more than one encoding, and no bytes at
// all, which count as text.
TEST(DocumentType, FromTheFirstBytes) {
  struct Row {
    std::string_view bytes;
    const char* type;
  };
  // A plain literal becomes a view that ends at its first NUL, so the PNG row passes 8 bytes and
  // the JPEG row 4. The last row states its length, 9, to carry its NUL along.
  const Row rows[] = {
      {"Hello, world\r\n", "text/plain"},
      {"\xcf\xe0\xef\xe0 \xec\xfb\xeb \xf0\xe0\xec\xf3\r\n", "text/plain"},  // code page 866
      {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n", "text/plain"},  // UTF-8
      {"", "text/plain"},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "image/png"},
      {"\xff\xd8\xff\xe0\0\x10JFIF", "image/jpeg"},
      {"RaS2PwgRaster", "image/pwg-raster"},
      {"UNIRAST\0", "image/urf"},
      {"%PDF-1.7\n", "application/pdf"},
      {"%!PS-Adobe-3.0\n", "application/postscript"},
      // A printer language is never taken for text.
      {"\x1b"
       "E\x1b&l1O",
       "application/vnd.hp-pcl"},
      {"\x1b%-12345X@PJL\r\n", "application/vnd.hp-pcl"},
      {"@PJL INFO STATUS\r\n", "application/vnd.hp-pcl"},
      {std::string_view("text\0more", 9), "application/octet-stream"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.bytes));
    EXPECT_STREQ(documentType(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size()),
                 row.type);
  }
}

}  // namespace
}  // namespace tarn::printer
