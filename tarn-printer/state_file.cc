// SPDX-License-Identifier: GPL-3.0-or-later
// The state file: the system's settings, its printers and their job history,
// kept across restarts.
//
// tarn-printer takes the saving over from PAPPL. PAPPL 1.3.1's writer puts
// names and texts into the file as they came: a job name or a user name
// sent by any client that may print, or a location, with a line feed in it
// (or long enough to pass the loader's 2048-byte line) becomes directives of
// the client's making after a restart, such as a printer on any socket
// address. This writer writes the same directives in the same format from
// the system's public accessors, so PAPPL's own loader reads the file, with
// every value made safe as state_text.h says: a value without CR or LF
// within its limit reads back exactly; a line break reads back as a space.
//
// The job attribute files of the pending jobs (binary IPP, which round-trip
// whatever they hold) are PAPPL's to write: its own saving writes them,
// into the spool directory, and its text goes to /dev/null.

#include "state_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "state_text.h"

namespace tarn::printer {

namespace {

// PAPPL's keywords of its bit values, bit 0 first.
constexpr std::array<const char*, 6> colorModes = {"auto",  "auto-monochrome", "bi-level",
                                                   "color", "monochrome",      "process-monochrome"};
constexpr std::array<const char*, 5> contents = {"auto", "graphic", "photo", "text", "text-and-graphic"};
constexpr std::array<const char*, 4> identifyActions = {"display", "flash", "sound", "speak"};
constexpr std::array<const char*, 9> labelModes = {"applicator", "cutter",   "cutter-delayed",
                                                   "kiosk",      "peel-off", "peel-off-prepeel",
                                                   "rewind",     "rfid",     "tear-off"};
constexpr std::array<const char*, 4> mediaTrackings = {"continuous", "gap", "mark", "web"};
constexpr std::array<const char*, 5> scalings = {"auto", "auto-fit", "fill", "fit", "none"};
constexpr std::array<const char*, 3> sides = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};

// The keyword of the lowest bit set, or null.
template <std::size_t count>
const char* bitKeyword(unsigned value, const std::array<const char*, count>& keywords) {
  for (std::size_t bit = 0; bit < count; ++bit) {
    if ((value & (1U << bit)) != 0) {
      return keywords[bit];
    }
  }
  return nullptr;
}

// The directive and its options in the order PAPPL's own file has them:
// its cupsAddOption keeps them sorted by name.
std::string optionLine(std::string_view directive, std::vector<std::string> options) {
  const auto nameOf = [](const std::string& option) { return option.substr(1, option.find('=') - 1); };
  std::sort(options.begin(), options.end(), [&](const std::string& a, const std::string& b) {
    return ::strcasecmp(nameOf(a).c_str(), nameOf(b).c_str()) < 0;
  });
  std::string line(directive);
  for (const std::string& option : options) {
    line += option;
  }
  return line;
}

struct StateText {
  std::string text;
  pappl_system_t* system = nullptr;

  // A line, if the loader reads it whole; a line it would cut is left out
  // (a printer or job the loader could not have read back as it was).
  bool line(const std::string& content) {
    if (content.size() > stateLineLimit) {
      papplLog(system, PAPPL_LOGLEVEL_ERROR, "State line too long to keep, left out: %.40s...",
               content.c_str());
      return false;
    }
    text += content;
    text += '\n';
    return true;
  }
  // "Name value" for a value that is set.
  void value(const char* name, const char* value, std::size_t limit = stateTextLimit) {
    if (value != nullptr && *value != '\0') {
      line(std::string(name) + " " + stateValue(value, limit));
    }
  }
  void number(const char* name, long value) { line(std::string(name) + " " + std::to_string(value)); }
};

void addContact(StateText& state, const pappl_contact_t& contact) {
  std::vector<std::string> options;
  if (contact.name[0] != '\0') {
    options.push_back(stateOption("name", contact.name, stateNameLimit));
  }
  if (contact.email[0] != '\0') {
    options.push_back(stateOption("email", contact.email, stateNameLimit));
  }
  if (contact.telephone[0] != '\0') {
    options.push_back(stateOption("telephone", contact.telephone, stateNameLimit));
  }
  state.line(optionLine("Contact", options));
}

void addMedia(StateText& state, const std::string& name, const pappl_media_col_t& media) {
  std::vector<std::string> options;
  const auto whole = [&](const char* key, int value) {
    if (value != 0) {
      options.push_back(stateOption(key, std::to_string(value), stateNameLimit));
    }
  };
  const auto text = [&](const char* key, const char* value) {
    if (value != nullptr && *value != '\0') {
      options.push_back(stateOption(key, value, stateNameLimit));
    }
  };
  whole("bottom", media.bottom_margin);
  whole("left", media.left_margin);
  whole("left-offset", media.left_offset);
  whole("right", media.right_margin);
  text("name", media.size_name);
  whole("width", media.size_width);
  whole("length", media.size_length);
  text("source", media.source);
  whole("top", media.top_margin);
  whole("top-offset", media.top_offset);
  text("tracking", bitKeyword(static_cast<unsigned>(media.tracking), mediaTrackings));
  text("type", media.type);
  state.line(optionLine(name, options));
}

void addSystem(StateText& state, pappl_system_t* system) {
  std::array<char, 2048> buffer{};
  state.value("DNSSDName", papplSystemGetDNSSDName(system, buffer.data(), buffer.size()), stateNameLimit);
  state.value("Location", papplSystemGetLocation(system, buffer.data(), buffer.size()));
  state.value("Geolocation", papplSystemGetGeoLocation(system, buffer.data(), buffer.size()));
  state.value("Organization", papplSystemGetOrganization(system, buffer.data(), buffer.size()));
  state.value("OrganizationalUnit", papplSystemGetOrganizationalUnit(system, buffer.data(), buffer.size()));
  pappl_contact_t contact{};
  papplSystemGetContact(system, &contact);
  addContact(state, contact);
  state.value("AdminGroup", papplSystemGetAdminGroup(system, buffer.data(), buffer.size()), stateNameLimit);
  state.value("DefaultPrintGroup", papplSystemGetDefaultPrintGroup(system, buffer.data(), buffer.size()),
              stateNameLimit);
  state.value("Password", papplSystemGetPassword(system, buffer.data(), buffer.size()));
  state.number("DefaultPrinterID", papplSystemGetDefaultPrinterID(system));
  int width = 0;
  int height = 0;
  const std::size_t size = papplSystemGetMaxImageSize(system, &width, &height);
  state.line("MaxImageSize " + std::to_string(size) + " " + std::to_string(width) + " " +
             std::to_string(height));
  state.number("NextPrinterID", papplSystemGetNextPrinterID(system));
  state.value("UUID", papplSystemGetUUID(system));
}

void addDefaults(StateText& state, pappl_printer_t* printer) {
  pappl_pr_driver_data_t data{};
  papplPrinterGetDriverData(printer, &data);
  const auto keyword = [&](const char* name, const char* value) {
    if (value != nullptr) {
      state.value(name, value, stateNameLimit);
    }
  };
  if (data.identify_default != 0) {
    keyword("identify-actions-default", bitKeyword(data.identify_default, identifyActions));
  }
  if (data.mode_configured != 0) {
    keyword("label-mode-configured", bitKeyword(data.mode_configured, labelModes));
  }
  if (data.tear_offset_configured != 0) {
    state.number("label-tear-offset-configured", data.tear_offset_configured);
  }
  addMedia(state, "media-col-default", data.media_default);
  for (int source = 0; source < data.num_source && source < PAPPL_MAX_SOURCE; ++source) {
    if (data.media_ready[source].size_name[0] != '\0') {
      addMedia(state, "media-col-ready" + std::to_string(source), data.media_ready[source]);
    }
  }
  if (data.orient_default != 0) {
    keyword("orientation-requested-default", ippEnumString("orientation-requested", data.orient_default));
  }
  if (data.bin_default != 0 && data.num_bin > 0 && data.bin_default < data.num_bin) {
    keyword("output-bin-default", data.bin[data.bin_default]);
  }
  if (data.color_default != 0) {
    keyword("print-color-mode-default", bitKeyword(data.color_default, colorModes));
  }
  if (data.content_default != 0) {
    keyword("print-content-optimize-default", bitKeyword(data.content_default, contents));
  }
  if (data.darkness_default != 0) {
    state.number("print-darkness-default", data.darkness_default);
  }
  if (data.quality_default != 0) {
    keyword("print-quality-default", ippEnumString("print-quality", data.quality_default));
  }
  if (data.scaling_default != 0) {
    keyword("print-scaling-default", bitKeyword(data.scaling_default, scalings));
  }
  if (data.darkness_configured != 0) {
    state.number("printer-darkness-configured", data.darkness_configured);
  }
  if (data.sides_default != 0) {
    keyword("sides-default", bitKeyword(data.sides_default, sides));
  }
  if (data.x_default != 0) {
    state.line("printer-resolution-default " + std::to_string(data.x_default) + "x" +
               std::to_string(data.y_default) + "dpi");
  }
  // The vendor defaults as PAPPL's loader reads them: booleans and numbers
  // by the -supported value's syntax, other values as text.
  ipp_t* attributes = papplPrinterGetDriverAttributes(printer);
  for (int i = 0; i < data.num_vendor; ++i) {
    const std::string name = std::string(data.vendor[i]) + "-default";
    ipp_attribute_t* value = ippFindAttribute(attributes, name.c_str(), IPP_TAG_ZERO);
    if (value == nullptr) {
      continue;
    }
    switch (ippGetValueTag(value)) {
      case IPP_TAG_BOOLEAN:
        state.line(name + (ippGetBoolean(value, 0) ? " true" : " false"));
        break;
      case IPP_TAG_INTEGER:
        state.number(name.c_str(), ippGetInteger(value, 0));
        break;
      default: {
        // The text itself: ippAttributeString would put backslashes in it
        // that the loader does not take out again.
        const char* text = ippGetString(value, 0, nullptr);
        state.line(name + " " + stateValue(text != nullptr ? text : "", stateTextLimit));
        break;
      }
    }
  }
  ippDelete(attributes);
}

void addJob(pappl_job_t* job, void* data) {
  auto& state = *static_cast<StateText*>(data);
  const auto text = [](const char* value) { return value != nullptr ? value : ""; };
  const auto whole = [](long value) { return std::to_string(value); };
  std::vector<std::string> options;
  options.push_back(stateOption("id", whole(papplJobGetID(job)), stateNameLimit));
  options.push_back(stateOption("name", text(papplJobGetName(job)), stateNameLimit));
  options.push_back(stateOption("username", text(papplJobGetUsername(job)), stateNameLimit));
  options.push_back(stateOption("format", text(papplJobGetFormat(job)), stateNameLimit));
  if (const char* file = papplJobGetFilename(job)) {
    options.push_back(stateOption("filename", file, stateLineLimit));
  }
  // A job being canceled is kept as canceled. (papplJobIsCanceled is true
  // for an aborted job too, which stays aborted.)
  const ipp_jstate_t jobState = papplJobGetState(job);
  const bool canceled = jobState != IPP_JSTATE_ABORTED && papplJobIsCanceled(job);
  if (canceled) {
    options.push_back(stateOption("state", whole(IPP_JSTATE_CANCELED), stateNameLimit));
  } else if (jobState != 0) {
    options.push_back(stateOption("state", whole(jobState), stateNameLimit));
  }
  if (const pappl_jreason_t reasons = papplJobGetReasons(job); reasons != 0) {
    options.push_back(stateOption("state_reasons", whole(static_cast<long>(reasons)), stateNameLimit));
  }
  const auto time = [&](const char* name, std::time_t value) {
    if (value != 0) {
      options.push_back(stateOption(name, whole(static_cast<long>(value)), stateNameLimit));
    }
  };
  time("created", papplJobGetTimeCreated(job));
  time("processing", papplJobGetTimeProcessed(job));
  if (const std::time_t completed = papplJobGetTimeCompleted(job); completed != 0) {
    time("completed", completed);
  } else if (canceled) {
    time("completed", std::time(nullptr));
  }
  if (const int impressions = papplJobGetImpressions(job); impressions != 0) {
    options.push_back(stateOption("impressions", whole(impressions), stateNameLimit));
  }
  if (const int completedImpressions = papplJobGetImpressionsCompleted(job); completedImpressions != 0) {
    options.push_back(stateOption("imcompleted", whole(completedImpressions), stateNameLimit));
  }
  // An ended job's message (why it was aborted) is kept too: PAPPL's loader
  // passes over it, and restoreMessages sets it again. As much of it as the
  // line has room for; a job that is still to print gets a message anew.
  const char* message = papplJobGetMessage(job);
  if ((canceled || jobState >= IPP_JSTATE_CANCELED) && message != nullptr && *message != '\0') {
    const std::size_t used = optionLine("Job", options).size() + std::string_view(" message=\"\"").size();
    // Each byte of it takes at most two in the line (\ and " are escaped).
    const std::size_t room = used < stateLineLimit ? (stateLineLimit - used) / 2 : 0;
    if (room > 0) {
      options.push_back(stateOption("message", message, std::min(room, stateTextLimit)));
    }
  }
  state.line(optionLine("Job", options));
}

void addPrinter(pappl_printer_t* printer, void* data) {
  auto& state = *static_cast<StateText*>(data);
  if (papplPrinterIsDeleted(printer)) {
    return;
  }
  const char* deviceId = papplPrinterGetDeviceID(printer);
  std::vector<std::string> options;
  options.push_back(stateOption("id", std::to_string(papplPrinterGetID(printer)), stateNameLimit));
  options.push_back(stateOption("name", papplPrinterGetName(printer), stateNameLimit));
  options.push_back(stateOption("did", deviceId != nullptr ? deviceId : "", stateTextLimit));
  options.push_back(stateOption("uri", papplPrinterGetDeviceURI(printer), stateTextLimit));
  options.push_back(stateOption("driver", papplPrinterGetDriverName(printer), stateNameLimit));
  if (!state.line(optionLine("<Printer", options) + ">")) {
    return;
  }
  std::array<char, 2048> buffer{};
  state.value("DNSSDName", papplPrinterGetDNSSDName(printer, buffer.data(), buffer.size()), stateNameLimit);
  state.value("Location", papplPrinterGetLocation(printer, buffer.data(), buffer.size()));
  state.value("Geolocation", papplPrinterGetGeoLocation(printer, buffer.data(), buffer.size()));
  state.value("Organization", papplPrinterGetOrganization(printer, buffer.data(), buffer.size()));
  state.value("OrganizationalUnit", papplPrinterGetOrganizationalUnit(printer, buffer.data(), buffer.size()));
  pappl_contact_t contact{};
  papplPrinterGetContact(printer, &contact);
  addContact(state, contact);
  if (papplPrinterIsHoldingNewJobs(printer)) {
    state.line("HoldNewJobs");
  }
  state.value("PrintGroup", papplPrinterGetPrintGroup(printer, buffer.data(), buffer.size()), stateNameLimit);
  state.number("MaxActiveJobs", papplPrinterGetMaxActiveJobs(printer));
  state.number("MaxCompletedJobs", papplPrinterGetMaxCompletedJobs(printer));
  state.number("NextJobId", papplPrinterGetNextJobID(printer));
  state.number("ImpressionsCompleted", papplPrinterGetImpressionsCompleted(printer));
  addDefaults(state, printer);
  papplPrinterIterateAllJobs(printer, addJob, &state, 1, 0);
  state.line("</Printer>");
}

bool writeWhole(int file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::write(file, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

// The whole file anew, then renamed over the old one, so that a crash while
// saving leaves the last state whole.
bool saveStateFile(pappl_system_t* system, const std::string& path) {
  // PAPPL's own saving, for the pending jobs' attribute files alone.
  papplSystemSaveState(system, "/dev/null");

  StateText state;
  state.system = system;
  addSystem(state, system);
  papplSystemIteratePrinters(system, addPrinter, &state);

  const std::string fresh = path + ".new";
  const int file = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Unable to create system state file '%s': %s", fresh.c_str(),
             std::strerror(errno));
    return false;
  }
  const bool written = writeWhole(file, state.text) && ::fsync(file) == 0;
  const int error = errno;
  if (::close(file) != 0 || !written || ::rename(fresh.c_str(), path.c_str()) != 0) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "Unable to save system state file '%s': %s", path.c_str(),
             std::strerror(written ? errno : error));
    ::unlink(fresh.c_str());
    return false;
  }
  papplLog(system, PAPPL_LOGLEVEL_INFO, "Saved system state to '%s'.", path.c_str());
  return true;
}

namespace {

// PAPPL's save callback.
bool saveState(pappl_system_t* system, void* data) {
  return saveStateFile(system, *static_cast<const std::string*>(data));
}

// The options of a directive's line after its name ("id=3 name=\"x\"..."),
// read as PAPPL's loader reads them.
std::string optionOf(std::string_view options, const char* name) {
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(std::string(options).c_str(), 0, &parsed);
  const char* value = cupsGetOption(name, count, parsed);
  std::string found = value != nullptr ? value : "";
  cupsFreeOptions(count, parsed);
  return found;
}

// The messages of the ended jobs, from the file just loaded: each job is
// found by its printer's id and its own.
void restoreMessages(pappl_system_t* system, const std::string& path) {
  std::ifstream file(path);
  std::string line;
  pappl_printer_t* printer = nullptr;
  while (std::getline(file, line)) {
    const std::string_view text(line);
    if (text.starts_with("<Printer ") && text.ends_with(">")) {
      const int id = std::atoi(optionOf(text.substr(9, text.size() - 10), "id").c_str());
      printer = id > 0 ? papplSystemFindPrinter(system, nullptr, id, nullptr) : nullptr;
    } else if (text.starts_with("</Printer>")) {
      printer = nullptr;
    } else if (printer != nullptr && text.starts_with("Job ")) {
      const std::string message = optionOf(text.substr(4), "message");
      const int id = std::atoi(optionOf(text.substr(4), "id").c_str());
      pappl_job_t* job = message.empty() || id <= 0 ? nullptr : papplPrinterFindJob(printer, id);
      if (job != nullptr && papplJobGetState(job) >= IPP_JSTATE_CANCELED) {
        papplJobSetMessage(job, "%s", message.c_str());
      }
    }
  }
}

}  // namespace

void keepState(pappl_system_t* system, const std::string& path) {
  // The path is the save callback's for the whole run of the system, which
  // is the program's: one system, one state file.
  static std::string kept;
  kept = !path.empty()
             ? path
             : std::string(papplGetTempDir()) + "/tarn-printer" + std::to_string(::getuid()) + ".state";
  if (papplSystemLoadState(system, kept.c_str())) {
    restoreMessages(system, kept);
  }
  papplSystemSetSaveCallback(system, saveState, &kept);
}

}  // namespace tarn::printer
