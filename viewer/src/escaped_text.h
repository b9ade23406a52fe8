// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// tarn-view's messages escape what a job carries the way the printer
// application's sub-commands do: with the one escaping of libs/escapedtext.
#include "escapedtext/escaped_text.h"

namespace tarn::view {

using tarn::text::escapedText;

}  // namespace tarn::view
