// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn::printer {

// The sub-command "shutdown": asks the server on the control socket to shut
// down, then waits until it has stopped, that is until the socket takes no
// more connections, so that the next server can start at once. Returns the
// exit status: 0 once it has stopped, 1 with a message when no server runs,
// it refuses, or it still runs after the wait.
int shutDownServer(const char* programName);

}  // namespace tarn::printer
