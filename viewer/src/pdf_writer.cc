#include "pdf_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace tarn::view {

namespace {

constexpr double pointsPerInch = 72.0;

// Pixels that cover `points` at `dotsPerInch`; a rounding error of the
// page size in points does not add a pixel.
int coveringPixels(double points, int dotsPerInch) {
  return static_cast<int>(std::ceil(points * dotsPerInch / pointsPerInch - 1e-6));
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

// Gives the stream data of every image from the spool file, where each
// page's compressed image was put when the page was added.
class SpooledImages final : public QPDFObjectHandle::StreamDataProvider {
 public:
  struct Extent {
    off_t offset;
    std::size_t length;
  };

  explicit SpooledImages(int descriptor) : descriptor_(descriptor) {}

  void add(QPDFObjGen image, Extent extent) { extents_[image] = extent; }

  void provideStreamData(QPDFObjGen const& image, Pipeline* pipeline) override {
    const auto found = extents_.find(image);
    if (found == extents_.end()) throw std::runtime_error("an image was lost from the spool");
    std::vector<unsigned char> buffer(64 * 1024);
    off_t offset = found->second.offset;
    std::size_t left = found->second.length;
    while (left > 0) {
      const ssize_t got = pread(descriptor_, buffer.data(), std::min(left, buffer.size()), offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0)
        throw std::runtime_error(std::string("cannot read back the spooled images: ") +
                                 (got < 0 ? std::strerror(errno) : "the spool file is short"));
      pipeline->write(buffer.data(), static_cast<std::size_t>(got));
      offset += got;
      left -= static_cast<std::size_t>(got);
    }
    pipeline->finish();
  }

 private:
  int descriptor_;
  std::map<QPDFObjGen, Extent> extents_;
};

}  // namespace

PagePoints pagePoints(Paper paper) {
  return paper == Paper::letter ? PagePoints{612.0, 792.0} : PagePoints{595.28, 841.89};
}

PdfSheet preparePdfSheet(const RasterPage& page, const PageGeometry& geometry, bool upright) {
  PdfSheet sheet;
  sheet.paper = geometry.paper();
  sheet.dotsPerInch = page.dotsPerInch();
  const PagePoints points = pagePoints(sheet.paper);
  sheet.imageWidth = std::max(page.width(), coveringPixels(points.width, sheet.dotsPerInch));
  sheet.imageHeight = std::max(page.height(), coveringPixels(points.height, sheet.dotsPerInch));
  sheet.rotation = upright && geometry.orientation() == Orientation::landscape ? 90 : 0;

  const std::size_t imageRowBytes = (static_cast<std::size_t>(sheet.imageWidth) + 7) / 8;
  std::vector<std::uint8_t> row(imageRowBytes, 0);
  z_stream deflater{};
  // The fastest level: a sheet is mostly white runs, which it packs nearly
  // as tightly as the slower ones at a fraction of the time.
  deflateInit(&deflater, Z_BEST_SPEED);
  std::vector<std::uint8_t>& out = sheet.flateImage;
  out.resize(64 * 1024);
  deflater.next_out = out.data();
  deflater.avail_out = static_cast<uInt>(out.size());
  const auto makeRoom = [&] {
    const std::size_t used = out.size() - deflater.avail_out;
    out.resize(out.size() * 2);
    deflater.next_out = out.data() + used;
    deflater.avail_out = static_cast<uInt>(out.size() - used);
  };
  for (int y = 0; y < sheet.imageHeight; ++y) {
    // Pixels past the sheet stay 0, which the mask leaves white.
    if (y < page.height()) {
      std::memcpy(row.data(), page.row(y), static_cast<std::size_t>(page.bytesPerRow()));
    } else if (y == page.height()) {
      std::fill(row.begin(), row.end(), std::uint8_t{0});
    }
    deflater.next_in = row.data();
    deflater.avail_in = static_cast<uInt>(row.size());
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
  out.shrink_to_fit();
  deflateEnd(&deflater);
  return sheet;
}

struct PdfDocument::Parts {
  QPDF pdf;
  int spool = -1;
  off_t spoolEnd = 0;
  std::shared_ptr<SpooledImages> images;
  // Pages of one paper and resolution draw their image alike: they share
  // the one line that does it.
  std::map<std::string, QPDFObjectHandle> drawings;
  int pages = 0;

  ~Parts() {
    if (spool >= 0) close(spool);
  }

  std::string openSpool() {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern = std::string(directory != nullptr && directory[0] != '\0' ? directory : "/tmp") +
                          "/tarn-view-images-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    spool = mkstemp(name.data());
    if (spool < 0) return std::string("cannot make a temporary file for the images: ") + std::strerror(errno);
    // Nobody needs it by name: it goes away with the program, however that ends.
    unlink(name.data());
    images = std::make_shared<SpooledImages>(spool);
    return {};
  }

  std::string spoolBytes(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote =
          pwrite(spool, bytes.data() + done, bytes.size() - done, spoolEnd + static_cast<off_t>(done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0)
        return std::string("cannot keep the page's image: ") + std::strerror(wrote < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(wrote);
    }
    return {};
  }
};

PdfDocument::PdfDocument() : parts_(std::make_unique<Parts>()) { parts_->pdf.emptyPDF(); }

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return parts_->pages; }

std::string PdfDocument::addPage(const PdfSheet& sheet) {
  Parts& parts = *parts_;
  if (parts.spool < 0) {
    if (std::string problem = parts.openSpool(); !problem.empty()) return problem;
  }
  if (std::string problem = parts.spoolBytes(sheet.flateImage); !problem.empty()) return problem;
  const SpooledImages::Extent extent{parts.spoolEnd, sheet.flateImage.size()};
  parts.spoolEnd += static_cast<off_t>(sheet.flateImage.size());
  try {
    QPDF& pdf = parts.pdf;
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    QPDFObjectHandle imageDictionary = image.getDict();
    imageDictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    imageDictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    imageDictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(sheet.imageWidth));
    imageDictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(sheet.imageHeight));
    // A stencil mask: toner (the page's black) where a bit is 1, the
    // paper's white where it is 0. Renderers draw a mask pixel for pixel,
    // where some smooth a grey image drawn at its own resolution.
    imageDictionary.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
    imageDictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
    imageDictionary.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0]"));
    imageDictionary.replaceKey("/Interpolate", QPDFObjectHandle::newBool(false));
    image.replaceStreamData(parts.images, QPDFObjectHandle::newName("/FlateDecode"),
                            QPDFObjectHandle::newNull());
    parts.images->add(image.getObjGen(), extent);

    // The image's pixels are whole pixels at the sheet's resolution from the
    // page's top-left corner; the last row and column may reach a fraction
    // of a pixel past the paper.
    const PagePoints points = pagePoints(sheet.paper);
    const double width = sheet.imageWidth * pointsPerInch / sheet.dotsPerInch;
    const double height = sheet.imageHeight * pointsPerInch / sheet.dotsPerInch;
    const std::string drawing = "q " + number(width) + " 0 0 " + number(height) + " 0 " +
                                number(points.height - height) + " cm /Sheet Do Q\n";
    auto [known, added] = parts.drawings.try_emplace(drawing);
    if (added) known->second = QPDFObjectHandle::newStream(&pdf, drawing);
    const QPDFObjectHandle contents = known->second;

    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 " + number(points.width) + " " +
                                                         number(points.height) + "]"));
    QPDFObjectHandle xObjects = QPDFObjectHandle::newDictionary();
    xObjects.replaceKey("/Sheet", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xObjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    if (sheet.rotation != 0) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(sheet.rotation));
    QPDFPageDocumentHelper(pdf).addPage(page, false);
  } catch (const std::exception& problem) {
    return problem.what();
  }
  ++parts.pages;
  return {};
}

std::string PdfDocument::write(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  try {
    QPDFWriter writer(parts_->pdf, path.c_str(), file, true);
    // The images are deflated already and the page contents are a line
    // each: everything is written as it stands. The file's ID comes from
    // its contents, so that the same job always gives the same file.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setDeterministicID(true);
    writer.write();
  } catch (const std::exception& problem) {
    std::remove(path.c_str());
    return problem.what();
  }
  return {};
}

}  // namespace tarn::view
