// SPDX-License-Identifier: GPL-3.0-or-later
#include "choice_entry.h"

#include <cstddef>

// Hands libFuzzer's input to the target's fuzzWithChoice, split after byte 0; one byte alone gives
// an empty span.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 1) {
    tarn::fuzzing::fuzzWithChoice(data[0], std::span<const std::uint8_t>(data + 1, size - 1));
  }
  return 0;
}
