// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace tarn::printer {
namespace {

using Clock = std::chrono::steady_clock;

// A listening socket on a free loopback port, closed at the end.
struct Listener {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  Listener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket, 4) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() { ::close(socket); }
};

TEST(PrinterSocket, ConnectsToTheRawPortAndKnowsBothEnds) {
  Listener printer;
  ASSERT_GT(printer.port, 0);
  const int connection =
      connectToPrinter("127.0.0.1", std::to_string(printer.port), std::chrono::milliseconds(2000),
                       Clock::now() + std::chrono::seconds(2));
  ASSERT_GE(connection, 0);
  EXPECT_EQ(socketPort(connection, SocketEnd::peer), printer.port);
  EXPECT_GT(socketPort(connection, SocketEnd::local), 0);
  EXPECT_NE(socketPort(connection, SocketEnd::local), printer.port);
  EXPECT_EQ(socketPort(printer.socket, SocketEnd::local), printer.port);
  EXPECT_EQ(socketPort(printer.socket, SocketEnd::peer), -1);  // a listener has no other end
  ::close(connection);
}

TEST(PrinterSocket, NoPrinterThereGivesNoConnection) {
  int freePort = 0;
  {
    Listener gone;
    freePort = gone.port;
  }
  ASSERT_GT(freePort, 0);
  const auto until = Clock::now() + std::chrono::seconds(2);
  EXPECT_EQ(connectToPrinter("127.0.0.1", std::to_string(freePort), std::chrono::milliseconds(2000), until),
            -1);
  EXPECT_EQ(socketPort(-1, SocketEnd::peer), -1);
}

}  // namespace
}  // namespace tarn::printer
