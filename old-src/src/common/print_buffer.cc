// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/print_buffer.h"

namespace tarn {

std::array<std::uint8_t, printBufferSize> printBuffer;

}  // namespace tarn
