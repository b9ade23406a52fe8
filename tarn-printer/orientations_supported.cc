// SPDX-License-Identifier: GPL-3.0-or-later
// PAPPL 1.3.1 gives every printer the one fixed orientation-requested-supported
// of portrait, landscape, reverse landscape, reverse portrait and none, and
// no public call changes it (nor may the driver add its own: the answer
// would carry the attribute twice). This printer prints no page upside
// down, so the list promised what its jobs refuse. The program's own
// definition of ippAddIntegers comes first for the library: the one call
// that adds exactly that attribute, in the printer group, with exactly
// PAPPL's five values, adds the orientations that print instead. PAPPL
// reads the attribute nowhere itself (its job checks take 3 to 7 by number,
// and this printer's own settings page offers the same three). Every other
// call, on the server and in the sub-commands, is libcups's own as it was.

#include <pappl/pappl.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "library_own.h"
#include "orientations.h"

namespace {

// PAPPL's own list, in its order.
constexpr std::array<int, 5> papplOrientations = {IPP_ORIENT_PORTRAIT, IPP_ORIENT_LANDSCAPE,
                                                  IPP_ORIENT_REVERSE_LANDSCAPE, IPP_ORIENT_REVERSE_PORTRAIT,
                                                  IPP_ORIENT_NONE};

constexpr std::array<int, tarn::printer::printedOrientations.size()> printed = [] {
  std::array<int, tarn::printer::printedOrientations.size()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<int>(tarn::printer::printedOrientations[i].value);
  }
  return values;
}();

bool isPapplOrientationList(ipp_tag_t group, ipp_tag_t valueTag, const char* name, int count,
                            const int* values) {
  return group == IPP_TAG_PRINTER && valueTag == IPP_TAG_ENUM && name != nullptr &&
         std::strcmp(name, "orientation-requested-supported") == 0 &&
         count == static_cast<int>(papplOrientations.size()) && values != nullptr &&
         std::equal(papplOrientations.begin(), papplOrientations.end(), values);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ipp_attribute_t* ippAddIntegers(ipp_t* ipp, ipp_tag_t group,
                                                                                  ipp_tag_t valueTag,
                                                                                  const char* name, int count,
                                                                                  const int* values) {
  static const auto cupsOwn = tarn::printer::libraryOwn(ippAddIntegers, "ippAddIntegers");
  if (cupsOwn == nullptr) {
    return nullptr;
  }
  if (isPapplOrientationList(group, valueTag, name, count, values)) {
    return cupsOwn(ipp, group, valueTag, name, static_cast<int>(printed.size()), printed.data());
  }
  return cupsOwn(ipp, group, valueTag, name, count, values);
}
