// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn::printer {

// Whether the arguments ask for PAPPL's sub-command "shutdown".
bool asksShutdown(int argumentTotal, char** arguments);

// After the server has been asked to shut down: waits until it has stopped,
// that is until its control socket takes no more connections, so that the
// next server can start at once. Returns the exit status: 0 once it has
// stopped, 1 with a message when it is still running after the wait.
int waitForServerStop(const char* programName);

}  // namespace tarn::printer
