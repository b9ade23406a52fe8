// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace tarn::printer {

// Where the state file of the program of that name lives: where PAPPL's
// main loop puts it (so a state kept before is found), under SNAP_COMMON,
// in /var/lib for root, XDG_CONFIG_HOME, ~/.config, else the temporary
// directory.
[[nodiscard]] std::string stateFilePath(const char* programName);

// Loads the system's state from the file and saves it there from now on,
// with this program's writer (see state_file.cc). Called before the system
// runs; PAPPL's main loop then leaves the state to it.
void keepState(pappl_system_t* system, const std::string& path);

}  // namespace tarn::printer
