// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's driver record: what PAPPL says of the printer over IPP, and
// which of this program's procedures print each kind of document.

#include "driver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "document_intake.h"
#include "document_type.h"
#include "job_settings.h"
#include "page_placement.h"
#include "papers/papers.h"
#include "picture_job.h"
#include "pjljob/job_frame.h"
#include "raster_job.h"
#include "server_life.h"
#include "status_reader.h"
#include "text_job.h"

namespace tarn::printer {

// The description is the make and model shown to clients and on the web page:
// the make, a space, the model. Clients make PPD files of it, whose model
// names take no comma.
std::array<pappl_pr_driver_t, driverCount> drivers = {{
    {"tarn_300", "tarn PCL laser printer 300 dpi", "MFG:tarn;MDL:PCL laser printer;CMD:PCL,PJL;", nullptr},
    {"tarn_600", "tarn PCL laser printer 600 dpi", "MFG:tarn;MDL:PCL laser printer;CMD:PCL,PJL;", nullptr},
}};

namespace {

// The supply level that means "not known" in printer-supply.
constexpr int unknownSupplyLevel = -2;

const char* typeDocument(const unsigned char* header, std::size_t length, void* /*context*/) {
  return documentType(header, length);
}

// PAPPL asks for the status with the printer locked; the watch thread of
// status_reader.cc keeps it up to date instead, so there is nothing to do.
bool statusIsWatched(pappl_printer_t* /*printer*/) { return true; }

// Identify-Printer: the printer shows the message, or else the printer's
// name, on its panel as its ready message (PJL RDYMSG), where it stays until
// another one replaces it or the printer is switched off. A printer busy with
// a job is not interrupted: PAPPL gives no device then, and nothing is shown.
// PAPPL holds the printer while it connects (up to its 30 seconds for a
// network printer that does not answer), as it does when a job starts.
// Anyone on the network may ask, and each time the printer's connection is
// taken: a printer shows one message in identifyPause at most, and requests
// in between show nothing.
constexpr auto identifyPause = std::chrono::seconds(10);

bool identifyAllowed(int printerNumber) {
  static std::mutex lock;
  static std::map<int, std::chrono::steady_clock::time_point> lastShown;
  const auto now = std::chrono::steady_clock::now();
  const std::lock_guard hold(lock);
  const auto last = lastShown.find(printerNumber);
  if (last != lastShown.end() && now - last->second < identifyPause) {
    return false;
  }
  lastShown[printerNumber] = now;
  return true;
}

void identifyPrinter(pappl_printer_t* printer, pappl_identify_actions_t actions, const char* message) {
  if ((actions & PAPPL_IDENTIFY_ACTIONS_DISPLAY) == 0) {
    return;
  }
  if (!identifyAllowed(papplPrinterGetID(printer))) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "The printer showed an identify message a moment ago");
    return;
  }
  const char* name = papplPrinterGetName(printer);
  const std::string text = message != nullptr && *message != '\0' ? message : name != nullptr ? name : "";
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "The printer is busy; it shows no identify message");
    return;
  }
  const std::string bytes = pjljob::pjlPanelMessage(text);
  if (papplDeviceWrite(device, bytes.data(), bytes.size()) < 0) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_WARN, "The printer does not take the identify message");
  } else {
    papplDeviceFlush(device);
    papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "The printer's panel shows \"%s\"",
                    pjljob::pjlJobName(text).substr(0, pjljob::panelMessageLimit).c_str());
  }
  papplPrinterCloseDevice(printer);
}

// A PCL laser printer has one black toner, whose level PJL does not tell:
// each printer carries that supply, of unknown level.
void giveToner(pappl_printer_t* printer) {
  if (papplPrinterGetSupplies(printer, 0, nullptr) > 0) {
    return;
  }
  pappl_supply_t toner{};
  toner.color = PAPPL_SUPPLY_COLOR_BLACK;
  std::snprintf(toner.description, sizeof toner.description, "%s", "Black toner");
  toner.is_consumed = true;
  toner.level = unknownSupplyLevel;
  toner.type = PAPPL_SUPPLY_TYPE_TONER;
  papplPrinterSetSupplies(printer, 1, &toner);
}

// PAPPL 1.3 takes a document of any format and aborts the job when it comes
// to print it, with no word of why. A network client's document is refused
// at the request (document_intake.h); one that comes by the control socket
// (`tarn-printer submit`) still reaches a job, which gets its reason as its
// message here.
void explainFormat(pappl_job_t* job, void* context) {
  const TakenFormats& formats = *static_cast<const TakenFormats*>(context);
  const char* message = papplJobGetMessage(job);
  const char* format = papplJobGetFormat(job);
  if (papplJobGetState(job) != IPP_JSTATE_ABORTED || (message != nullptr && *message != '\0') ||
      format == nullptr) {
    return;
  }
  if (std::string_view(format) == "application/octet-stream") {
    papplJobSetMessage(job, "The printer cannot tell what kind of document this is; it takes %s",
                       formats.list.c_str());
    return;
  }
  if (!takes(formats, format)) {
    papplJobSetMessage(job, "The printer does not take %s documents; it takes %s", format,
                       formats.list.c_str());
  }
}

void explainFormats(pappl_printer_t* printer) {
  const TakenFormats formats = takenFormats(printer);
  papplPrinterIterateCompletedJobs(printer, explainFormat, const_cast<TakenFormats*>(&formats), 1, 0);
}

void collectPrinterNumber(pappl_printer_t* printer, void* numbers) {
  static_cast<std::vector<int>*>(numbers)->push_back(papplPrinterGetID(printer));
}

// PAPPL has no hook where a new printer or a finished job could be told
// these, so a timer looks at every printer each second.
bool tendPrinters(pappl_system_t* system, void* /*context*/) {
  std::vector<int> numbers;
  papplSystemIteratePrinters(system, collectPrinterNumber, &numbers);
  for (int number : numbers) {
    if (pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, number, nullptr)) {
      giveToner(printer);
      explainFormats(printer);
    }
  }
  return true;
}

// What IPP Everywhere clients read that PAPPL leaves to the printer, each
// with the value this printer really has.
void addEverywhereAttributes(ipp_t* attributes) {
  // Validate-Job answers with no preferred values.
  ippAddBoolean(attributes, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
  // Black dots have no colour rendering to choose: the printer decides.
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default", nullptr,
               "auto");
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported", nullptr,
               "auto");
  // One-sided only: no back side is printed, so none is turned.
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "pwg-raster-document-sheet-back", nullptr,
               "normal");
  // No operator has left a message: the printer's own panel text is on its web page.
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-message-from-operator", nullptr, "");
  // No attribute of a job can be changed once it is made (no Set-Job-Attributes).
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-settable-attributes-supported", nullptr,
               "none");
  // What Set-Printer-Attributes takes from PAPPL's list for this printer, and
  // tarn's defaults; PAPPL 1.3 names its own list printer-settable-attributes.
  std::vector<std::string> settable = {"media-col-default",
                                       "media-col-ready",
                                       "media-default",
                                       "media-ready",
                                       "orientation-requested-default",
                                       "print-color-mode-default",
                                       "print-content-optimize-default",
                                       "print-quality-default",
                                       "printer-contact-col",
                                       "printer-geo-location",
                                       "printer-location",
                                       "printer-organization",
                                       "printer-organizational-unit",
                                       "printer-resolution-default"};
  for (const VendorAttribute& attribute : vendorAttributes) {
    settable.push_back(std::string(attribute.name) + "-default");
  }
  std::vector<const char*> names;
  for (const std::string& name : settable) {
    names.push_back(name.c_str());
  }
  ippAddStrings(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-settable-attributes-supported",
                static_cast<int>(names.size()), nullptr, names.data());
}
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
  static std::once_flag tending;
  std::call_once(tending, [system] { papplSystemAddTimerCallback(system, 0, 1, tendPrinters, nullptr); });
  watchServerStop(system, stateFilePath("tarn-printer"));
  papplSystemSetMaxClients(system, clientLimit);

  std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", picked->description);
  data->extension = nullptr;
  // Text is tarn's own document format; the rest comes as raster.
  data->format = "text/plain";
  data->printfile_cb = printTextJob;
  data->status_cb = statusIsWatched;
  data->identify_cb = identifyPrinter;
  data->identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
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
  // The papers of the papers table, by their PWG names.
  data->num_media = static_cast<int>(papers::paperTable.size());
  for (std::size_t i = 0; i < papers::paperTable.size(); ++i) {
    data->media[i] = papers::paperTable[i].pwgName.data();
  }
  data->num_source = 1;
  data->source[0] = "main";
  data->num_type = 1;
  data->type[0] = "stationery";
  pappl_media_col_t& ready = data->media_ready[0];
  std::memset(&ready, 0, sizeof ready);
  const papers::PaperFacts& letterFacts = papers::factsOf(papers::Paper::letter);
  std::snprintf(ready.size_name, sizeof ready.size_name, "%s", letterFacts.pwgName.data());
  std::snprintf(ready.source, sizeof ready.source, "%s", "main");
  std::snprintf(ready.type, sizeof ready.type, "%s", "stationery");
  ready.size_width = letterFacts.widthHundredthsMm;
  ready.size_length = letterFacts.lengthHundredthsMm;
  ready.left_margin = ready.right_margin = letter.leftRight;
  ready.top_margin = ready.bottom_margin = letter.topBottom;
  data->media_default = ready;

  *attributes = ippNew();
  addVendorAttributes(*attributes, data);
  addEverywhereAttributes(*attributes);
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
