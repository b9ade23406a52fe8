// SPDX-License-Identifier: GPL-3.0-or-later
// Built for processors with the SSSE3 byte shuffle; used only where the
// processor has it.
#include "printer/text_run.h"

namespace tarn {

void emitRunWithShuffle(RunState& state, const std::uint8_t* in, std::size_t size) {
  emitRunInto<true>(state, in, size);
}

}  // namespace tarn
