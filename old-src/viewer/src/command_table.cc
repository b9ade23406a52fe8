// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_table.h"

#include <array>

namespace tarn::view {

namespace {

// Gathers the command tables of all families so that a parsed command can be matched to its
// handler by a linear search, with nullptr as the answer when nothing matches.
const std::array<std::span<const CommandEntry>, 5>& families() {
  static const std::array<std::span<const CommandEntry>, 5> all{
      jobControlCommands(), softFontCommands(), textCommands(), builtinFontCommands(), rasterCommands()};
  return all;
}

}  // namespace

CommandHandler findCommand(char parameterized, char group, char parameter) {
  CommandHandler anyLetter = nullptr;
  for (const auto family : families()) {
    for (const CommandEntry& entry : family) {
      if (entry.parameterized != parameterized || entry.group != group) continue;
      if (entry.parameter == parameter) return entry.handler;
      // The search goes on after a catch-all entry, so an exact letter wins even when it is listed
      // later or in another family.
      if (entry.parameter == 0) anyLetter = entry.handler;
    }
  }
  return anyLetter;
}

TwoCharacterHandler findTwoCharacterCommand(char command) {
  // The first match wins, job control before text.
  for (const auto family : {jobControlTwoCharacterCommands(), textTwoCharacterCommands()}) {
    for (const TwoCharacterEntry& entry : family) {
      if (entry.command == command) return entry.handler;
    }
  }
  return nullptr;
}

}  // namespace tarn::view
