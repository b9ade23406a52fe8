// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace tarn::printer {

// Loads the system's state from the file (stateFilePath's; an empty path is
// PAPPL's last resort, a file in the temporary directory) and saves it there
// from now on, with this program's writer (see state_file.cc). Called before
// the system runs; PAPPL's main loop then leaves the state to it.
void keepState(pappl_system_t* system, const std::string& path);

// Saves the system's state to the file now, with this program's writer;
// false, with a message in the log, when it could not.
bool saveStateFile(pappl_system_t* system, const std::string& path);

}  // namespace tarn::printer
