// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer_defaults.h"

#include <string>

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
