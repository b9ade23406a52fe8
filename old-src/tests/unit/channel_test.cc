// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/channel.h"

#include "common/job_settings.h"
#include "common/print_buffer.h"
#include "common/print_state.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// Checks which bytes the send functions pass to the fake printer and when they mark the sheet as
// dirty. Non-empty strings mark it, while blocks and single bytes do not. Line feeds are replaced
// only by sendText, and only once the shared job settings have line motion on.
class ChannelTest : public JobTest {
 protected:
  static void lineSpacingOn() {
    jobSettings.lineMotion.assign("\x1b*p+75Y");
    jobSettings.lineMotionOn = true;
  }
};

TEST_F(ChannelTest, EmptyStringsSendNothingAndLeaveTheSheetClean) {
  sendRaw("");
  sendText("");
  EXPECT_EQ(world().printer, "");
  EXPECT_FALSE(printState.pageDirty);
  sendRaw("x");
  EXPECT_TRUE(printState.pageDirty);
  // Cleared by hand, so that the next check shows sendText setting the flag itself.
  printState.pageDirty = false;
  sendText("y");
  EXPECT_TRUE(printState.pageDirty);
}

TEST_F(ChannelTest, SendTextReplacesLineFeedsOnlyWhenSpacingIsOn) {
  sendText("\r\n\r\n");
  EXPECT_EQ(world().printer, "\r\n\r\n");
  world().printer.clear();
  lineSpacingOn();
  sendText("\r\n\r\n\f\x0e\x0f");
  EXPECT_EQ(world().printer, "\r\x1b*p+75Y\r\x1b*p+75Y\f\x0e\x0f");
  world().printer.clear();
  sendRaw("\r\n");
  EXPECT_EQ(world().printer, "\r\n");
}

TEST_F(ChannelTest, ByteAndBlockSendsLeaveTheSheetClean) {
  printBuffer.fill('b');
  sendBlock(0);
  EXPECT_EQ(world().printer, "");
  sendBlock(4096);
  sendByte('\n');
  EXPECT_EQ(world().printer, std::string(4096, 'b') + "\n");
  EXPECT_FALSE(printState.pageDirty);
}

TEST_F(ChannelTest, ATimedOutByteIsOfferedAgainAndTakenOnce) {
  world().timeOutsBeforeByte[1] = 3;
  sendRaw("abc");
  EXPECT_EQ(world().printer, "abc");
  // One offer for a, four for b (three time out, the fourth is taken) and one for c make six.
  EXPECT_EQ(world().printerOffers, 6u);
}

}  // namespace
}  // namespace tarn::testing
