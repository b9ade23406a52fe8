// SPDX-License-Identifier: GPL-3.0-or-later
// The real tarn's console as the writes it makes: each line whole in one
// write, the lines of a big job several to a write, and in their place among
// the printer's bytes where both go to one file.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <regex>

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

class ConsoleWritesTest : public TarnFixture {
 protected:
  // A job of 2000 one-line pages (with -b1): more progress lines than the
  // console holds at a time, and printer blocks between them.
  static std::string bigJob() {
    std::string text;
    for (int line = 0; line < 2000; ++line) text += "\x8C\xA8\xE0 line " + std::to_string(line) + "\r\n";
    return text;
  }

  // Starts tarn in the test's directory with these settings (and PATH), its
  // standard error on the descriptor (and its standard output, when given).
  pid_t startTarn(const std::vector<std::string>& arguments, std::vector<std::string> environment,
                  int standardError, int standardOutput = -1) {
    environment.insert(environment.begin(), "PATH=/usr/bin:/bin");
    std::vector<char*> environmentPointers;
    for (std::string& setting : environment) environmentPointers.push_back(setting.data());
    environmentPointers.push_back(nullptr);
    std::vector<std::string> argumentCopies = {program};
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers;
    for (std::string& argument : argumentCopies) argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(standardError, STDERR_FILENO);
      if (standardOutput >= 0) ::dup2(standardOutput, STDOUT_FILENO);
      if (::chdir(directory.path().c_str()) != 0) ::_exit(126);
      ::execve(program.c_str(), argumentPointers.data(), environmentPointers.data());
      ::_exit(127);
    }
    return child;
  }

  static void expectEndedWell(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // The writes of a run's console, one string each: standard error is a
  // socket that keeps the bounds of every write.
  std::vector<std::string> consoleWrites(const std::vector<std::string>& arguments) {
    std::array<int, 2> sockets{};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets.data()), 0);
    const pid_t child = startTarn(arguments, {"TARN_PRINTER=" + capture}, sockets[1]);
    ::close(sockets[1]);
    std::vector<std::string> writes;
    std::array<char, 65536> message{};
    for (;;) {
      const ssize_t length = ::recv(sockets[0], message.data(), message.size(), 0);
      if (length <= 0) break;
      writes.emplace_back(message.data(), static_cast<std::size_t>(length));
    }
    ::close(sockets[0]);
    expectEndedWell(child);
    return writes;
  }

  // Everything a run shows on its console when standard error is a
  // terminal (a pseudo-terminal in raw mode, so that its bytes come back as
  // they were written).
  std::string terminalConsole(const std::vector<std::string>& arguments, const std::string& noColour) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(terminal, 0);
    termios mode{};
    EXPECT_EQ(::tcgetattr(terminal, &mode), 0);
    ::cfmakeraw(&mode);
    EXPECT_EQ(::tcsetattr(terminal, TCSANOW, &mode), 0);
    const pid_t child = startTarn(arguments, {"TARN_PRINTER=" + capture, "NO_COLOR=" + noColour}, terminal);
    ::close(terminal);
    std::string shown;
    std::array<char, 65536> piece{};
    for (;;) {
      const ssize_t length = ::read(master, piece.data(), piece.size());
      if (length < 0 && errno == EINTR) continue;
      if (length <= 0) break;  // EIO once the terminal's last user has closed it
      shown.append(piece.data(), static_cast<std::size_t>(length));
    }
    ::close(master);
    expectEndedWell(child);
    return shown;
  }
};

TEST_F(ConsoleWritesTest, ATerminalShowsEveryLineOfABigJob) {
  input("a.txt", bigJob());
  const std::vector<std::string> arguments = {"a.txt", "-b1"};
  const ProgramRun redirected = tarn(arguments);
  ASSERT_EQ(redirected.status, 0) << redirected.standardError;
  ASSERT_NE(redirected.standardError.find(" Printing page # 2000\n"), std::string::npos);
  EXPECT_EQ(terminalConsole(arguments, "1"), redirected.standardError);
  // In colour, the same text between the colour changes.
  const std::string coloured = terminalConsole(arguments, "");
  EXPECT_NE(coloured.find("\x1b["), std::string::npos);
  EXPECT_EQ(std::regex_replace(coloured, std::regex("\x1b\\[[0-9;]*m"), ""), redirected.standardError);
}

// A big job's lines: on a socket (a program that reads them) whole lines
// in each write, and the same text.
TEST_F(ConsoleWritesTest, AProgramGetsEveryLineOfABigJobInWholeLines) {
  input("a.txt", bigJob());
  const std::vector<std::string> arguments = {"a.txt", "-b1"};
  const ProgramRun redirected = tarn(arguments);
  ASSERT_EQ(redirected.status, 0) << redirected.standardError;
  const std::vector<std::string> writes = consoleWrites(arguments);
  std::string console;
  for (const std::string& piece : writes) {
    console += piece;
    EXPECT_TRUE(piece.ends_with('\n')) << piece;
  }
  EXPECT_EQ(console, redirected.standardError);
}

// The printer as the standard output and the console in the same file: each
// page's console line comes before the page's bytes, as it did when each
// line went out at its end.
TEST_F(ConsoleWritesTest, ConsoleLinesKeepTheirPlaceAmongThePrintersBytes) {
  input("a.txt", bigJob());
  const std::string shared = directory.file("shared.out");
  const int file = ::open(shared.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  const pid_t child = startTarn({"a.txt", "-b1"}, {"TARN_PRINTER=-"}, file, file);
  ::close(file);
  expectEndedWell(child);
  const std::string both = readWholeFile(shared);
  std::size_t previous = 0;
  for (int page = 1; page <= 2000; ++page) {
    const std::size_t line = both.find(" Printing page # " + std::to_string(page) + "\n");
    const std::size_t bytes = both.find(" line " + std::to_string(page - 1) + "\f");
    ASSERT_NE(line, std::string::npos) << page;
    ASSERT_NE(bytes, std::string::npos) << page;
    EXPECT_LT(line, bytes) << page;
    EXPECT_GT(line, previous) << page;
    previous = line;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(both.ends_with(" The end.\n \n"));
}

TEST_F(ConsoleWritesTest, EachConsoleLineGoesOutWholeInOneWrite) {
  std::string text;
  for (int line = 0; line < 40; ++line) text += "\x8C\xA8\xE0 line " + std::to_string(line) + "\r\n";
  input("a.txt", text);
  const std::vector<std::string> arguments = {"a.txt", "-b5", "-m2", "-p1", "-p2", "-l40", "-n1"};
  const ProgramRun plain = tarn(arguments);
  ASSERT_EQ(plain.status, 0) << plain.standardError;

  const std::vector<std::string> writes = consoleWrites(arguments);
  std::string console;
  for (const std::string& piece : writes) {
    console += piece;
    EXPECT_TRUE(piece.ends_with('\n')) << piece;
  }
  EXPECT_EQ(console, plain.standardError);
  EXPECT_NE(console.find(" Printing page # 1 2\n"), std::string::npos) << console;
}

}  // namespace
}  // namespace tarn::testing
