// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own ippAddIntegers, linked here as in the server: PAPPL's
// one call for the orientations offers the three that print, and every
// other call adds what it was given.

#include <gtest/gtest.h>
#include <pappl/pappl.h>

#include <string>
#include <vector>

namespace {

struct AddCall {
  const char* what;
  ipp_tag_t group;
  ipp_tag_t valueTag;
  const char* name;
  std::vector<int> values;
  std::vector<int> added;
};

std::vector<int> valuesOf(ipp_attribute_t* attribute) {
  std::vector<int> values;
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    values.push_back(ippGetInteger(attribute, i));
  }
  return values;
}

TEST(OrientationsSupported, OnlyPapplsOwnListIsReplaced) {
  const std::vector<int> pappls = {3, 4, 5, 6, 7};
  const AddCall calls[] = {
      {"PAPPL's list", IPP_TAG_PRINTER, IPP_TAG_ENUM, "orientation-requested-supported", pappls, {3, 4, 7}},
      {"another group", IPP_TAG_JOB, IPP_TAG_ENUM, "orientation-requested-supported", pappls, pappls},
      {"integers, not enums", IPP_TAG_PRINTER, IPP_TAG_INTEGER, "orientation-requested-supported", pappls,
       pappls},
      {"another name", IPP_TAG_PRINTER, IPP_TAG_ENUM, "operations-supported", pappls, pappls},
      {"fewer values",
       IPP_TAG_PRINTER,
       IPP_TAG_ENUM,
       "orientation-requested-supported",
       {3, 4, 5, 6},
       {3, 4, 5, 6}},
      {"another order",
       IPP_TAG_PRINTER,
       IPP_TAG_ENUM,
       "orientation-requested-supported",
       {7, 6, 5, 4, 3},
       {7, 6, 5, 4, 3}},
      {"one value", IPP_TAG_PRINTER, IPP_TAG_ENUM, "orientation-requested-supported", {5}, {5}},
  };
  for (const AddCall& call : calls) {
    SCOPED_TRACE(call.what);
    ipp_t* ipp = ippNew();
    ipp_attribute_t* added = ippAddIntegers(ipp, call.group, call.valueTag, call.name,
                                            static_cast<int>(call.values.size()), call.values.data());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ippGetGroupTag(added), call.group);
    EXPECT_EQ(ippGetValueTag(added), call.valueTag);
    EXPECT_EQ(std::string(ippGetName(added)), call.name);
    EXPECT_EQ(valuesOf(added), call.added);
    // The attribute is in the message once.
    int found = 0;
    for (ipp_attribute_t* attribute = ippFirstAttribute(ipp); attribute != nullptr;
         attribute = ippNextAttribute(ipp)) {
      found += std::string(ippGetName(attribute)) == call.name ? 1 : 0;
    }
    EXPECT_EQ(found, 1);
    ippDelete(ipp);
  }
}

}  // namespace
