// SPDX-License-Identifier: GPL-3.0-or-later
// The real tarn's console as the writes it makes: each line in one write.

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

class ConsoleWritesTest : public TarnFixture {
 protected:
  // The writes of a run's console, one string each: standard error is a
  // socket that keeps the bounds of every write.
  std::vector<std::string> consoleWrites(const std::vector<std::string>& arguments) {
    std::array<int, 2> sockets{};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets.data()), 0);
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TARN_PRINTER=" + capture};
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
      ::dup2(sockets[1], STDERR_FILENO);
      if (::chdir(directory.path().c_str()) != 0) ::_exit(126);
      ::execve(program.c_str(), argumentPointers.data(), environmentPointers.data());
      ::_exit(127);
    }
    ::close(sockets[1]);
    std::vector<std::string> writes;
    std::array<char, 65536> message{};
    for (;;) {
      const ssize_t length = ::recv(sockets[0], message.data(), message.size(), 0);
      if (length <= 0) break;
      writes.emplace_back(message.data(), static_cast<std::size_t>(length));
    }
    ::close(sockets[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return writes;
  }
};

TEST_F(ConsoleWritesTest, EachConsoleLineGoesOutInOneWrite) {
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
    EXPECT_EQ(piece.find('\n'), piece.size() - 1) << piece;  // and no more than one line
  }
  EXPECT_EQ(console, plain.standardError);
  EXPECT_NE(console.find(" Printing page # 1 2\n"), std::string::npos) << console;
}

}  // namespace
}  // namespace tarn::testing
