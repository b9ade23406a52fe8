// SPDX-License-Identifier: GPL-3.0-or-later
// PAPPL 1.3.1 answers Get-Printer-Attributes and Get-Printers with the
// attributes in libcups's ippCreateRequestedArray of the request. For
// "all" alone that is no list, and every attribute goes out; but for "all"
// among other names (IPP Everywhere clients ask "all,media-col-database")
// and for the groups "printer-description" and "job-template", libcups
// lists the registered names only, and tarn's own settings
// (tarn-font-default, tarn-font-supported, ...) were left out, although
// they are printer description attributes of this printer like any other.
// PAPPL has no hook before it builds that answer, so the program's own
// definition comes first for the library: it is libcups's list, with
// tarn's names added only where the request names one of those groups in
// one of those two operations. Every other request gets libcups's list as
// it is. Only the server calls it (the sub-commands send requests, they do
// not answer them).

#include <pappl/pappl.h>

#include <array>
#include <cstring>
#include <string>

#include "job_settings.h"
#include "library_own.h"

namespace tarn::printer {

namespace {

// Each of tarn's settings as "name-default" and "name-supported" (the
// text one has no -supported attribute: not found, it adds nothing). Made
// once and kept for the run: the requested array holds the pointers.
const std::array<std::string, 2 * vendorAttributes.size()>& settingNames() {
  static const auto names = [] {
    std::array<std::string, 2 * vendorAttributes.size()> made;
    std::size_t next = 0;
    for (const VendorAttribute& attribute : vendorAttributes) {
      made[next++] = std::string(attribute.name) + "-default";
      made[next++] = std::string(attribute.name) + "-supported";
    }
    return made;
  }();
  return names;
}

// Whether the request asks a printer's attributes by a group that holds
// its -default and -supported ones.
bool asksForSettings(ipp_t* request) {
  const ipp_op_t operation = ippGetOperation(request);
  if (operation != IPP_OP_GET_PRINTER_ATTRIBUTES && operation != IPP_OP_GET_PRINTERS) {
    return false;
  }
  ipp_attribute_t* requested = ippFindAttribute(request, "requested-attributes", IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(requested); ++i) {
    const char* name = ippGetString(requested, i, nullptr);
    if (name != nullptr && (std::strcmp(name, "all") == 0 || std::strcmp(name, "printer-description") == 0 ||
                            std::strcmp(name, "job-template") == 0)) {
      return true;
    }
  }
  return false;
}

}  // namespace

}  // namespace tarn::printer

extern "C" __attribute__((visibility("default"))) cups_array_t* ippCreateRequestedArray(ipp_t* request) {
  static const auto cupsOwn = tarn::printer::libraryOwn(ippCreateRequestedArray, "ippCreateRequestedArray");
  // Without libcups's own (it is always there: PAPPL links it) no list is
  // made, which is every attribute.
  if (cupsOwn == nullptr) {
    return nullptr;
  }
  cups_array_t* names = cupsOwn(request);
  if (names == nullptr || !tarn::printer::asksForSettings(request)) {
    return names;
  }
  for (const std::string& name : tarn::printer::settingNames()) {
    // (number-up's names are registered ones, already in the list.)
    if (cupsArrayFind(names, const_cast<char*>(name.c_str())) == nullptr) {
      cupsArrayAdd(names, const_cast<char*>(name.c_str()));
    }
  }
  return names;
}
