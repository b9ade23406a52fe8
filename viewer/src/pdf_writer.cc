// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF is written object by object as the pages come, with the
// cross-reference table at the end: each page a page description that sets
// the printed characters as text in Type 3 fonts made from the job's own
// glyph bitmaps, and one image mask for whatever else is on the sheet.

#include "pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

namespace tarn::view {

namespace {

constexpr double pointsPerInch = 72.0;

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10f", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

std::string reference(int object) { return std::to_string(object) + " 0 R"; }

void append(std::vector<std::uint8_t>& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Deflates `input`. Page descriptions and fonts are small and written once:
// they take the default level; the sheet images, mostly white runs, the
// fastest, which packs them nearly as tightly at a fraction of the time.
std::vector<std::uint8_t> deflated(std::span<const std::uint8_t> input, int level) {
  z_stream deflater{};
  deflateInit(&deflater, level);
  std::vector<std::uint8_t> out(deflateBound(&deflater, static_cast<uLong>(input.size())));
  deflater.next_in = const_cast<std::uint8_t*>(input.data());
  deflater.avail_in = static_cast<uInt>(input.size());
  deflater.next_out = out.data();
  deflater.avail_out = static_cast<uInt>(out.size());
  deflate(&deflater, Z_FINISH);
  out.resize(out.size() - deflater.avail_out);
  deflateEnd(&deflater);
  return out;
}

std::vector<std::uint8_t> deflated(std::string_view text, int level) {
  return deflated(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), level);
}

// The sheet's rows, deflated as they are read, so that no unpacked copy of
// the sheet is made.
std::vector<std::uint8_t> deflatedSheet(const RasterPage& page) {
  z_stream deflater{};
  deflateInit(&deflater, Z_BEST_SPEED);
  std::vector<std::uint8_t> out(64 * 1024);
  deflater.next_out = out.data();
  deflater.avail_out = static_cast<uInt>(out.size());
  const auto makeRoom = [&] {
    const std::size_t used = out.size() - deflater.avail_out;
    out.resize(out.size() * 2);
    deflater.next_out = out.data() + used;
    deflater.avail_out = static_cast<uInt>(out.size() - used);
  };
  for (int y = 0; y < page.height(); ++y) {
    deflater.next_in = const_cast<std::uint8_t*>(page.row(y));
    deflater.avail_in = static_cast<uInt>(page.bytesPerRow());
    while (deflater.avail_in > 0) {
      if (deflater.avail_out == 0) makeRoom();
      deflate(&deflater, Z_NO_FLUSH);
    }
  }
  while (true) {
    if (deflater.avail_out == 0) makeRoom();
    if (deflate(&deflater, Z_FINISH) == Z_STREAM_END) break;
  }
  out.resize(out.size() - deflater.avail_out);
  deflateEnd(&deflater);
  return out;
}

bool pageIsBlank(const RasterPage& page) {
  for (int y = 0; y < page.height(); ++y) {
    const std::uint8_t* row = page.row(y);
    if (std::any_of(row, row + page.bytesPerRow(), [](std::uint8_t byte) { return byte != 0; })) return false;
  }
  return true;
}

// A string operand of a text operator: the codes as bytes, with the
// delimiters and line ends escaped (a reader turns a bare CR into LF).
void appendCode(std::string& content, std::uint8_t code) {
  switch (code) {
    case '(':
    case ')':
    case '\\':
      content += '\\';
      content += static_cast<char>(code);
      break;
    case '\r':
      content += "\\r";
      break;
    case '\n':
      content += "\\n";
      break;
    default:
      content += static_cast<char>(code);
  }
}

// The page description of the glyphs: lines of text, each begun with its
// position and continued with the pen where the glyph widths leave it, a
// gap or overlap given in the glyph string, a change of font in between.
void appendText(std::string& content, std::span<const PdfGlyph> text, Orientation orientation) {
  if (text.empty()) return;
  // In the page's pixel coordinates (y downwards) a portrait line reads to
  // the right, a landscape line up the sheet.
  const bool landscape = orientation == Orientation::landscape;
  const std::string turn = landscape ? "0 -1 -1 0 " : "1 0 0 -1 ";
  content += "BT\n";
  int font = -1;
  bool visible = true;
  bool open = false;  // inside a glyph string "(...)"
  bool inLine = false;
  int across = 0;
  long expected = 0;
  const auto closeLine = [&] {
    if (open) content += ")] TJ\n";
    open = false;
    inLine = false;
  };
  for (const PdfGlyph& glyph : text) {
    const int glyphAcross = landscape ? glyph.x : glyph.y;
    const long along = landscape ? -static_cast<long>(glyph.y) : glyph.x;
    const bool newFont = glyph.font != font;
    const bool newRendering = glyph.visible != visible;
    if (newFont || newRendering) {
      if (open) content += ")] TJ\n";
      open = false;
      if (newFont) content += "/F" + std::to_string(glyph.font) + ' ' + std::to_string(glyph.em) + " Tf\n";
      // Rendering mode 3 sets glyphs that show nothing.
      if (newRendering) content += glyph.visible ? "0 Tr\n" : "3 Tr\n";
      font = glyph.font;
      visible = glyph.visible;
    }
    if (!inLine || glyphAcross != across) {
      closeLine();
      content += turn + std::to_string(glyph.x) + ' ' + std::to_string(glyph.y) + " Tm\n";
      inLine = true;
      across = glyphAcross;
      expected = along;
    }
    if (!open) {
      content += "[(";
      open = true;
    }
    if (along != expected) {
      // The adjustment counts thousandths of the font size against the
      // writing direction; the em divides 1000, so it is a whole number.
      content += ") " + std::to_string(-(along - expected) * (1000 / glyph.em)) + " (";
    }
    appendCode(content, glyph.code);
    expected = along + glyph.advance;
  }
  closeLine();
  content += "ET\n";
}

// Units of the logical page that `count` dots at `dotsPerInch` span, as the
// glyph drawing reckons them.
Units glyphUnits(int count, int dotsPerInch) {
  return floorDivide(static_cast<Units>(count) * unitsPerInch, dotsPerInch);
}

// The pixel boundaries of a glyph's dots along one axis, from its first dot
// to past its last; the dots land on whole pixels when every dot covers the
// same number of them.
struct AxisPixels {
  int first = 0;  // the boundary before dot 0
  int step = 0;   // pixels a dot, signed by the direction the dots run
};

template <typename Boundary>
std::optional<AxisPixels> axisPixels(int dotCount, Boundary boundary) {
  AxisPixels axis{boundary(0), 0};
  if (dotCount == 0) return axis;
  axis.step = boundary(1) - axis.first;
  if (axis.step == 0) return std::nullopt;
  for (int dot = 2; dot <= dotCount; ++dot) {
    if (boundary(dot) - boundary(dot - 1) != axis.step) return std::nullopt;
  }
  return axis;
}

// The em of a font in pixels: the divisor of 1000 nearest to the size a
// monospaced font of that advance has (its advance is 3/5 of its size), so
// that text tools see the size it prints at and every offset in thousandths
// of the em is a whole number of pixels.
int emFor(int advancePixels) {
  constexpr std::array<int, 16> divisors{1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 125, 200, 250, 500, 1000};
  const double size = advancePixels * 5.0 / 3.0;
  int best = divisors[0];
  for (const int divisor : divisors) {
    if (std::abs(divisor - size) < std::abs(best - size)) best = divisor;
  }
  return best;
}

// UTF-16 in hexadecimal, as a ToUnicode map gives a character.
std::string utf16Hex(char32_t character) {
  char text[16];
  if (character < 0x10000) {
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(character));
  } else {
    const unsigned value = static_cast<unsigned>(character) - 0x10000;
    std::snprintf(text, sizeof text, "%04X%04X", 0xD800 + (value >> 10), 0xDC00 + (value & 0x3FF));
  }
  return text;
}

std::string codeHex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", code);
  return text;
}

// Glyphs are compared and searched dot by dot through black(), whatever
// the way their rasters are kept.
bool sameGlyph(const Glyph& one, const Glyph& other) {
  if (one.leftOffset != other.leftOffset || one.topOffset != other.topOffset || one.width != other.width ||
      one.height != other.height || one.dotsPerInch != other.dotsPerInch) {
    return false;
  }
  for (int row = 0; row < one.height; ++row) {
    for (int column = 0; column < one.width; ++column) {
      if (one.black(column, row) != other.black(column, row)) return false;
    }
  }
  return true;
}

bool blankGlyph(const Glyph& glyph) {
  for (int row = 0; row < glyph.height; ++row) {
    for (int column = 0; column < glyph.width; ++column) {
      if (glyph.black(column, row)) return false;
    }
  }
  return true;
}

std::string faceName(int face) {
  if (face >= 0) return "SoftFont" + std::to_string(face);
  const Units pitch = -1 - static_cast<Units>(face);
  if (pitch == unitsPerInch / 10) return "PrinterCourier";
  if (pitch == dots(18)) return "PrinterLinePrinter";
  return "PrinterFont" + std::to_string(pitch);
}

}  // namespace

PagePoints pagePoints(Paper paper) {
  return paper == Paper::letter ? PagePoints{612.0, 792.0} : PagePoints{595.28, 841.89};
}

PdfSheet preparePdfSheet(const RasterPage& page, const PageGeometry& geometry, bool upright,
                         std::span<const PdfGlyph> text) {
  PdfSheet sheet;
  sheet.paper = geometry.paper();
  sheet.dotsPerInch = page.dotsPerInch();
  sheet.rotation = upright && geometry.orientation() == Orientation::landscape ? 90 : 0;
  sheet.imageWidth = page.width();
  sheet.imageHeight = page.height();
  if (!pageIsBlank(page)) sheet.flateImage = deflatedSheet(page);
  for (const PdfGlyph& glyph : text) sheet.fonts.push_back(glyph.font);
  std::sort(sheet.fonts.begin(), sheet.fonts.end());
  sheet.fonts.erase(std::unique(sheet.fonts.begin(), sheet.fonts.end()), sheet.fonts.end());

  // Everything is drawn in the sheet's pixels from its top-left corner, y
  // downwards: every glyph and the image then stand on whole pixels.
  const double pixel = pointsPerInch / sheet.dotsPerInch;
  std::string content = "q " + number(pixel) + " 0 0 " + number(-pixel) + " 0 " +
                        number(pagePoints(sheet.paper).height) + " cm\n";
  if (!sheet.flateImage.empty()) {
    content += "q " + std::to_string(sheet.imageWidth) + " 0 0 " + std::to_string(-sheet.imageHeight) +
               " 0 " + std::to_string(sheet.imageHeight) + " cm /Sheet Do Q\n";
  }
  appendText(content, text, geometry.orientation());
  content += "Q\n";
  sheet.flateContent = deflated(content, Z_DEFAULT_COMPRESSION);
  return sheet;
}

struct PdfDocument::Parts {
  // One glyph of an open font: a copy of the dots it was made from, to
  // tell a glyph redefined under the same code.
  struct Slot {
    bool used = false;
    Glyph glyph;
    char32_t meaning = 0;
    int advance = 0;     // pixels
    int scale = 1;       // pixels a dot of the glyph
    int procedure = 0;   // object number of its drawing
    int bounds[4] = {};  // in pixels from the reference point, y upwards
  };
  // A PDF font of one face of the job, complete once the job ends or a
  // glyph of the face changes; a face then continues in a new font.
  struct OpenFont {
    int object = 0;
    int toUnicode = 0;
    int em = 1;
    std::string name;
    std::array<Slot, 256> slots;
  };
  struct KnownAddress {
    int face;
    int font;
    bool blank;
  };

  std::string path;
  std::FILE* file = nullptr;
  bool finished = false;
  std::string failure;  // a write that failed; everything after it is lost
  long long written = 0;
  std::vector<long long> offsets{0, 0, 0};  // by object number; 1 the catalogue, 2 the page tree
  std::vector<std::uint8_t> pending;        // objects made before the file was opened
  std::vector<std::pair<int, std::size_t>> pendingStarts;
  std::vector<int> pageObjects;
  std::map<int, OpenFont> fonts;                         // by face
  std::map<int, int> generations;                        // fonts a face has had
  std::unordered_map<const Glyph*, KnownAddress> known;  // glyphs already in a font, by address

  ~Parts() {
    if (file != nullptr) {
      std::fclose(file);
      if (!finished) std::remove(path.c_str());
    }
  }

  int newObject() {
    offsets.push_back(0);
    return static_cast<int>(offsets.size() - 1);
  }

  void write(const void* bytes, std::size_t count) {
    if (!failure.empty() || count == 0) return;
    if (std::fwrite(bytes, 1, count, file) != count) {
      failure = std::strerror(errno != 0 ? errno : EIO);
      return;
    }
    written += static_cast<long long>(count);
  }
  void write(std::string_view text) { write(text.data(), text.size()); }

  // An object goes to the file when it is open, else waits for it.
  void object(int number, std::string_view body, std::span<const std::uint8_t> stream = {},
              bool isStream = false) {
    std::vector<std::uint8_t> bytes;
    append(bytes, std::to_string(number) + " 0 obj\n");
    append(bytes, body);
    if (isStream) {
      append(bytes, "\nstream\n");
      bytes.insert(bytes.end(), stream.begin(), stream.end());
      append(bytes, "\nendstream");
    }
    append(bytes, "\nendobj\n");
    if (file == nullptr) {
      pendingStarts.emplace_back(number, pending.size());
      pending.insert(pending.end(), bytes.begin(), bytes.end());
      return;
    }
    offsets[static_cast<std::size_t>(number)] = written;
    write(bytes.data(), bytes.size());
  }

  void streamObject(int number, std::string dictionary, std::span<const std::uint8_t> deflatedData) {
    dictionary += " /Filter /FlateDecode /Length " + std::to_string(deflatedData.size()) + " >>";
    object(number, dictionary, deflatedData, true);
  }

  std::string open() {
    errno = 0;
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno != 0 ? errno : EIO);
    // A comment of bytes above 127 tells transfer programs the file is binary.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const long long base = written;
    for (std::size_t at = 0; at < pendingStarts.size(); ++at) {
      offsets[static_cast<std::size_t>(pendingStarts[at].first)] =
          base + static_cast<long long>(pendingStarts[at].second);
    }
    write(pending.data(), pending.size());
    pending.clear();
    pending.shrink_to_fit();
    pendingStarts.clear();
    return failure;
  }

  // The glyph's drawing: its width and box, then its dots as an image mask
  // on whole pixels.
  void writeProcedure(Slot& slot) {
    const Glyph& glyph = slot.glyph;
    const int scale = slot.scale;
    slot.bounds[0] = glyph.leftOffset * scale;
    slot.bounds[1] = (glyph.topOffset - glyph.height) * scale;
    slot.bounds[2] = (glyph.leftOffset + glyph.width) * scale;
    slot.bounds[3] = glyph.topOffset * scale;
    std::string drawing = std::to_string(slot.advance) + " 0 " + std::to_string(slot.bounds[0]) + ' ' +
                          std::to_string(slot.bounds[1]) + ' ' + std::to_string(slot.bounds[2]) + ' ' +
                          std::to_string(slot.bounds[3]) + " d1\n";
    drawing += "q " + std::to_string(glyph.width * scale) + " 0 0 " + std::to_string(glyph.height * scale) +
               ' ' + std::to_string(slot.bounds[0]) + ' ' + std::to_string(slot.bounds[1]) + " cm\n";
    // The mask has a sample for every pixel the glyph covers, each dot
    // repeated `scale` times across and down: a renderer that smooths an
    // image it enlarges then still draws whole dots.
    const int width = glyph.width * scale;
    const int height = glyph.height * scale;
    drawing +=
        "BI /W " + std::to_string(width) + " /H " + std::to_string(height) + " /BPC 1 /IM true /D [1 0] ID\n";
    const int rowBytes = (width + 7) / 8;
    for (int row = 0; row < glyph.height; ++row) {
      std::string packed(static_cast<std::size_t>(rowBytes), '\0');
      for (int column = 0; column < width; ++column) {
        if (glyph.black(column / scale, row))
          packed[static_cast<std::size_t>(column / 8)] |= static_cast<char>(0x80 >> (column % 8));
      }
      for (int copy = 0; copy < scale; ++copy) drawing += packed;
    }
    drawing += "\nEI Q\n";
    slot.procedure = newObject();
    streamObject(slot.procedure, "<<", deflated(drawing, Z_DEFAULT_COMPRESSION));
  }

  // Writes a font that is complete: its glyphs' names, widths, drawings and
  // Unicode meanings.
  void writeFont(const OpenFont& font) {
    int first = -1;
    int last = -1;
    int box[4] = {0, 0, 0, 0};
    for (int code = 0; code < 256; ++code) {
      const Slot& slot = font.slots[static_cast<std::size_t>(code)];
      if (!slot.used) continue;
      if (first < 0) {
        first = code;
        std::copy(std::begin(slot.bounds), std::end(slot.bounds), box);
      }
      last = code;
      box[0] = std::min(box[0], slot.bounds[0]);
      box[1] = std::min(box[1], slot.bounds[1]);
      box[2] = std::max(box[2], slot.bounds[2]);
      box[3] = std::max(box[3], slot.bounds[3]);
    }
    if (first < 0) return;
    std::string procedures;
    std::string differences;
    std::string widths;
    std::vector<std::string> meanings;
    int previous = -2;
    for (int code = first; code <= last; ++code) {
      const Slot& slot = font.slots[static_cast<std::size_t>(code)];
      widths += std::to_string(slot.used ? slot.advance : 0) + (code < last ? " " : "");
      if (!slot.used) continue;
      const std::string name = "/c" + codeHex(code);
      procedures += name + ' ' + reference(slot.procedure) + ' ';
      if (code != previous + 1) differences += std::to_string(code) + ' ';
      differences += name + ' ';
      previous = code;
      if (slot.meaning != 0) meanings.push_back('<' + codeHex(code) + "> <" + utf16Hex(slot.meaning) + '>');
    }
    const std::string em = number(1.0 / font.em);
    object(font.object, "<< /Type /Font /Subtype /Type3 /Name /" + font.name + " /BaseFont /" + font.name +
                            " /FontBBox [" + std::to_string(box[0]) + ' ' + std::to_string(box[1]) + ' ' +
                            std::to_string(box[2]) + ' ' + std::to_string(box[3]) + "] /FontMatrix [" + em +
                            " 0 0 " + em + " 0 0] /Resources << >> /CharProcs << " + procedures +
                            ">> /Encoding << /Type /Encoding /Differences [" + differences +
                            "] >> /FirstChar " + std::to_string(first) + " /LastChar " +
                            std::to_string(last) + " /Widths [" + widths + "] /ToUnicode " +
                            reference(font.toUnicode) + " >>");
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // A block of a map holds at most 100 entries.
    for (std::size_t at = 0; at < meanings.size(); at += 100) {
      const std::size_t count = std::min<std::size_t>(100, meanings.size() - at);
      map += std::to_string(count) + " beginbfchar\n";
      for (std::size_t entry = at; entry < at + count; ++entry) map += meanings[entry] + '\n';
      map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    streamObject(font.toUnicode, "<<", deflated(map, Z_DEFAULT_COMPRESSION));
  }

  OpenFont& startFont(int face) {
    const int generation = ++generations[face];
    OpenFont& font = fonts[face];
    font = OpenFont();
    font.object = newObject();
    font.toUnicode = newObject();
    font.name = faceName(face) + (generation > 1 ? "-" + std::to_string(generation) : "");
    return font;
  }
};

PdfDocument::PdfDocument(std::string path) : parts_(std::make_unique<Parts>()) {
  parts_->path = std::move(path);
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return static_cast<int>(parts_->pageObjects.size()); }

void PdfDocument::forgetGlyphAddresses() { parts_->known.clear(); }

PdfPlacement PdfDocument::place(const GlyphPlacement& placement, const PageGeometry& geometry,
                                int dotsPerInch) {
  Parts& parts = *parts_;
  const Glyph& glyph = *placement.glyph;
  PdfPlacement result;

  // Where the glyph's dots land: pixel boundaries as the sheet's drawing
  // finds them, physical coordinates of logical points.
  const bool landscape = geometry.orientation() == Orientation::landscape;
  const auto physical = [&](Units x, Units y) {
    const Rectangle point = geometry.toPhysical({x, y, x, y});
    return std::pair<Units, Units>{point.left, point.top};
  };
  const auto pixel = [&](Units physicalCoordinate) {
    return static_cast<int>(floorDivide(physicalCoordinate * dotsPerInch, unitsPerInch));
  };
  const auto columnBoundary = [&](int dot) {
    const auto [x, y] =
        physical(placement.x + glyphUnits(glyph.leftOffset + dot, glyph.dotsPerInch), placement.y);
    return pixel(landscape ? y : x);
  };
  const auto rowBoundary = [&](int dot) {
    const auto [x, y] =
        physical(placement.x, placement.y + glyphUnits(dot - glyph.topOffset, glyph.dotsPerInch));
    return pixel(landscape ? x : y);
  };
  const std::optional<AxisPixels> columns = axisPixels(glyph.width, columnBoundary);
  const std::optional<AxisPixels> rows = axisPixels(glyph.height, rowBoundary);
  const int wanted = landscape ? -1 : 1;
  int scale = 0;
  if (columns && rows && glyph.width > 0 && glyph.height > 0 && columns->step * wanted > 0 &&
      rows->step > 0 && columns->step * wanted == rows->step) {
    scale = rows->step;
  }
  const DrawOutcome outcome = glyphOutcome(geometry, glyph, placement.x, placement.y);
  const bool whole = scale > 0 && !outcome.clippedAtLogicalPage && !outcome.outsidePrintableArea;

  // The font and code of the glyph, a new one when its face has none yet
  // or holds other dots under the code.
  const int face = placement.face;
  const auto found = parts.known.find(&glyph);
  if (found != parts.known.end() && found->second.face == face) {
    if (found->second.blank) return result;
  } else {
    if (blankGlyph(glyph)) {
      parts.known[&glyph] = {face, 0, true};
      return result;
    }
  }
  const int code = placement.code & 0xFF;
  if (scale == 0) scale = std::max(1, dotsPerInch / std::max(1, glyph.dotsPerInch));
  const auto open = parts.fonts.find(face);
  Parts::OpenFont* font = open == parts.fonts.end() ? nullptr : &open->second;
  const bool knownHere = found != parts.known.end() && found->second.face == face && font != nullptr &&
                         found->second.font == font->object;
  if (!knownHere) {
    const auto fits = [&](const Parts::Slot& slot) {
      return slot.meaning == placement.meaning && slot.scale == scale && sameGlyph(slot.glyph, glyph);
    };
    if (font != nullptr && font->slots[static_cast<std::size_t>(code)].used &&
        !fits(font->slots[static_cast<std::size_t>(code)])) {
      // The face's glyph under this code changed: its font is complete.
      parts.writeFont(*font);
      parts.known.clear();
      font = nullptr;
    }
    if (font == nullptr) {
      font = &parts.startFont(face);
      font->em = emFor(static_cast<int>(floorDivide(placement.advance * dotsPerInch, unitsPerInch)));
    }
    Parts::Slot& slot = font->slots[static_cast<std::size_t>(code)];
    if (!slot.used) {
      slot.used = true;
      slot.glyph = glyph;
      slot.meaning = placement.meaning;
      slot.scale = scale;
      slot.advance =
          static_cast<int>(std::lround(static_cast<double>(placement.advance) * dotsPerInch / unitsPerInch));
      parts.writeProcedure(slot);
    }
    parts.known[&glyph] = {face, font->object, false};
  }
  const Parts::Slot& slot = font->slots[static_cast<std::size_t>(code)];

  result.asText = true;
  result.asImage = !whole;
  result.text.font = font->object;
  result.text.code = static_cast<std::uint8_t>(code);
  result.text.visible = whole;
  result.text.advance = slot.advance;
  result.text.em = font->em;
  if (whole) {
    if (landscape) {
      result.text.x = rows->first + glyph.topOffset * scale;
      result.text.y = columns->first + glyph.leftOffset * scale;
    } else {
      result.text.x = columns->first - glyph.leftOffset * scale;
      result.text.y = rows->first + glyph.topOffset * scale;
    }
  } else {
    // Cut off or between pixels: the text goes where the reference point is.
    const auto [x, y] = physical(placement.x, placement.y);
    result.text.x = pixel(x);
    result.text.y = pixel(y);
  }
  return result;
}

std::string PdfDocument::addPage(const PdfSheet& sheet) {
  Parts& parts = *parts_;
  if (parts.file == nullptr) {
    if (std::string problem = parts.open(); !problem.empty()) return problem;
  }
  const PagePoints points = pagePoints(sheet.paper);
  const int contents = parts.newObject();
  parts.streamObject(contents, "<<", sheet.flateContent);
  std::string resources = "<< ";
  if (!sheet.flateImage.empty()) {
    const int image = parts.newObject();
    // A stencil mask: toner (the page's black) where a bit is 1, the
    // paper's white where it is 0. Renderers draw a mask pixel for pixel,
    // where some smooth a grey image drawn at its own resolution.
    parts.streamObject(image,
                       "<< /Type /XObject /Subtype /Image /Width " + std::to_string(sheet.imageWidth) +
                           " /Height " + std::to_string(sheet.imageHeight) +
                           " /ImageMask true /BitsPerComponent 1 /Decode [1 0] /Interpolate false",
                       sheet.flateImage);
    resources += "/XObject << /Sheet " + reference(image) + " >> ";
  }
  if (!sheet.fonts.empty()) {
    resources += "/Font << ";
    for (const int font : sheet.fonts) resources += "/F" + std::to_string(font) + ' ' + reference(font) + ' ';
    resources += ">> ";
  }
  resources += ">>";
  const int page = parts.newObject();
  parts.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(points.width) + ' ' +
                         number(points.height) + "] /Resources " + resources + " /Contents " +
                         reference(contents) +
                         (sheet.rotation != 0 ? " /Rotate " + std::to_string(sheet.rotation) : "") + " >>");
  if (!parts.failure.empty()) return parts.failure;
  parts.pageObjects.push_back(page);
  return {};
}

std::string PdfDocument::finish() {
  Parts& parts = *parts_;
  if (parts.file == nullptr) return "no page to write";
  for (const auto& [face, font] : parts.fonts) parts.writeFont(font);
  parts.fonts.clear();
  std::string kids;
  for (const int page : parts.pageObjects) kids += reference(page) + ' ';
  parts.object(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(parts.pageObjects.size()) + " >>");
  parts.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const long long table = parts.written;
  std::string xref = "xref\n0 " + std::to_string(parts.offsets.size()) + "\n0000000000 65535 f \n";
  for (std::size_t number = 1; number < parts.offsets.size(); ++number) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", parts.offsets[number]);
    xref += entry;
  }
  xref += "trailer\n<< /Size " + std::to_string(parts.offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(table) + "\n%%EOF\n";
  parts.write(xref);
  if (std::fflush(parts.file) != 0 && parts.failure.empty()) parts.failure = std::strerror(errno);
  const int closed = std::fclose(parts.file);
  parts.file = nullptr;
  if (closed != 0 && parts.failure.empty()) parts.failure = std::strerror(errno);
  if (!parts.failure.empty()) {
    std::remove(parts.path.c_str());
    return parts.failure;
  }
  parts.finished = true;
  return {};
}

}  // namespace tarn::view
