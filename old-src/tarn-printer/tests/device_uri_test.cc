// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::printer {
namespace {

// Feeds device URIs to socketHostAndPort and checks whether each is taken and which host and port
// come out. An absent port gives 9100, IPv6 brackets are dropped while %25 stays undecoded, and
// ports 0 and 65536 are refused.
TEST(DeviceUri, TheRawPortOfANetworkPrinter) {
  struct Row {
    const char* uri;
    bool taken;
    const char* host;
    const char* port;
  };
  const Row rows[] = {
      {"socket://laser.example.net:9100", true, "laser.example.net", "9100"},
      {"socket://laser.example.net", true, "laser.example.net", "9100"},
      {"socket://127.0.0.1:39001/?snmp=false", true, "127.0.0.1", "39001"},
      {"socket://[::1]:9101", true, "::1", "9101"},
      {"socket://[fe80::1%25eth0]", true, "fe80::1%25eth0", "9100"},
      {"socket://laser:0", false, "", ""},
      {"socket://laser:65536", false, "", ""},
      {"socket://laser:91x0", false, "", ""},
      {"socket://:9100", false, "", ""},
      {"socket://[::1", false, "", ""},
      {"usb://HP/LaserJet%204?serial=1", false, "", ""},
      {"ipp://laser/ipp/print", false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    std::string host;
    std::string port;
    // A wrong verdict ends the test here, so later rows are not tried.
    ASSERT_EQ(socketHostAndPort(row.uri, host, port), row.taken);
    // A refused row pins only the verdict, not what host and port then hold.
    if (row.taken) {
      EXPECT_EQ(host, row.host);
      EXPECT_EQ(port, row.port);
    }
  }
}

}  // namespace
}  // namespace tarn::printer
