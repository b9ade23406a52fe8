// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer_defaults.h"

#include <string>

#include "library_own.h"
#include "orientations.h"

namespace tarn::printer {

SettingList printerDefaults(pappl_printer_t* printer) {
  SettingList defaults;
  ipp_t* attributes = papplPrinterGetDriverAttributes(printer);
  for (const VendorAttribute& attribute : vendorAttributes) {
    const std::string name = std::string(attribute.name) + "-default";
    ipp_attribute_t* value = ippFindAttribute(attributes, name.c_str(), IPP_TAG_ZERO);
    if (value == nullptr || ippGetCount(value) != 1) {
      continue;
    }
    switch (ippGetValueTag(value)) {
      case IPP_TAG_BOOLEAN:
        defaults.emplace_back(attribute.name, ippGetBoolean(value, 0) ? "true" : "false");
        break;
      case IPP_TAG_INTEGER:
        defaults.emplace_back(attribute.name, std::to_string(ippGetInteger(value, 0)));
        break;
      default:
        if (const char* text = ippGetString(value, 0, nullptr)) {
          defaults.emplace_back(attribute.name, text);
        }
        break;
    }
  }
  ippDelete(attributes);
  return defaults;
}

}  // namespace tarn::printer

namespace tarn::printer {

namespace {

// The printer's own attributes of tarn's settings: their -supported and
// -default values.
int isSettingAttribute(void* /*context*/, ipp_t* /*destination*/, ipp_attribute_t* attribute) {
  const std::string_view name = ippGetName(attribute) != nullptr ? ippGetName(attribute) : "";
  for (const VendorAttribute& setting : vendorAttributes) {
    if (name.starts_with(setting.name) && (name.substr(setting.name.size()) == "-default" ||
                                           name.substr(setting.name.size()) == "-supported")) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

// PAPPL 1.3.1's papplPrinterSetDriverDefaults takes every default but the
// orientation, which it leaves as it was. The driver data is set again with
// it, as when the printer was made (the capability attributes made anew,
// tarn's settings with their defaults carried over).
void keepOrientationDefault(pappl_printer_t* printer, ipp_orient_t orientation) {
  pappl_pr_driver_data_t current{};
  papplPrinterGetDriverData(printer, &current);
  if (current.orient_default == orientation) {
    return;
  }
  current.orient_default = orientation;
  ipp_t* attributes = papplPrinterGetDriverAttributes(printer);
  ipp_t* settings = ippNew();
  ippCopyAttributes(settings, attributes, 0, isSettingAttribute, nullptr);
  if (!papplPrinterSetDriverData(printer, &current, settings)) {
    papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "The orientation default could not be kept");
  }
  ippDelete(settings);
  ippDelete(attributes);
}

}  // namespace tarn::printer

// PAPPL 1.3.1 stores a printer's vendor defaults as they come, from
// Set-Printer-Attributes, the control socket's sub-commands and its own web
// form alike, and has no hook before it does: every one of them stores
// through this function, which it calls through the dynamic linker, so the
// program's own definition comes first for the library. It checks tarn's
// settings as job values are checked and refuses the whole change on a bad
// one (PAPPL then answers "client-error-attributes-or-values-not-supported");
// otherwise the change goes on to PAPPL's own, and the orientation, which
// PAPPL's own drops, is kept after it.
extern "C" __attribute__((visibility("default"))) bool papplPrinterSetDriverDefaults(
    pappl_printer_t* printer, pappl_pr_driver_data_t* data, int vendorCount, cups_option_t* vendor) {
  static const auto papplOwn =
      tarn::printer::libraryOwn(papplPrinterSetDriverDefaults, "papplPrinterSetDriverDefaults");
  if (papplOwn == nullptr) {
    return false;
  }
  if (printer != nullptr) {
    tarn::printer::SettingList requested;
    for (int i = 0; i < vendorCount; ++i) {
      const tarn::printer::VendorAttribute* attribute = tarn::printer::findVendorAttribute(vendor[i].name);
      if (attribute == nullptr) {
        continue;
      }
      std::string value = vendor[i].value != nullptr ? vendor[i].value : "";
      // PAPPL takes a checkbox's "on" for true.
      if (attribute->kind == tarn::printer::ValueKind::boolean && value == "on") {
        value = "true";
      }
      requested.emplace_back(vendor[i].name, value);
    }
    if (const auto fault = tarn::printer::defaultsFault(requested, tarn::printer::printerDefaults(printer))) {
      papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "Printer defaults not changed: %s", fault->c_str());
      return false;
    }
    // tarn turns no page upside down: a text job in a reverse orientation
    // is refused, so no default may be one.
    if (data != nullptr && !tarn::printer::isPrintedOrientation(static_cast<int>(data->orient_default))) {
      papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR,
                      "Printer defaults not changed: orientation-requested-default %d is not 3, 4 or 7",
                      static_cast<int>(data->orient_default));
      return false;
    }
  }
  if (!papplOwn(printer, data, vendorCount, vendor)) {
    return false;
  }
  if (printer != nullptr && data != nullptr) {
    tarn::printer::keepOrientationDefault(printer, data->orient_default);
  }
  return true;
}
