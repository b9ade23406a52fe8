// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way a fuzz target reports a broken invariant: a message on standard
// error and an abort, which libFuzzer records as a crash with its input.

#include <cstdio>
#include <cstdlib>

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

}  // namespace tarn::fuzzing
