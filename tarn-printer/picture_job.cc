// SPDX-License-Identifier: GPL-3.0-or-later
// PNG and JPEG pictures. PAPPL 1.3.1 decodes a picture whole into memory
// (hundreds of megabytes for a large one) and loops for ever on a damaged
// PNG; so this program decodes pictures itself, from the spooled document,
// one row at a time into the placement of page_placement.h.
//
// libpng and libjpeg report faults by longjmp to the decoding procedure's
// setjmp: those procedures keep everything with a destructor in the
// decoding state their caller owns, never in their own frame.

// jpeglib.h takes FILE as declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "picture_job.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "job_settings.h"
#include "raster_job.h"

namespace tarn::printer {

namespace {

// What the decoders may allocate beyond a row: libjpeg's working memory and
// a single PNG chunk, each under the job's 64 MB. A progressive JPEG is held
// whole as coefficients, 3 bytes a dot in colour: a 12-megapixel photo's
// 37 MB fits, a larger one is refused with the reason.
constexpr long jpegMemoryLimit = 48L * 1024 * 1024;
constexpr std::size_t pngChunkLimit = 8U * 1024 * 1024;
// An interlaced PNG is decoded whole; only so large a one is taken.
constexpr std::size_t interlacedLimit = 32U * 1024 * 1024;
// Pictures that say nothing of their size on paper.
constexpr double defaultDensity = 72;
// How often, in rows, a decode looks whether the job was cancelled.
constexpr long cancelCheckRows = 64;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

struct Decode {
  RasterJob* raster = nullptr;
  pappl_pr_options_t* options = nullptr;
  FILE* file = nullptr;
  std::string error;                // the decoder's own words for a fault
  std::string fault;                // the job's message when it fails
  std::vector<std::uint8_t> row;    // one decoded row
  std::vector<std::uint8_t> grey;   // the row as grey dots
  std::vector<std::uint8_t> whole;  // an interlaced PNG, decoded whole
  std::vector<png_bytep> rowPointers;
  std::jmp_buf jump{};
};

ImageSize pictureSize(long width, long height, double densityX, double densityY) {
  const auto usable = [](double density) {
    return density >= 50 && density <= 2400 ? density : defaultDensity;
  };
  return {width, height, usable(densityX), usable(densityY)};
}

// A picture is fitted to the printable area unless the job asks otherwise:
// "auto" prints a picture as large as the paper allows, as PAPPL did.
Scaling pictureScaling(const pappl_pr_options_t* options) {
  const Scaling scaling = scalingFor(options);
  return scaling == Scaling::automatic ? Scaling::fit : scaling;
}

// The picture's size has been checked: a JPEG decoded smaller has a
// resolution of its own below what pages are made at.
bool startPicture(Decode& decode, const ImageSize& image) {
  RasterJob& raster = *decode.raster;
  const pclraster::Paper paper = paperNamed(decode.options);
  if (!startSheets(raster, paper, decode.options->copies)) {
    return false;
  }
  const pclraster::PageFrame frame =
      pclraster::pageFrame(paper, pclraster::Orientation::portrait, raster.placement.resolution);
  startSheet(raster, image, paper, pictureScaling(decode.options),
             printableArea(frame, raster.placement.resolution));
  return true;
}

bool cancelled(const Decode& decode, long row) {
  return row % cancelCheckRows == 0 && papplJobIsCanceled(decode.raster->job);
}

// ---- PNG ----

void pngFault(png_structp png, png_const_charp message) {
  auto* decode = static_cast<Decode*>(png_get_error_ptr(png));
  decode->error = message != nullptr ? message : "unknown fault";
  std::longjmp(decode->jump, 1);
}

void pngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Grey rows of the picture, composed on white where it is transparent.
void greyOfPng(Decode& decode, const png_byte* pixels, std::size_t width, int channels) {
  for (std::size_t x = 0; x < width; ++x) {
    if (channels == 2) {
      const int value = pixels[2 * x];
      const int alpha = pixels[2 * x + 1];
      decode.grey[x] = static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
    } else {
      decode.grey[x] = pixels[x];
    }
  }
}

// The decode itself; false with decode.fault or decode.error set.
bool decodePng(Decode& decode, png_structp png, png_infop info) {
  if (setjmp(decode.jump) != 0) {
    return false;
  }
  png_init_io(png, decode.file);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, static_cast<png_uint_32>(pageSideLimit), static_cast<png_uint_32>(pageSideLimit));
  png_set_chunk_malloc_max(png, pngChunkLimit);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colour = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  if ((colour & PNG_COLOR_MASK_COLOR) != 0) {
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  double density = 0;
  png_uint_32 resX = 0;
  png_uint_32 resY = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &resX, &resY, &unit) != 0 && unit == PNG_RESOLUTION_METER && resX == resY) {
    density = resX * 0.0254;
  }
  const ImageSize image = pictureSize(width, height, density, density);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (passes > 1 && rowBytes * height > interlacedLimit) {
    decode.fault = "The PNG picture is interlaced and too large to print (" + std::to_string(width) + " by " +
                   std::to_string(height) + ")";
    return false;
  }
  if (auto sizeFault = imageSizeFault(image)) {
    decode.fault = "The PNG picture: " + *sizeFault;
    return false;
  }
  if (!startPicture(decode, image)) {
    return false;
  }
  RasterJob& raster = *decode.raster;
  decode.grey.resize(width);
  if (passes > 1) {
    decode.whole.assign(rowBytes * height, 0);
    decode.rowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
      decode.rowPointers[y] = decode.whole.data() + y * rowBytes;
    }
    png_read_image(png, decode.rowPointers.data());
    for (png_uint_32 y = 0; y < height && !feedingDone(raster.feeder); ++y) {
      greyOfPng(decode, decode.rowPointers[y], width, channels);
      feedRow(raster.feeder, y, decode.grey);
    }
    return true;
  }
  decode.row.resize(rowBytes);
  for (png_uint_32 y = 0; y < height && !feedingDone(raster.feeder); ++y) {
    if (cancelled(decode, y)) {
      decode.fault = "The job was cancelled";
      return false;
    }
    png_read_row(png, decode.row.data(), nullptr);
    if (static_cast<long>(y) >= nextImageRowWanted(raster.feeder)) {
      greyOfPng(decode, decode.row.data(), width, channels);
      feedRow(raster.feeder, y, decode.grey);
    }
  }
  return true;
}

bool printPng(Decode& decode) {
  std::array<unsigned char, 8> signature{};
  if (std::fread(signature.data(), 1, signature.size(), decode.file) != signature.size() ||
      png_sig_cmp(signature.data(), 0, signature.size()) != 0) {
    decode.fault = "The document is not a PNG picture";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, pngFault, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    decode.fault = "Cannot decode the PNG picture: out of memory";
    return false;
  }
  const bool decoded = decodePng(decode, png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded && decode.fault.empty()) {
    decode.fault = "The PNG picture is damaged: " + decode.error;
  }
  return decoded;
}

// ---- JPEG ----

struct JpegErrors {
  jpeg_error_mgr manager{};
  Decode* decode = nullptr;
};

[[noreturn]] void jpegFault(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::array<char, JMSG_LENGTH_MAX> text{};
  (*info->err->format_message)(info, text.data());
  errors->decode->error = text.data();
  std::longjmp(errors->decode->jump, 1);
}

// A warning is data that is not right (a picture cut short, bytes out of
// place): the job ends there, as for a fault. Trace messages are dropped.
void jpegMessage(j_common_ptr info, int level) {
  if (level < 0) {
    jpegFault(info);
  }
}

// The smallest of libjpeg's eighths that still decodes at least a picture
// dot per printer dot.
unsigned decodeEighths(const Decode& decode, const ImageSize& full) {
  const pclraster::Paper paper = paperNamed(decode.options);
  const int resolution = decode.raster->placement.resolution;
  const pclraster::PageFrame frame =
      pclraster::pageFrame(paper, pclraster::Orientation::portrait, resolution);
  const Placement trial =
      placeImage(full, paper, resolution, pictureScaling(decode.options), printableArea(frame, resolution));
  const double printedRows = trial.dotsPerImageRowDown * static_cast<double>(full.height);
  const double printedColumns = printedRows * static_cast<double>(full.width) /
                                static_cast<double>(full.height) * (full.resolutionY / full.resolutionX);
  unsigned eighths = 1;
  while (eighths < 8 && (static_cast<double>(full.width) * eighths / 8 < printedColumns ||
                         static_cast<double>(full.height) * eighths / 8 < printedRows)) {
    ++eighths;
  }
  return eighths;
}

bool decodeJpeg(Decode& decode, jpeg_decompress_struct& jpeg) {
  if (setjmp(decode.jump) != 0) {
    return false;
  }
  jpeg.mem->max_memory_to_use = jpegMemoryLimit;
  jpeg_stdio_src(&jpeg, decode.file);
  jpeg_read_header(&jpeg, TRUE);
  if (jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK) {
    decode.fault = "The JPEG picture is in CMYK, which the printer does not take";
    return false;
  }
  jpeg.out_color_space = JCS_GRAYSCALE;
  double density = 0;
  if (jpeg.X_density == jpeg.Y_density && jpeg.density_unit == 1) {
    density = jpeg.X_density;
  } else if (jpeg.X_density == jpeg.Y_density && jpeg.density_unit == 2) {
    density = jpeg.X_density * 2.54;
  }
  const ImageSize full = pictureSize(jpeg.image_width, jpeg.image_height, density, density);
  if (auto sizeFault = imageSizeFault(full)) {
    decode.fault = "The JPEG picture: " + *sizeFault;
    return false;
  }
  RasterJob& raster = *decode.raster;
  jpeg.scale_num = decodeEighths(decode, full);
  jpeg.scale_denom = 8;
  jpeg_calc_output_dimensions(&jpeg);
  const double shrink = static_cast<double>(jpeg.output_width) / static_cast<double>(jpeg.image_width);
  const ImageSize image{static_cast<long>(jpeg.output_width), static_cast<long>(jpeg.output_height),
                        full.resolutionX * shrink, full.resolutionY * shrink};
  jpeg_start_decompress(&jpeg);
  if (!startPicture(decode, image)) {
    return false;
  }
  decode.row.resize(jpeg.output_width);
  JSAMPROW rows[1] = {decode.row.data()};
  while (jpeg.output_scanline < jpeg.output_height && !feedingDone(raster.feeder)) {
    const long y = static_cast<long>(jpeg.output_scanline);
    if (cancelled(decode, y)) {
      decode.fault = "The job was cancelled";
      return false;
    }
    jpeg_read_scanlines(&jpeg, rows, 1);
    feedRow(raster.feeder, y, decode.row);
  }
  return true;
}

bool printJpeg(Decode& decode) {
  jpeg_decompress_struct jpeg{};
  JpegErrors errors;
  errors.decode = &decode;
  jpeg.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFault;
  errors.manager.emit_message = jpegMessage;
  jpeg_create_decompress(&jpeg);
  const bool decoded = decodeJpeg(decode, jpeg);
  if (!decoded && decode.fault.empty()) {
    // A progressive JPEG is held whole while it is decoded: a large one does
    // not fit in the memory a picture is given.
    const int code = errors.manager.msg_code;
    decode.fault = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE
                       ? "The JPEG picture needs more memory to decode than a picture is given (" +
                             std::to_string(jpeg.image_width) + " by " + std::to_string(jpeg.image_height) +
                             (jpeg.progressive_mode ? ", progressive)" : ")")
                       : "The JPEG picture is damaged: " + decode.error;
  }
  jpeg_destroy_decompress(&jpeg);
  return decoded;
}

struct OptionsDeleter {
  void operator()(pappl_pr_options_t* options) const { papplJobDeletePrintOptions(options); }
};

}  // namespace

void addPictureFilters(pappl_system_t* system) {
  for (const char* format : {"image/png", "image/jpeg"}) {
    papplSystemAddMIMEFilter(system, format, "text/plain", printPicture, nullptr);
  }
}

bool printPicture(pappl_job_t* job, pappl_device_t* device, void* /*data*/) {
  const JobKey key{papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)};
  bool succeeded = false;
  if (!claimJob(key, succeeded)) {
    papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "The job is printing already; it prints once");
    return succeeded;
  }
  papplJobSetImpressions(job, 1);
  const std::unique_ptr<pappl_pr_options_t, OptionsDeleter> options(
      papplJobCreatePrintOptions(job, 1, false));
  const char* path = papplJobGetFilename(job);
  std::unique_ptr<FILE, FileCloser> file(path != nullptr ? std::fopen(path, "rb") : nullptr);
  jobmodel::JobChoices choices;
  std::optional<std::string> refusal = jobRefusal(options.get(), choices);
  if (!refusal && !file) {
    refusal = "The job has no document";
  }
  if (refusal) {
    refuseJob(key, job, *refusal);
    return false;
  }
  RasterJob raster(key, job, device);
  raster.placement.resolution = choices.resolution;
  Decode decode;
  decode.raster = &raster;
  decode.options = options.get();
  decode.file = file.get();
  const std::string_view format(papplJobGetFormat(job) != nullptr ? papplJobGetFormat(job) : "");
  bool decoded = format == "image/png" ? printPng(decode) : printJpeg(decode);
  if (decoded) {
    decoded = endSheet(raster);
  } else {
    dropSheet(raster);
    papplJobSetMessage(job, "%s", decode.fault.c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", decode.fault.c_str());
  }
  const bool delivered = endSheets(raster);
  raster.succeeded = decoded && delivered;
  if (raster.succeeded) {
    // One sheet for each copy the printer prints.
    papplJobSetImpressionsCompleted(job, std::max(raster.setup.copies, 1));
  }
  return raster.succeeded;
}

}  // namespace tarn::printer
