// SPDX-License-Identifier: GPL-3.0-or-later
// Printer 0: a device, FIFO or capture file, a raw TCP connection, the
// standard input of a command, or the program's own standard output, chosen
// by TARN_PRINTER.
//
// Bytes handed over are kept in a buffer of the layer's own and written out
// in large pieces; a byte counts as taken once it is in the buffer. A printer
// that takes nothing for a whole time-out period answers timedOut, and the
// caller offers the byte again.
//
// The end of the job is reported only once the printer has it: a capture file
// is on the disk, a command has ended well, and a network printer has
// acknowledged every byte of the connection.

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/bounded_string.h"
#include "hostport/host_port.h"
#include "platform/platform.h"
#include "platform/posix_internal.h"

extern char** environ;

namespace tarn::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the printer may take nothing before a byte counts as timed out.
constexpr milliseconds timeOutPeriod{3000};
// Between two looks at a waiting printer, Ctrl-C is examined.
constexpr milliseconds waitSlice{100};
// After a break the printer is given up once it takes nothing for this long.
constexpr milliseconds breakGiveUp{250};
// At the end of a socket job, once the printer has acknowledged every byte
// and the sending side is shut down, how long the printer may take to close
// the connection. The job is the printer's by then; the wait only lets a
// printer that drops data it acknowledged (it closes with bytes unread, and
// its system answers with a reset) show that. One time-out period: a printer
// that keeps the connection open costs the user no more than that.
constexpr milliseconds closeWait{3000};
// While a network printer still has bytes to acknowledge, the first looks at
// its send queue come quickly, so that a printer that takes everything at
// once is not kept waiting for a whole slice.
constexpr milliseconds firstQueueLook{1};
constexpr std::string_view defaultPort = "9100";
constexpr std::string_view defaultDevice = "/dev/lp0";
// TARN_PRINTER=-: the printer is the standard output the program was given.
constexpr std::string_view standardOutputSetting = "-";
// How a fault names that printer: "-" alone would say little on the console.
constexpr std::string_view standardOutputName = "- (standard output)";

enum class PortKind { path, socket, command, standardOutput };

struct Printer {
  bool configured = false;
  bool opened = false;
  bool finished = false;
  bool failed = false;
  PortKind kind = PortKind::path;
  bool createFile = false;
  std::array<char, PATH_MAX + 1> target{};  // path, host or command, NUL-terminated
  std::array<char, 16> port{};
  // The socket printer's addresses, found at the first connection attempt and
  // kept for the rounds that follow until one of them accepts.
  addrinfo* addresses = nullptr;
  // Why TARN_PRINTER cannot name a printer at all (a port that is no port);
  // empty when it can.
  BoundedString<64> settingFault;
  std::string_view shownName;  // the printer as the user named it
  int descriptor = -1;
  // A descriptor the program was given and shares with others: its blocking
  // mode is left as it is, so every write waits for room first and writes no
  // more than the pipe buffer guarantees to take at once.
  bool inheritedBlocking = false;
  bool regularFile = false;        // a capture file or a regular file as the standard output
  std::size_t unflushedBytes = 0;  // written to a capture file since its last flush was asked for
  bool keptOnDisk = false;         // a capture file with a name: the job is on the disk before it is done
  bool sendingShutDown = false;    // the socket's last byte is acknowledged, its FIN sent
  pid_t child = -1;
  std::array<std::uint8_t, 65536> buffer{};
  std::size_t head = 0;   // first byte not yet written
  std::size_t tail = 0;   // one past the last byte taken
  std::size_t limit = 0;  // where the buffer ends: 0 until the port is open
  PrinterFault fault;
  BoundedString<64> reasonText;
};
Printer printer;

void configure() {
  Printer& p = printer;
  p.configured = true;
  const char* setting = std::getenv("TARN_PRINTER");
  std::string_view text = (setting == nullptr || setting[0] == '\0') ? defaultDevice : setting;
  p.shownName = text;
  if (text == standardOutputSetting) {
    p.kind = PortKind::standardOutput;
    p.shownName = standardOutputName;
  } else if (text.starts_with("socket://")) {
    p.kind = PortKind::socket;
    // [v6-address]:port, host:port or host alone; a port that is no number
    // from 1 to 65535 is refused rather than handed to the resolver.
    const hostport::HostAndPort parts = hostport::splitHostAndPort(text.substr(9));
    const std::string_view host = parts.host;
    const std::string_view port = parts.portGiven ? parts.port : defaultPort;
    const bool wellFormed = parts.wellFormed;
    if (wellFormed && hostport::portNumber(port) == 0) {
      // The value is named, cut so that the reason stays whole; the whole
      // setting is the subject of the message anyway.
      constexpr std::size_t shownPortLength = 12;
      p.settingFault.assign("the port \"");
      p.settingFault.append(port.substr(0, shownPortLength));
      p.settingFault.append(port.size() > shownPortLength ? "...\"" : "\"");
      p.settingFault.append(" is not a number from 1 to 65535");
    } else if (!wellFormed ||
               !posix::terminatedCopy(host.data(), host.size(), p.target.data(), p.target.size()) ||
               !posix::terminatedCopy(port.data(), port.size(), p.port.data(), p.port.size())) {
      p.target[0] = '\0';
    }
  } else if (text.starts_with('|')) {
    p.kind = PortKind::command;
    text.remove_prefix(1);
    posix::terminatedCopy(text.data(), text.size(), p.target.data(), p.target.size());
  } else {
    p.kind = PortKind::path;
    // A capture file is created; a device is never created in its place.
    p.createFile = !text.starts_with("/dev/");
    posix::terminatedCopy(text.data(), text.size(), p.target.data(), p.target.size());
  }
}

PrinterAnswer fail(PrinterStep step, int error, std::string_view action, std::string_view reason = {}) {
  Printer& p = printer;
  p.failed = true;
  p.fault.step = step;
  p.limit = 0;
  p.fault.error = error;
  p.fault.action = action;
  p.fault.subject = p.shownName;
  p.fault.reason = reason.empty() ? std::string_view(std::strerror(error)) : reason;
  return PrinterAnswer::failed;
}

void closeDescriptor() {
  if (printer.descriptor >= 0) {
    ::close(printer.descriptor);
    printer.descriptor = -1;
  }
}

// Sleeps one slice, or less before the deadline; acts on Ctrl-C.
void waitOneSlice(Clock::time_point deadline) {
  posix::showHeldLines();
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  const auto pause = left < waitSlice ? left : waitSlice;
  if (pause.count() > 0) {
    ::poll(nullptr, 0, static_cast<int>(pause.count()));
  }
  if (posix::breakFlag != 0 && !posix::breakBeingHandled) {
    stopOnBreak();
  }
}

// Waits until the descriptor is ready for the events, the deadline passes or
// Ctrl-C comes. Returns true when ready.
bool waitReady(short events, Clock::time_point deadline) {
  posix::showHeldLines();
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd entry{printer.descriptor, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>((left < waitSlice ? left : waitSlice).count()));
    if (posix::breakFlag != 0 && !posix::breakBeingHandled) {
      stopOnBreak();
    }
    if (ready > 0) {
      return true;
    }
  }
}

PrinterAnswer openPath(Clock::time_point deadline) {
  Printer& p = printer;
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (p.createFile) {
    flags |= O_CREAT | O_TRUNC;
  }
  for (;;) {
    const int descriptor = ::open(p.target.data(), flags, 0666);
    if (descriptor >= 0) {
      p.descriptor = descriptor;
      return PrinterAnswer::taken;
    }
    // A FIFO without a reader, a busy device: the printer is not ready yet.
    if (errno != ENXIO && errno != EBUSY && errno != EAGAIN && errno != EINTR) {
      return fail(PrinterStep::opening, errno, "Cannot open printer ");
    }
    if (Clock::now() >= deadline) {
      return PrinterAnswer::timedOut;
    }
    waitOneSlice(deadline);
  }
}

enum class ConnectResult { connected, busy, failed };

// One attempt at one address: connected, busy (refused, as a raw port does
// while it prints another job, or not accepted before the deadline, as an
// address whose listener takes no more connections), or failed with error.
ConnectResult connectTo(const addrinfo& address, Clock::time_point deadline, int& error) {
  Printer& p = printer;
  const int descriptor =
      ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (descriptor < 0) {
    error = errno;
    return ConnectResult::failed;
  }
  p.descriptor = descriptor;
  error = 0;
  if (::connect(descriptor, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS || error == EINTR) {
      if (!waitReady(POLLOUT, deadline)) {
        closeDescriptor();
        return ConnectResult::busy;
      }
      socklen_t length = sizeof error;
      ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    }
  }
  if (error == 0) {
    return ConnectResult::connected;
  }
  closeDescriptor();
  return error == ECONNREFUSED ? ConnectResult::busy : ConnectResult::failed;
}

// One round over every address of the host, in the resolver's order, each
// given up to one time-out period: a host whose first address drops
// connections (an IPv6 address without a route to the printer, before its
// IPv4 one) is still reached at the next. A round in which some address was
// busy and none accepted answers timedOut, and the next call starts the round
// again from the first address; a round of hard errors alone is a failure.
PrinterAnswer openSocket() {
  Printer& p = printer;
  if (!p.settingFault.empty()) {
    return fail(PrinterStep::opening, EINVAL, "Cannot use printer ", p.settingFault.view());
  }
  if (p.target[0] == '\0') {
    return fail(PrinterStep::opening, EINVAL, "Cannot use printer ", "the address is not HOST or HOST:PORT");
  }
  if (p.addresses == nullptr) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (const int status = ::getaddrinfo(p.target.data(), p.port.data(), &hints, &p.addresses); status != 0) {
      p.addresses = nullptr;
      const int error = status == EAI_SYSTEM ? errno : EHOSTUNREACH;
      return fail(PrinterStep::opening, error, "Cannot find printer ",
                  status == EAI_SYSTEM ? "" : ::gai_strerror(status));
    }
  }
  bool busy = false;
  int lastError = ECONNREFUSED;
  const auto roundStart = Clock::now();
  for (const addrinfo* address = p.addresses; address != nullptr; address = address->ai_next) {
    int error = 0;
    switch (connectTo(*address, Clock::now() + timeOutPeriod, error)) {
      case ConnectResult::connected:
        ::freeaddrinfo(p.addresses);
        p.addresses = nullptr;
        return PrinterAnswer::taken;
      case ConnectResult::busy:
        busy = true;
        break;
      case ConnectResult::failed:
        lastError = error;
        break;
    }
  }
  if (!busy) {
    ::freeaddrinfo(p.addresses);
    p.addresses = nullptr;
    return fail(PrinterStep::opening, lastError, "Cannot connect to printer ");
  }
  // A round of quick refusals waits a slice before the next, so that a busy
  // printer is not asked hundreds of times a second.
  waitOneSlice(roundStart + waitSlice);
  return PrinterAnswer::timedOut;
}

PrinterAnswer openCommand() {
  Printer& p = printer;
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    return fail(PrinterStep::opening, errno, "Cannot start printer command ");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The command leads a process group of its own, so that a break can end it
  // and whatever it starts (the shell, lp) at once, and so that a signal for
  // tarn's own group (Ctrl-C at the terminal) reaches it only through tarn.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::array<char, 8> shell = {"/bin/sh"};
  std::array<char, 3> dashC = {"-c"};
  std::array<char*, 4> argv = {shell.data(), dashC.data(), p.target.data(), nullptr};
  const int error = ::posix_spawn(&p.child, shell.data(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    p.child = -1;
    return fail(PrinterStep::opening, error, "Cannot start printer command ");
  }
  p.descriptor = ends[1];
  ::fcntl(p.descriptor, F_SETFL, ::fcntl(p.descriptor, F_GETFL) | O_NONBLOCK);
  return PrinterAnswer::taken;
}

// The standard output as the program got it, never reopened by name: a print
// service's filter cannot reopen its own standard output through /dev/stdout.
PrinterAnswer openStandardOutput() {
  Printer& p = printer;
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0) {
    return fail(PrinterStep::opening, errno, "Cannot open printer ");
  }
  p.descriptor = STDOUT_FILENO;
  // Its file status flags belong to everyone who shares it (a terminal, the
  // pipe of a print service): O_NONBLOCK is not set on it.
  p.inheritedBlocking = (flags & O_NONBLOCK) == 0;
  return PrinterAnswer::taken;
}

PrinterAnswer openPort(Clock::time_point deadline) {
  Printer& p = printer;
  if (!p.configured) {
    configure();
  }
  PrinterAnswer answer = PrinterAnswer::taken;
  switch (p.kind) {
    case PortKind::path:
      answer = openPath(deadline);
      break;
    case PortKind::socket:
      answer = openSocket();
      break;
    case PortKind::command:
      answer = openCommand();
      break;
    case PortKind::standardOutput:
      answer = openStandardOutput();
      break;
  }
  if (answer == PrinterAnswer::taken) {
    struct stat status {};
    p.regularFile = ::fstat(p.descriptor, &status) == 0 && S_ISREG(status.st_mode);
    // A file without a name (a filter's unnamed holding file) could not be
    // found again after a crash: flushing it to the disk would only cost.
    p.keptOnDisk = p.regularFile && status.st_nlink > 0;
  }
  p.opened = answer == PrinterAnswer::taken;
  p.limit = p.opened ? p.buffer.size() : 0;
  return answer;
}

std::string_view writeFailureAction() {
  switch (printer.kind) {
    case PortKind::socket:
      return "Connection lost to printer ";
    case PortKind::command:
      return "Printer command stopped reading: ";
    case PortKind::path:
    case PortKind::standardOutput:
      break;
  }
  return "Cannot write to printer ";
}

// A capture file goes to the disk while the job goes on: every few
// megabytes a flush is asked for, unless the one before is still under way,
// so that the flush at the end, which says the job is on the disk, carries
// only the last of them. A flush that failed ends the job with its error.
constexpr std::size_t flushStep = std::size_t{4} << 20;

int flushAlongside(std::size_t written) {
  Printer& p = printer;
  p.unflushedBytes += written;
  if (p.unflushedBytes >= flushStep && posix::flushInBackground(p.descriptor)) {
    p.unflushedBytes = 0;
  }
  return posix::diskFlushError();
}

// Writes what the buffer holds. Returns taken as soon as some bytes are out
// when only room is wanted, or when everything is out; timedOut when the
// printer takes nothing for noProgressLimit or the deadline passes.
PrinterAnswer pushOut(bool wantAll, milliseconds noProgressLimit, Clock::time_point deadline) {
  posix::showHeldLinesBeforeBlock();
  Printer& p = printer;
  bool progress = false;
  auto stallDeadline = Clock::now() + noProgressLimit;
  while (p.head < p.tail) {
    ssize_t written = 0;
    std::size_t count = p.tail - p.head;
    if (p.inheritedBlocking && !p.regularFile) {
      // A blocking write would wait past the time-out: write only when there
      // is room, and no more than one pipe buffer (a pipe with room takes
      // PIPE_BUF bytes without blocking).
      pollfd entry{p.descriptor, POLLOUT, 0};
      const int ready = ::poll(&entry, 1, 0);
      count = count < PIPE_BUF ? count : PIPE_BUF;
      if (ready == 0) {
        written = -1;
        errno = EAGAIN;
      } else if (ready < 0) {
        written = -1;
      }
    }
    if (written < 0) {
      // The descriptor is not ready, or the look at it was interrupted.
    } else if (p.kind == PortKind::socket) {
      written = ::send(p.descriptor, p.buffer.data() + p.head, count, MSG_NOSIGNAL);
    } else {
      written = ::write(p.descriptor, p.buffer.data() + p.head, count);
    }
    if (written > 0) {
      p.head += static_cast<std::size_t>(written);
      progress = true;
      if (p.keptOnDisk) {
        if (const int error = flushAlongside(static_cast<std::size_t>(written)); error != 0) {
          return fail(PrinterStep::writing, error, writeFailureAction());
        }
      }
      stallDeadline = Clock::now() + noProgressLimit;
      if (!wantAll) {
        break;
      }
      continue;
    }
    if (written < 0 && errno == EINTR) {
      waitOneSlice(Clock::now());
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return fail(PrinterStep::writing, errno, writeFailureAction());
    }
    if (progress && !wantAll) {
      break;
    }
    // The console line held back is shown before tarn waits for the printer.
    (void)posix::flushConsole();
    const auto until = stallDeadline < deadline ? stallDeadline : deadline;
    if (!waitReady(POLLOUT, until) && Clock::now() >= until) {
      return PrinterAnswer::timedOut;
    }
  }
  if (p.head == p.tail) {
    p.head = 0;
    p.tail = 0;
  } else if (p.tail == p.buffer.size()) {
    std::memmove(p.buffer.data(), p.buffer.data() + p.head, p.tail - p.head);
    p.tail -= p.head;
    p.head = 0;
  }
  return PrinterAnswer::taken;
}

PrinterAnswer connectionLost(int error) {
  closeDescriptor();
  return fail(PrinterStep::finishing, error, "Connection lost to printer ");
}

// The error that ended the connection, or 0 while it is still up. TCP_INFO is
// asked, not SO_ERROR, which would clear the error for the next recv.
int connectionError() {
  tcp_info information{};
  socklen_t length = sizeof information;
  if (::getsockopt(printer.descriptor, IPPROTO_TCP, TCP_INFO, &information, &length) != 0) {
    return errno;
  }
  if (information.tcpi_state != TCP_CLOSE) {
    return 0;
  }
  int error = 0;
  length = sizeof error;
  ::getsockopt(printer.descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
  return error != 0 ? error : ECONNRESET;
}

// Reads what the printer sends back (status text, its close, a reset) and
// drops it. Returns 0 while the connection is up, -1 once the printer has
// closed its side, or the error that ended the connection.
int readBack() {
  std::array<char, 512> discard{};
  for (;;) {
    const ssize_t got = ::recv(printer.descriptor, discard.data(), discard.size(), MSG_DONTWAIT);
    if (got > 0) {
      continue;
    }
    if (got == 0) {
      return -1;
    }
    if (errno == EINTR) {
      continue;
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : errno;
  }
}

// Waits until the printer has acknowledged every byte of the connection (the
// send queue is empty). Answers timedOut when it acknowledges nothing for a
// whole time-out period: a busy printer, waited for again by the caller.
PrinterAnswer waitForAcknowledgement() {
  Printer& p = printer;
  auto stallDeadline = Clock::now() + timeOutPeriod;
  auto pause = firstQueueLook;
  int lowest = INT_MAX;
  bool printerClosed = false;
  for (;;) {
    int queued = 0;
    if (::ioctl(p.descriptor, SIOCOUTQ, &queued) != 0) {
      return connectionLost(errno);
    }
    // A reset empties the queue too: an empty queue counts only while the
    // connection is still up.
    if (const int error = connectionError(); error != 0) {
      return connectionLost(error);
    }
    if (queued == 0) {
      return PrinterAnswer::taken;
    }
    const auto now = Clock::now();
    if (queued < lowest) {
      lowest = queued;
      stallDeadline = now + timeOutPeriod;
    } else if (now >= stallDeadline) {
      return PrinterAnswer::timedOut;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(stallDeadline - now) + milliseconds{1};
    // Once the printer has closed its side, only an error can wake the poll.
    posix::showHeldLines();
    pollfd entry{p.descriptor, static_cast<short>(printerClosed ? 0 : POLLIN), 0};
    (void)::poll(&entry, 1, static_cast<int>((left < pause ? left : pause).count()));
    pause = pause * 2 < waitSlice ? pause * 2 : waitSlice;
    if (posix::breakFlag != 0 && !posix::breakBeingHandled) {
      stopOnBreak();
    }
    if ((entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      if (const int answer = readBack(); answer > 0) {
        return connectionLost(answer);
      } else if (answer < 0) {
        printerClosed = true;
      }
    }
  }
}

// The end of a socket job: every byte acknowledged, then no more data, then
// a few seconds for the printer's own close.
PrinterAnswer finishSocket() {
  Printer& p = printer;
  if (!p.sendingShutDown) {
    if (const PrinterAnswer answer = waitForAcknowledgement(); answer != PrinterAnswer::taken) {
      return answer;
    }
    if (::shutdown(p.descriptor, SHUT_WR) != 0) {
      const int error = connectionError();
      return connectionLost(error != 0 ? error : errno);
    }
    p.sendingShutDown = true;
  }
  const auto deadline = Clock::now() + closeWait;
  while (waitReady(POLLIN, deadline)) {
    const int answer = readBack();
    if (answer > 0) {
      return connectionLost(answer);
    }
    if (answer < 0) {
      break;  // the printer closed: the orderly end
    }
  }
  // A printer that keeps the connection open has acknowledged the whole job.
  closeDescriptor();
  return PrinterAnswer::taken;
}

PrinterAnswer waitForCommand() {
  Printer& p = printer;
  closeDescriptor();
  int status = 0;
  while (::waitpid(p.child, &status, 0) < 0) {
    if (errno != EINTR) {
      return fail(PrinterStep::finishing, errno, "Cannot wait for printer command ");
    }
    if (posix::breakFlag != 0) {
      stopOnBreak();
    }
  }
  p.child = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return PrinterAnswer::taken;
  }
  p.reasonText.assign(WIFEXITED(status) ? "exited with status " : "was killed by signal ");
  p.reasonText.append(DecimalText(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status)).view());
  return fail(PrinterStep::finishing, EIO, "Printer command failed: ", p.reasonText.view());
}

// A device, FIFO, capture file or the standard output: a capture file is
// flushed to the disk first, and a failure there or at the close (a full disk,
// a network file system) means the job is not on it.
PrinterAnswer closeFileLike() {
  Printer& p = printer;
  const int descriptor = p.descriptor;
  p.descriptor = -1;
  const int flushError = posix::awaitDiskFlush();
  if (p.keptOnDisk && (flushError != 0 || ::fsync(descriptor) != 0)) {
    const int error = flushError != 0 ? flushError : errno;
    ::close(descriptor);
    return fail(PrinterStep::finishing, error, "Cannot write to printer ");
  }
  // Linux releases the descriptor even when close reports EINTR.
  if (::close(descriptor) != 0 && errno != EINTR) {
    return fail(PrinterStep::finishing, errno, "Cannot write to printer ");
  }
  return PrinterAnswer::taken;
}

// Opens the port or makes room in the buffer; kept out of line so that the
// common case of printerOutput stays a few instructions.
[[gnu::noinline]] PrinterAnswer outputSlowly(std::uint8_t byte) {
  Printer& p = printer;
  if (p.failed) {
    return PrinterAnswer::failed;
  }
  const auto deadline = Clock::now() + timeOutPeriod;
  if (!p.opened) {
    if (const PrinterAnswer answer = openPort(deadline); answer != PrinterAnswer::taken) {
      return answer;
    }
  }
  if (p.tail == p.buffer.size()) {
    if (const PrinterAnswer answer = pushOut(false, timeOutPeriod, deadline);
        answer != PrinterAnswer::taken) {
      return answer;
    }
  }
  p.buffer[p.tail++] = byte;
  return PrinterAnswer::taken;
}

}  // namespace

PrinterAnswer printerOutput(std::uint8_t byte) {
  Printer& p = printer;
  if (p.tail < p.limit) [[likely]] {
    p.buffer[p.tail++] = byte;
    return PrinterAnswer::taken;
  }
  return outputSlowly(byte);
}

PrinterRoom printerRoom() {
  Printer& p = printer;
  return {p.buffer.data() + p.tail, p.limit - p.tail};
}

void printerTake(std::size_t count) { printer.tail += count; }

PrinterAnswer printerFinish() {
  Printer& p = printer;
  if (p.failed) {
    return PrinterAnswer::failed;
  }
  if (!p.opened || p.finished) {
    return PrinterAnswer::taken;
  }
  if (const PrinterAnswer answer = pushOut(true, timeOutPeriod, Clock::now() + timeOutPeriod);
      answer != PrinterAnswer::taken) {
    return answer;
  }
  PrinterAnswer answer = PrinterAnswer::taken;
  switch (p.kind) {
    case PortKind::socket:
      answer = finishSocket();
      break;
    case PortKind::command:
      answer = waitForCommand();
      break;
    case PortKind::path:
    case PortKind::standardOutput:
      answer = closeFileLike();
      break;
  }
  p.finished = answer == PrinterAnswer::taken;
  return answer;
}

PrinterFault printerFault() { return printer.fault; }

bool printerIsFile(std::string_view name) {
  Printer& p = printer;
  if (!p.configured) {
    configure();
  }
  struct stat printerStatus {};
  if (p.kind == PortKind::path) {
    if (::stat(p.target.data(), &printerStatus) != 0) {
      return false;  // not there yet: it will be created, and no input is it
    }
  } else if (p.kind == PortKind::standardOutput) {
    if (::fstat(STDOUT_FILENO, &printerStatus) != 0) {
      return false;
    }
  } else {
    return false;
  }
  std::array<char, PATH_MAX + 1> path{};
  struct stat inputStatus {};
  if (!S_ISREG(printerStatus.st_mode) ||
      !posix::terminatedCopy(name.data(), name.size(), path.data(), path.size()) ||
      ::stat(path.data(), &inputStatus) != 0) {
    return false;
  }
  return inputStatus.st_dev == printerStatus.st_dev && inputStatus.st_ino == printerStatus.st_ino;
}

bool posix::printerIsStandardOutput() {
  if (!printer.configured) {
    configure();
  }
  return printer.kind == PortKind::standardOutput;
}

namespace {

// After a break a printer command must not take the cut stream for a whole
// job (lp would queue it): its process group gets SIGTERM while the pipe is
// still open, so the signal is pending before the command can read the end
// of its input. The command then has one time-out period to end; one that
// ignores the signal is left to itself.
void endCommandOnBreak() {
  Printer& p = printer;
  if (p.child <= 0) {
    return;
  }
  ::kill(-p.child, SIGTERM);
  closeDescriptor();
  const auto deadline = Clock::now() + timeOutPeriod;
  int status = 0;
  while (::waitpid(p.child, &status, WNOHANG) == 0 && Clock::now() < deadline) {
    ::poll(nullptr, 0, 10);
  }
  p.child = -1;
}

}  // namespace

void posix::abandonPrinter() {
  Printer& p = printer;
  if (p.opened && !p.failed && !p.finished) {
    (void)pushOut(true, breakGiveUp, Clock::now() + timeOutPeriod);
  }
  if (p.kind == PortKind::command) {
    endCommandOnBreak();
  }
  closeDescriptor();
}

}  // namespace tarn::platform
