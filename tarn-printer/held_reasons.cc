// SPDX-License-Identifier: GPL-3.0-or-later
// A job held with job-hold-until had no job-state-reasons at all in PAPPL
// 1.3.1's answers (Print-Job, Get-Job-Attributes, Get-Jobs, its events):
// PAPPL names the reasons of a job from its bits, but its list of names
// ends one bit short of job-hold-until-specified, the one bit such a job
// has, and it then asks libcups for a job-state-reasons attribute of no
// value, which libcups refuses to make. That call is PAPPL's only one of
// that kind, and the only bit past its list is job-hold-until-specified:
// so the program's own definition of ippAddStrings (it comes first for the
// library) makes that attribute with that one true value. Every other call,
// on the server and in the sub-commands, is libcups's own as it was.

#include <pappl/pappl.h>

#include <cstring>

#include "library_own.h"

// PAPPL's bits: the hold is the one right after the last it names.
static_assert(PAPPL_JREASON_JOB_HOLD_UNTIL_SPECIFIED == PAPPL_JREASON_WARNINGS_DETECTED * 2);

extern "C" __attribute__((visibility("default"))) ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group,
                                                                                 ipp_tag_t valueTag,
                                                                                 const char* name, int count,
                                                                                 const char* language,
                                                                                 const char* const* values) {
  static const auto cupsOwn = tarn::printer::libraryOwn(ippAddStrings, "ippAddStrings");
  if (cupsOwn == nullptr) {
    return nullptr;
  }
  if (count == 0 && name != nullptr && std::strcmp(name, "job-state-reasons") == 0) {
    static const char* const held[] = {"job-hold-until-specified"};
    return cupsOwn(ipp, group, valueTag, name, 1, language, held);
  }
  return cupsOwn(ipp, group, valueTag, name, count, language, values);
}
