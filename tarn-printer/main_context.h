// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tarn::printer {

// What main hands PAPPL's main loop for its callbacks: the program's name,
// the sub-command tarn-printer answers itself (empty for PAPPL's own), and
// who administers the server from other hosts.
struct MainContext {
  const char* baseName = "tarn-printer";
  std::string command;
  // True for the server sub-command; PAPPL makes a system for drivers too,
  // which listens on nothing.
  bool serving = false;
  std::string adminGroup;
  std::string authService;
};

}  // namespace tarn::printer
