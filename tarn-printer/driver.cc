// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's driver record: what PAPPL says of the printer over IPP, and
// which of this program's procedures print each kind of document.

#include "driver.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "document_type.h"
#include "job_settings.h"
#include "page_placement.h"
#include "raster_job.h"
#include "server_life.h"
#include "status_reader.h"
#include "text_job.h"

namespace tarn::printer {

// The description is the make and model shown to clients and on the web page.
std::array<pappl_pr_driver_t, driverCount> drivers = {{
    {"tarn_300", "tarn PCL laser printer, 300 dpi", "MFG:tarn;MDL:PCL laser printer;CMD:PCL,PJL;", nullptr},
    {"tarn_600", "tarn PCL laser printer, 600 dpi", "MFG:tarn;MDL:PCL laser printer;CMD:PCL,PJL;", nullptr},
}};

namespace {

const char* typeDocument(const unsigned char* header, std::size_t length, void* /*context*/) {
  return documentType(header, length);
}

// PAPPL asks for the status with the printer locked; the watch thread of
// status_reader.cc keeps it up to date instead, so there is nothing to do.
bool statusIsWatched(pappl_printer_t* /*printer*/) { return true; }

void printerDeleted(pappl_printer_t* printer, pappl_pr_driver_data_t* /*data*/) { forgetPrinter(printer); }

// Connections at once, and so client threads: PAPPL 1.3 sizes its default
// from the limits of open files and memory (thousands); past this many it
// stops accepting until one ends. A phone keeps one or two connections.
constexpr int clientLimit = 64;

// tarn's settings as printer attributes: "name-supported" and "name-default".
void addVendorAttributes(ipp_t* attributes, pappl_pr_driver_data_t* data) {
  data->num_vendor = 0;
  for (const VendorAttribute& attribute : vendorAttributes) {
    data->vendor[data->num_vendor++] = attribute.name.data();
    const std::string supported = std::string(attribute.name) + "-supported";
    const std::string initial = std::string(attribute.name) + "-default";
    const std::string defaultValue(attribute.defaultValue);
    switch (attribute.kind) {
      case ValueKind::keyword: {
        const char* keywords[4] = {};
        int count = 0;
        for (std::string_view keyword : attribute.keywords) {
          if (!keyword.empty()) {
            keywords[count++] = keyword.data();
          }
        }
        ippAddStrings(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(), count, nullptr,
                      keywords);
        ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, initial.c_str(), nullptr,
                     defaultValue.c_str());
        break;
      }
      case ValueKind::boolean: {
        const char values[2] = {0, 1};
        ippAddBooleans(attributes, IPP_TAG_PRINTER, supported.c_str(), 2, values);
        ippAddBoolean(attributes, IPP_TAG_PRINTER, initial.c_str(), defaultValue == "true");
        break;
      }
      case ValueKind::range:
        ippAddRange(attributes, IPP_TAG_PRINTER, supported.c_str(), attribute.low, attribute.high);
        ippAddInteger(attributes, IPP_TAG_PRINTER, IPP_TAG_INTEGER, initial.c_str(),
                      std::atoi(defaultValue.c_str()));
        break;
      case ValueKind::textValue:
        // No -supported value: PAPPL takes a vendor attribute without one
        // as text, on its web page (a text field) and in its state file;
        // with an integer there it offered that one number as the only choice.
        ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_TEXT, initial.c_str(), nullptr,
                     defaultValue.c_str());
        break;
    }
  }
}

}  // namespace

bool fillDriver(pappl_system_t* system, const char* driverName, const char* /*deviceUri*/,
                const char* /*deviceId*/, pappl_pr_driver_data_t* data, ipp_t** attributes,
                void* /*context*/) {
  int resolution = 0;
  const pappl_pr_driver_t* picked = nullptr;
  for (const pappl_pr_driver_t& driver : drivers) {
    if (std::strcmp(driver.name, driverName) == 0) {
      picked = &driver;
      resolution = std::strcmp(driverName, "tarn_600") == 0 ? 600 : 300;
    }
  }
  if (picked == nullptr) {
    return false;
  }
  // The system is PAPPL's own, made by its main loop; the typing of
  // documents sent without a format is set here, where the system is at hand.
  papplSystemSetMIMECallback(system, typeDocument, nullptr);
  watchPrinters(system);
  watchServerStop(system, stateFilePath("tarn-printer"));
  papplSystemSetMaxClients(system, clientLimit);

  std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", picked->description);
  data->extension = nullptr;
  // Text is tarn's own document format; the rest comes as raster.
  data->format = "text/plain";
  data->printfile_cb = printTextJob;
  data->status_cb = statusIsWatched;
  data->delete_cb = printerDeleted;
  data->rstartjob_cb = startRasterJob;
  data->rstartpage_cb = startRasterPage;
  data->rwriteline_cb = writeRasterLine;
  data->rendpage_cb = endRasterPage;
  data->rendjob_cb = endRasterJob;
  data->ppm = 20;
  data->kind = PAPPL_KIND_DOCUMENT;
  data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->orient_default = IPP_ORIENT_PORTRAIT;
  // Clients send 8-bit grey raster. With the printer's raster 8-bit as well,
  // PAPPL hands each page's header and rows on as the client sent them, and
  // raster_job.cc checks, scales and dithers them itself.
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
  data->duplex = PAPPL_DUPLEX_NONE;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  data->num_resolution = 1;
  data->x_resolution[0] = resolution;
  data->y_resolution[0] = resolution;
  data->x_default = resolution;
  data->y_default = resolution;
  data->borderless = false;
  // The margins are the printer's printable area: the logical page across
  // (a raster row covers only it) and 1/6 inch at the top and the foot.
  // PAPPL 1.3.1 gives every paper of its database one set of margins, so
  // they are the widest of the papers' (Letter's 0.25 inch); the paper
  // ready in the tray says its own. Raster pages print portrait, so these
  // are the margins in every orientation the client draws in.
  const MarginsHundredthsMm letter = printableMargins(pclraster::Paper::letter);
  const MarginsHundredthsMm a4 = printableMargins(pclraster::Paper::a4);
  data->left_right = std::max(letter.leftRight, a4.leftRight);
  data->bottom_top = std::max(letter.topBottom, a4.topBottom);
  data->num_media = 2;
  data->media[0] = "na_letter_8.5x11in";
  data->media[1] = "iso_a4_210x297mm";
  data->num_source = 1;
  data->source[0] = "main";
  data->num_type = 1;
  data->type[0] = "stationery";
  pappl_media_col_t& ready = data->media_ready[0];
  std::memset(&ready, 0, sizeof ready);
  std::snprintf(ready.size_name, sizeof ready.size_name, "%s", "na_letter_8.5x11in");
  std::snprintf(ready.source, sizeof ready.source, "%s", "main");
  std::snprintf(ready.type, sizeof ready.type, "%s", "stationery");
  ready.size_width = 21590;
  ready.size_length = 27940;
  ready.left_margin = ready.right_margin = letter.leftRight;
  ready.top_margin = ready.bottom_margin = letter.topBottom;
  data->media_default = ready;

  *attributes = ippNew();
  addVendorAttributes(*attributes, data);
  return true;
}

const char* pickDriver(const char* /*deviceInfo*/, const char* /*deviceUri*/, const char* deviceId,
                       void* /*context*/) {
  if (deviceId == nullptr) {
    return nullptr;
  }
  const std::string_view id(deviceId);
  // IEEE 1284 names the command sets under CMD: or COMMAND SET:.
  for (std::string_view key : {"CMD:", "COMMAND SET:"}) {
    const std::size_t start = id.find(key);
    if (start == std::string_view::npos) {
      continue;
    }
    const std::string_view commands = id.substr(start + key.size(), id.find(';', start) - start - key.size());
    if (commands.find("PCL") != std::string_view::npos) {
      return drivers[0].name;
    }
  }
  return nullptr;
}

}  // namespace tarn::printer
