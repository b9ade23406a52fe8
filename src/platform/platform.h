// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one seam between tarn and the outside world. Everything here has one
// real implementation on POSIX (posix_*.cc) and a recording fake for the unit
// tests; nothing else in the program calls the operating system.
//
// Error convention: calls that can fail return 0 on success and the system's
// error number (errno) otherwise.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarn::platform {

// ---- Process ----

// Records the arguments, ignores SIGPIPE (a closed reader shows up as EPIPE)
// and installs the handler of Ctrl-C (SIGINT) and SIGTERM, which only sets
// the break flag.
void start(int argumentTotal, char** arguments);

// The program's arguments after argument zero, as the shell cut them. Empty
// elements are dropped; index counts from 1.
[[nodiscard]] std::size_t argumentCount();
[[nodiscard]] std::string_view argument(std::size_t index);

// Argument zero: the resolved path of the running executable, empty if the
// system cannot tell it.
[[nodiscard]] std::string_view programPath();

// Ends the process at once with the status. Callers finish the printer first.
[[noreturn]] void exitProgram(int status);

// Writes the run-time error report (nothing else is written this way) to the
// standard output stream, or to standard error when the printer is the
// standard output (TARN_PRINTER=-). Returns 0 or errno.
int writeErrorReport(std::string_view text);

// The system's own text for an error number.
[[nodiscard]] std::string_view errorText(int error);

// The value of an environment variable; empty when it is unset.
[[nodiscard]] std::string_view environmentValue(const char* name);

// True when the locale in force for character types (LC_ALL, else
// LC_CTYPE, else LANG) reads and writes text as UTF-8.
[[nodiscard]] bool localeUsesUtf8();

// ---- Console (standard error) ----

// Writes the text at once, in the attribute in force. Returns 0 or errno.
int consoleWrite(std::string_view text);

// The DOS text attribute that stands for the terminal's colour at start.
[[nodiscard]] std::uint8_t consoleStartAttribute();

// Sets the DOS text attribute for the following text (foreground bits 0..3,
// background bits 4..6, blink bit 7).
void consoleSetAttribute(std::uint8_t attribute);

// The attribute in force.
[[nodiscard]] std::uint8_t consoleAttribute();

// True once Ctrl-C has been pressed (or SIGTERM has come).
[[nodiscard]] bool breakRequested();

// Acts on the break: writes "^C" and a line end, gives the printer at most one
// time-out period to take what it was handed, and exits with status 255.
[[noreturn]] void stopOnBreak();

// ---- Files (input and font files, read-only) ----

struct FileHandle {
  int descriptor = -1;
};

// True for anything that can be opened for reading and is not a directory.
[[nodiscard]] bool fileExists(std::string_view name);

int openFile(std::string_view name, FileHandle& file);
// Reads up to size bytes; count is 0 at the end of the file.
int readFile(FileHandle file, std::uint8_t* buffer, std::size_t size, std::size_t& count);
int closeFile(FileHandle& file);

// ---- Character sets: UTF-8 text into code page 866 ----

struct CharsetConverter {
  void* handle = nullptr;
};

enum class Transliteration {
  none,     // a character code page 866 lacks stops the conversion
  nearest,  // it becomes its nearest equivalent ("<<" for the guillemet), or "?"
};

enum class ConversionEnd {
  inputUsedUp,    // every input byte is converted
  outputFull,     // the output has no room for the next character
  unconvertible,  // the input stands at an invalid byte or a character without equivalent
  incomplete,     // the input ends inside a character
};

// Opens a converter from UTF-8 to code page 866. Returns 0 or errno.
int openCharsetConverter(CharsetConverter& converter, Transliteration transliteration);

// Converts from input to output, moving both pointers and counts past what
// was converted, and says where it stopped.
ConversionEnd convertCharset(CharsetConverter converter, const std::uint8_t*& input, std::size_t& inputLeft,
                             std::uint8_t*& output, std::size_t& outputLeft);

void closeCharsetConverter(CharsetConverter& converter);

// ---- Printer 0 ----

enum class PrinterAnswer {
  taken,     // the byte is the printer's now
  timedOut,  // the printer took nothing within the time-out period; offer the byte again
  failed,    // a hard error; printerFault() says which
};

// The step of the printer's life at which a hard error came.
enum class PrinterStep {
  opening,    // opening the device or file, connecting, starting the command
  writing,    // handing bytes to the port
  finishing,  // closing, waiting for the printer's close or the command's end
};

// A hard printer error in words: action + subject + ": " + reason, for
// example "Cannot write to printer " "/dev/full" ": No space left on device".
struct PrinterFault {
  int error = 0;
  PrinterStep step = PrinterStep::writing;
  std::string_view action;
  std::string_view subject;
  std::string_view reason;
};

// Hands one byte to printer 0. The port is opened at the first byte. A busy
// printer (a device that would block, a full socket, a network printer that
// refuses the connection) answers timedOut.
PrinterAnswer printerOutput(std::uint8_t byte);

// Room in the layer's buffer for bytes written straight into it, so that a run
// of text needs no call per byte. Empty before the port is open, after a
// failure and while the buffer is full: bytes are then handed over one by one
// with printerOutput, which opens the port, waits and reports.
struct PrinterRoom {
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};
[[nodiscard]] PrinterRoom printerRoom();

// The first count bytes written into the room are taken, as if each had been
// handed over with printerOutput. count is at most the room's size.
void printerTake(std::size_t count);

// Delivers every byte taken so far to the port and makes sure the printer has
// them: a network printer has acknowledged every byte (then the sending side
// is shut down and the printer gets a few seconds to close), a capture file
// is flushed to the disk and closed, a printer command has ended well.
// Answers timedOut while the printer takes nothing for a whole time-out
// period (call again), failed on a hard error, also a connection reset while
// the bytes are acknowledged. Does nothing when no byte was ever handed over.
PrinterAnswer printerFinish();

// The hard error that made printerOutput or printerFinish answer failed.
[[nodiscard]] PrinterFault printerFault();

// True when printer 0 would write into the regular file of this name: the
// same device and inode, also through a symbolic or a hard link. Printer 0 is
// then a capture file (or the standard output, TARN_PRINTER=-, sent to that
// file), and opening it would overwrite the text before it is read. False for
// devices, FIFOs, sockets and commands, and when either file does not exist.
// Looks only: nothing is opened or created.
[[nodiscard]] bool printerIsFile(std::string_view name);

}  // namespace tarn::platform
