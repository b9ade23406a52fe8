// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cups/cups.h>

#include <string_view>

namespace tarn::printer {

// The sub-commands tarn-printer answers itself rather than PAPPL 1.3.1's
// main loop: delete (PAPPL's asks the system to delete printer-id 0),
// default (PAPPL's cannot set it), and those that print what clients and
// the network named: jobs, printers, devices. Every name they print is
// escaped, so that no control byte reaches the terminal and no line feed
// makes a row of its own.
bool isOwnCommand(std::string_view word);

// The index of the sub-command among the arguments, found as PAPPL's main
// loop finds it (the first word that is no option, no option's value and no
// file after "--"); 0 when there is none.
int commandIndex(int argumentTotal, char** arguments);

// Runs one of the own sub-commands with the options PAPPL's main loop
// parsed; the exit status.
int runOwnCommand(const char* baseName, std::string_view command, int optionCount, cups_option_t* options);

}  // namespace tarn::printer
