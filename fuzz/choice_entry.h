// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entry of a fuzz target whose input's first byte chooses the run's
// settings (choice_entry.cc): the target defines fuzzWithChoice, which is
// given that byte and the rest of the input; an empty input is passed over.

#include <cstdint>
#include <span>

namespace tarn::fuzzing {

void fuzzWithChoice(std::uint8_t choice, std::span<const std::uint8_t> data);

}  // namespace tarn::fuzzing
