// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// The server's system, made for PAPPL's main loop from the server's -o
// options: PAPPL's own ones (spool-directory, log-file, log-level,
// server-port, server-options, server-hostname, private-server), plus
//   listen=HOST          serve IPP and the web pages on that address only
//                        (listen-hostname is the same); every address if absent
//   admin-group=GROUP    whose members administer from other hosts (lpadmin)
//   auth-service=NAME    the PAM service that checks their passwords
//                        (tarn-printer)
// Clients on loopback and the control socket administer as they always
// did; every other address may print and read status, and needs the login
// of a member of the admin group for the rest. Printers added or deleted
// while it runs are advertised or withdrawn on DNS-SD at once. Null when
// an option is wrong (the message is on standard error).
pappl_system_t* makeSystem(int optionCount, cups_option_t* options, void* data);

}  // namespace tarn::printer
