// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_type.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn::printer {
namespace {

using namespace std::string_view_literals;

TEST(DocumentType, FromTheFirstBytes) {
  struct Row {
    std::string_view bytes;
    const char* type;
  };
  const Row rows[] = {
      {"Hello, world\r\n", "text/plain"},
      {"\xcf\xe0\xef\xe0 \xec\xfb\xeb \xf0\xe0\xec\xf3\r\n", "text/plain"},  // code page 866
      {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n", "text/plain"},  // UTF-8
      {"", "text/plain"},
      // The pictures' and rasters' first bytes hold NUL bytes: they are no
      // octet stream for that (the rows keep them through the sv literals).
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, "image/png"},
      {"\xff\xd8\xff\xe0\0\x10JFIF\0"sv, "image/jpeg"},
      {"RaS2PwgRaster\0\0\0\0"sv, "image/pwg-raster"},
      {"UNIRAST\0\0\0\0\1"sv, "image/urf"},
      {"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\0"sv, "application/pdf"},
      {"%PDF-1.7\n", "application/pdf"},
      {"%!PS-Adobe-3.0\n", "application/postscript"},
      // A printer language is never taken for text.
      {"\x1b"
       "E\x1b&l1O",
       "application/vnd.hp-pcl"},
      {"\x1b%-12345X@PJL\r\n", "application/vnd.hp-pcl"},
      {"@PJL INFO STATUS\r\n", "application/vnd.hp-pcl"},
      {"text\0more"sv, "application/octet-stream"},
      // A signature after the first byte is no signature.
      {"\0\x89PNG\r\n\x1a\n"sv, "application/octet-stream"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    EXPECT_STREQ(documentType(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size()),
                 row.type);
  }
}

}  // namespace
}  // namespace tarn::printer
