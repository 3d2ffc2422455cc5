// The error handler: every number ends as retry, continue or the fatal path, with its text in the
// status field; Guarded() caps the retries of a glitch that does not clear.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "files/file_state.h"
#include "harness/harness.h"
#include "serial/serial_state.h"

namespace kelm {
namespace {

using testing::Station;

TEST(OnError, EachNumberEndsAsTheHandlerSays) {
  struct Case {
    int number;
    ErrorAction action;
    const char* status;  // text at row 1 column 61
  };
  const Case cases[] = {
      {57, ErrorAction::Retry, "I/O-glitch-"},
      {69, ErrorAction::Continue, "Comm-buffer-overflow"},
      {24, ErrorAction::Continue, "*DEVICE FAULT* "},
      {25, ErrorAction::Continue, "*DEVICE FAULT* "},
      {27, ErrorAction::Continue, "*DEVICE FAULT* "},
      {53, ErrorAction::Continue, "BACKUP.BKNotFnd"},
      {52, ErrorAction::Continue, "BACKUP.BK-Bad #"},
      {64, ErrorAction::Continue, "BACKUP.BKBadNme"},
      {62, ErrorAction::Continue, ""},
      {76, ErrorAction::Continue, "ERROR! Check your KE"},
  };
  for (const auto& c : cases) {
    // A new Station for each case lets ErrorCount read 1 after a single error and keeps one case's
    // status text out of the next.
    Station st;
    G.diag.FileName = "BACKUP.BK";
    EXPECT_EQ(OnError(c.number), c.action) << c.number;
    // Only as many columns are read as the expected text has, so number 62, with an empty text,
    // checks nothing on the screen. The text for 76 is 20 characters long and ends at column 80.
    EXPECT_EQ(st.Read(1, 61, int(std::string(c.status).size())), c.status) << c.number;
    EXPECT_EQ(G.diag.LastErrorCode, c.number);
    EXPECT_EQ(G.diag.ErrorCount, 1);
  }
}

TEST(OnError, OverflowWithGpsIsOnlyCounted) {
  Station st;
  G.set.GpsOn = true;
  EXPECT_EQ(OnError(69), ErrorAction::Continue);
  // The same number 69 writes "Comm-buffer-overflow" when GPS is off; here all 20 columns stay
  // blank.
  EXPECT_EQ(st.Read(1, 61, 20), std::string(20, ' '));
  EXPECT_EQ(G.diag.ErrorCount, 1);
}

TEST(OnError, FatalPathResumesOnEnterAndQuitsOnQ) {
  {
    Station st;
    G.diag.LastOperation = "In DoRcvPkt";
    G.ser.RxLine = "N0CALL>KELM:bad";
    // The answer is queued first, because OnError takes it within the call and leaves by an
    // exception instead of returning.
    st.Type("\r");
    EXPECT_THROW(OnError(5), RestartLoop);
    // The fatal path clears the code before it throws, whereas a continued error leaves its number
    // there.
    EXPECT_EQ(G.diag.LastErrorCode, 0);
    EXPECT_EQ(st.Read(13, 1, 18), "A$:N0CALL>KELM:bad");
    EXPECT_EQ(st.Read(15, 1, 14), "ES$In DoRcvPkt");
    EXPECT_EQ(st.Read(16, 1, 8), "ERROR 5 ");
  }
  {
    Station st;
    st.Type("q\r");
    EXPECT_THROW(OnError(2), QuitProgram);
    EXPECT_NE(st.Dump().find("SYNTAX-error"), std::string::npos);
  }
  {
    Station st;
    st.Type("\r");
    EXPECT_THROW(OnError(7), RestartLoop);
    EXPECT_EQ(st.Read(13, 1, 14), "OUT OF MEMORY!");
  }
}

TEST(Guarded, RetriesAGlitchThenGivesUpAsADeviceFault) {
  Station st;
  int calls = 0;
  // Calls 1 and 2 give 57 and call 3 gives 0, hence three calls but two counted errors.
  EXPECT_TRUE(Guarded([&] { return ++calls < 3 ? 57 : 0; }));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(G.diag.ErrorCount, 2);

  calls = 0;
  EXPECT_FALSE(Guarded([&] { return ++calls, 57; }));
  // The first call is not a retry, hence the + 1. The last code is then 25, a device fault, and no
  // longer 57.
  EXPECT_EQ(calls, MaxRetries + 1);
  EXPECT_EQ(G.diag.LastErrorCode, 25);

  calls = 0;
  // OnError answers 53 with Continue, so there is no second call.
  EXPECT_FALSE(Guarded([&] { return ++calls, 53; }));
  EXPECT_EQ(calls, 1);
}

TEST(Guarded, TheMainLoopSurvivesAFatalErrorAndRunsOn) {
  Station st;
  st.Start();
  st.Type("\r");
  bool thrown = false;
  try {
    OnError(11);
  } catch (const RestartLoop&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  st.RunFor(20);
  EXPECT_FALSE(G.files.QuitRequested);
}

}  // namespace
}  // namespace kelm
