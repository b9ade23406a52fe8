// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way a fuzz target reports a broken invariant: a message on standard
// error and an abort, which libFuzzer records as a crash with its input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

namespace tarn::fuzzing {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool condition, const char* what) {
  if (!condition) {
    fail(what);
  }
}

// An input whose first byte chooses the run's settings and whose other
// bytes are what the run reads.
struct ChoiceAndData {
  std::uint8_t choice = 0;
  std::span<const std::uint8_t> data;
};

// The input split so; nothing for an empty input, which a target passes over.
inline std::optional<ChoiceAndData> choiceAndData(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return std::nullopt;
  }
  return ChoiceAndData{data[0], std::span<const std::uint8_t>(data + 1, size - 1)};
}

}  // namespace tarn::fuzzing
