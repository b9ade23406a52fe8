// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printer's status in PJL: the query, the reader of the answers (asked
// for, or unsolicited during a job), and what a status code means for the
// printer's state reasons. Pure: the device side lives in status_reader.cc.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::printer {

// UEL @PJL INFO STATUS CR LF UEL: asks for one status block.
inline constexpr std::string_view statusQuery = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";

// UEL @PJL USTATUS DEVICE=ON CR LF UEL: the job's preamble, a PJL job of its
// own before the job's stream, asking the printer to send a status block on
// the job's connection whenever its state changes while it prints.
inline constexpr std::string_view unsolicitedStatusOn = "\x1b%-12345X@PJL USTATUS DEVICE=ON\r\n\x1b%-12345X";

// One status block: CODE=, DISPLAY= and ONLINE= of the answer.
struct PrinterStatus {
  int code = 0;
  std::string display;  // the panel's text, printable ASCII, as the printer shows it
  bool online = true;
};

// The state reasons a status gives, as bits.
enum StatusReason : unsigned {
  reasonMediaEmpty = 1U << 0,
  reasonMediaNeeded = 1U << 1,
  reasonDoorOpen = 1U << 2,
  reasonTonerLow = 1U << 3,
  reasonOffline = 1U << 4,
  reasonMediaJam = 1U << 5,
};
inline constexpr unsigned allStatusReasons = (1U << 6) - 1;

// Collects the printer's bytes into status blocks: a line "@PJL INFO STATUS"
// or "@PJL USTATUS DEVICE", its variables, and the form feed that ends it.
// Other answers (and bytes before a block) are passed over.
struct StatusReader {
  std::string line;      // the line being read
  bool inBlock = false;  // a status block has begun
  PrinterStatus block;   // what it has said so far
};

// Takes bytes from the printer; returns the blocks they complete, in order.
[[nodiscard]] std::vector<PrinterStatus> takeStatusBytes(StatusReader& reader, std::string_view bytes);

// The state reasons of a status: by its code (the display text is in the
// printer's language, the code is not), and offline when ONLINE=FALSE.
[[nodiscard]] unsigned reasonsOf(const PrinterStatus& status);

}  // namespace tarn::printer
