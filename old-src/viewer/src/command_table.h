// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "escape_parser.h"

namespace tarn::view {

class Interpreter;

using CommandHandler = void (*)(Interpreter& printer, const ParsedCommand& command);
using TwoCharacterHandler = void (*)(Interpreter& printer);

// One parameterised command the printer acts on. A parameter of 0 stands
// for every parameter letter not listed on its own (the letter of a symbol
// set such as ESC "(10U").
struct CommandEntry {
  char parameterized;
  char group;
  char parameter;
  CommandHandler handler;
};

struct TwoCharacterEntry {
  char command;
  TwoCharacterHandler handler;
};

// The command families, each in its own file.
std::span<const CommandEntry> jobControlCommands();
std::span<const TwoCharacterEntry> jobControlTwoCharacterCommands();
std::span<const CommandEntry> softFontCommands();
std::span<const CommandEntry> textCommands();
std::span<const TwoCharacterEntry> textTwoCharacterCommands();
std::span<const CommandEntry> builtinFontCommands();
std::span<const CommandEntry> rasterCommands();

// Returns the handler of a command, or nullptr for one the printer skips.
CommandHandler findCommand(char parameterized, char group, char parameter);
TwoCharacterHandler findTwoCharacterCommand(char command);

}  // namespace tarn::view
