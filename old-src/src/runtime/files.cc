// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/files.h"

#include "platform/platform.h"

namespace tarn {

bool fileExists(std::string_view name) { return platform::fileExists(name); }

}  // namespace tarn
