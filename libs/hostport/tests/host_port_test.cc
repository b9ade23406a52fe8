// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostport/host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::hostport {
namespace {

TEST(PortNumber, DecimalDigitsFromOneTo65535) {
  struct Row {
    const char* text;
    int port;
  };
  const Row rows[] = {
      {"9100", 9100}, {"1", 1},     {"65535", 65535}, {"00080", 80}, {"0", 0},
      {"65536", 0},   {"99999", 0}, {"", 0},          {"+9100", 0},  {"-1", 0},
      {"91x0", 0},    {"ipp", 0},   {" 9100", 0},     {"9100 ", 0},  {"12345678901234567890", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(portNumber(row.text), row.port);
  }
  static_assert(portNumber("631") == 631);
}

TEST(SplitHostAndPort, HostsPortsAndBrackets) {
  struct Row {
    const char* text;
    bool wellFormed;
    const char* host;
    const char* port;
    bool portGiven;
  };
  const Row rows[] = {
      {"laser.example.net", true, "laser.example.net", "", false},
      {"laser.example.net:9101", true, "laser.example.net", "9101", true},
      {"127.0.0.1:", true, "127.0.0.1", "", true},
      {"[::1]", true, "::1", "", false},
      {"[::1]:9100", true, "::1", "9100", true},
      {"[fe80::1%25eth0]", true, "fe80::1%25eth0", "", false},
      {"[::1]:", true, "::1", "", true},
      {":9100", true, "", "9100", true},
      {"[::1]9100", false, "", "", false},
      {"[::1", false, "", "", false},
      {"fe80::1", false, "", "", false},
      {"host:91:00", false, "", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const HostAndPort parts = splitHostAndPort(row.text);
    EXPECT_EQ(parts.wellFormed, row.wellFormed);
    if (!row.wellFormed) continue;
    EXPECT_EQ(parts.host, row.host);
    EXPECT_EQ(parts.port, row.port);
    EXPECT_EQ(parts.portGiven, row.portGiven);
  }
}

}  // namespace
}  // namespace tarn::hostport
