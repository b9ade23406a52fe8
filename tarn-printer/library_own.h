// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dlfcn.h>

namespace tarn::printer {

// Where this program gives its own definition of a library function (each
// such definition says why), the library's own one, for the calls it passes
// on: the next definition of the name after this program's. Its type is the
// type of ours, so the two cannot differ. Null when the library has none.
template <typename Function>
Function* libraryOwn(Function* /*ours*/, const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace tarn::printer
