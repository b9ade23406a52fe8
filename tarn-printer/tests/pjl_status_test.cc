// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_status.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn::printer {
namespace {

TEST(PjlStatus, ReadsTheAnswerToTheQuery) {
  StatusReader reader;
  const auto blocks = takeStatusBytes(
      reader, "@PJL INFO STATUS\r\nCODE=41001\r\nDISPLAY=\"LOAD LETTER\"\r\nONLINE=FALSE\r\n\f");
  ASSERT_EQ(blocks.size(), 1U);
  EXPECT_EQ(blocks[0].code, 41001);
  EXPECT_EQ(blocks[0].display, "LOAD LETTER");
  EXPECT_FALSE(blocks[0].online);
}

TEST(PjlStatus, ReadsUnsolicitedStatusInPiecesAndPassesOverOtherAnswers) {
  const std::string_view stream =
      "@PJL INFO ID\r\n\"LASERJET 4\"\r\n\f"
      "@PJL USTATUS DEVICE\r\nCODE = 40021\r\nDISPLAY = \"CLOSE DOOR\"\r\nONLINE = TRUE\r\n\f"
      "@pjl  ustatus  device\nCODE=10001\nDISPLAY=\"00 READY\"\nONLINE=TRUE\n\f";
  for (std::size_t piece : {1U, 3U, 7U, 1000U}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    StatusReader reader;
    std::vector<PrinterStatus> blocks;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      for (const PrinterStatus& block : takeStatusBytes(reader, stream.substr(at, piece))) {
        blocks.push_back(block);
      }
    }
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].code, 40021);
    EXPECT_EQ(blocks[0].display, "CLOSE DOOR");
    EXPECT_EQ(blocks[1].code, 10001);
    EXPECT_EQ(blocks[1].display, "00 READY");
    EXPECT_TRUE(blocks[1].online);
  }
}

// A header is the words alone: a line that goes on after them (another
// answer that begins alike) opens no block, and its variables are not read.
TEST(PjlStatus, AHeaderWithMoreWordsOpensNoBlock) {
  for (std::string_view header :
       {"@PJL INFO STATUSES", "@PJL INFO STATUS ALL", "@PJL USTATUS DEVICE TIMED", "@PJL USTATUS DEVICEX"}) {
    SCOPED_TRACE(std::string(header));
    StatusReader reader;
    const auto blocks = takeStatusBytes(reader, std::string(header) + "\r\nCODE=41001\r\nONLINE=FALSE\r\n\f");
    EXPECT_TRUE(blocks.empty());
  }
}

TEST(PjlStatus, TheDisplayTextKeepsPrintableAsciiOnly) {
  StatusReader reader;
  const auto blocks = takeStatusBytes(reader, "@PJL INFO STATUS\r\nDISPLAY=\"\x1b[2J\x07OK\"\r\n\f");
  ASSERT_EQ(blocks.size(), 1U);
  EXPECT_EQ(blocks[0].display, "?[2J?OK");
}

TEST(PjlStatus, ReasonsComeFromTheCode) {
  struct Row {
    int code;
    bool online;
    unsigned reasons;
  };
  const Row rows[] = {
      {10001, true, 0},
      {10006, true, reasonTonerLow},
      {40021, true, reasonDoorOpen},
      {41001, false, reasonMediaEmpty | reasonMediaNeeded | reasonOffline},
      {41213, true, reasonMediaEmpty | reasonMediaNeeded},
      {42000, false, reasonMediaJam | reasonOffline},
      {44105, true, reasonMediaJam},
      {11001, true, 0},  // another tray serves: nothing to do
      {35078, true, 0},
      {10001, false, reasonOffline},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    PrinterStatus status;
    status.code = row.code;
    status.online = row.online;
    EXPECT_EQ(reasonsOf(status), row.reasons);
  }
}

}  // namespace
}  // namespace tarn::printer
