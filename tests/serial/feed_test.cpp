// The network feed on the headless station: login, the login result, the reconnect delays, the
// silence and close faults, hostile lines, the receive path's marks for network lines, and what
// may be sent (and by which way) after a verified or a receive-only login.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_by_name.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "files/file_state.h"
#include "harness/harness.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "serial/feed.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "station/receive_step.h"
#include "text/text.h"

namespace kelm::testing {
namespace {

// Both server texts begin with "#" and end in CR LF, and the feed counts such lines apart from
// packets. Being a plain char pointer, this one can be joined with + only to a std::string, as
// Verified and Unverified are.
constexpr const char* Banner = "# feedsim 1.0\r\n";
const std::string Verified = "# logresp NOCALL verified, server TEST\r\n";
const std::string Unverified = "# logresp NOCALL unverified, server TEST\r\n";

// A station with a feed whose connections are fakes: `serve` scripts each new connection (its
// number from 1) at the time it is made; nullptr from it refuses the connection.
class FeedTest : public ::testing::Test {
 protected:
  using Serve = std::function<bool(platform::FakeChannel&, int attempt, double now)>;

  // Starts the station, then installs the fake connector and names the server last. Nothing is
  // connected in here: the attempts come while the test lets time run, so a test can still attach
  // a TNC or change settings after this returns. StreetOutputOn is switched off, and a test that
  // wants the street files must switch it on again afterwards.
  void StartWith(Serve serve, const std::string& passcode = "12345", bool sendOn = true) {
    st_->Start();
    G.set.StreetOutputOn = false;
    G.set.FeedPasscode = passcode;
    G.set.FeedSendOn = sendOn;
    // Holds its own copy of `serve`, because it is called long after StartWith has returned. The
    // attempt is noted before `serve` is asked, so refused ones count too and the first attempt
    // has number 1. A false from `serve` becomes the null channel that means a refusal.
    G.ser.Feed.Connector = [this, serve](const std::string&, const std::string&) -> std::unique_ptr<platform::Channel> {
      attemptTimes_.push_back(st_->Epoch());
      auto ch = std::make_unique<platform::FakeChannel>();
      if (!serve(*ch, int(attemptTimes_.size()), st_->Epoch())) return nullptr;
      channels_.push_back(ch.get());
      return ch;
    };
    G.set.FeedServer = "feed.example:14580";
  }
  // The newest accepted connection; at least one must have been accepted. The feed owns the
  // channel and the fixture keeps a bare pointer, so this is to be used only while the feed still
  // holds that connection.
  platform::FakeChannel& Last() { return *channels_.back(); }
  // Calls are looked up blank-padded to nine characters, and a result above 0 is an entry in the
  // table.
  bool Known(const std::string& call) { return FindStation(text::Pad(call, 9)) > 0; }
  char HeaderMark(const std::string& call) {
    const int i = FindStation(text::Pad(call, 9));
    // The '?' stands for a call that is not in the table, so a missing station fails the
    // comparison instead of reading some other entry's mark.
    return i > 0 ? G.dec.StationHeader[size_t(i)].At(1) : '?';
  }
  // What the connection got after its login line.
  static std::string AfterLogin(const platform::FakeChannel& ch) {
    // The login is whatever stands before the first CR LF: "user ...\r\nabc\r\n" gives "abc\r\n".
    // Nothing written and a login line alone both give an empty string.
    const std::string all = ch.Written();
    const size_t end = all.find("\r\n");
    return end == std::string::npos ? "" : all.substr(end + 2);
  }

  // A fresh station for the next case of a table.
  void Fresh() {
    // The old station goes before its successor is built. The lists must be emptied with it: the
    // pointers belong to connections of the old station, and the attempt number handed to `serve`
    // is the length of attemptTimes_, which has to start from 1 again.
    st_.reset();
    st_.emplace();
    attemptTimes_.clear();
    channels_.clear();
  }

  // Optional so that Fresh can replace it in the middle of a test; in_place builds the first one
  // together with the fixture.
  std::optional<Station> st_{std::in_place};
  // One time for each attempt, refused or not, while channels_ grows only with accepted ones. The
  // two can therefore differ in length and must not be indexed alike.
  std::vector<double> attemptTimes_;
  std::vector<platform::FakeChannel*> channels_;
};

TEST_F(FeedTest, LogsInNoticesTheResultAndDecodesLinesAsHeardOnTheNetwork) {
  StartWith([](platform::FakeChannel& ch, int, double now) {
    // Script times are absolute, so each is given as an offset from the moment the connection is
    // made.
    ch.Script(now + 0.2, Banner + Verified);
    ch.Script(now + 1, "W0NET-9>KELM,TCPIP*,qAC,T2:!3945.10N/10459.20W>mobile\r\n");
    // No "*" in the path: on the radio this would be heard direct; from the network it never is.
    ch.Script(now + 1.5, "K0FEED>KELM,qAR,GATE:=3950.00N/10510.00W-fixed\r\n");
    ch.Script(now + 2, "# keep-alive\r\n");
    return true;
  });
  st_->RunFor(5);
  ASSERT_EQ(channels_.size(), 1u);
  // The first 26 characters end inside the word "vers", which keeps the program's version out of
  // the comparison.
  EXPECT_EQ(text::Left(Last().Written(), 26), "user NOCALL pass 12345 ver");
  EXPECT_EQ(G.ser.Feed.Phase, FeedPhase::Verified);
  EXPECT_TRUE(Known("W0NET-9"));
  EXPECT_TRUE(Known("K0FEED"));
  EXPECT_EQ(HeaderMark("K0FEED"), NetworkOnlyMark);
  EXPECT_EQ(G.ser.Feed.LinesReceived, 2);
  // The banner, the login answer and the keep-alive make the three; the two position packets are
  // counted in LinesReceived instead.
  EXPECT_EQ(G.ser.Feed.CommentLines, 3);
  EXPECT_EQ(G.dec.RxLineCount, 0) << "network lines are no load on the radio channel";
  EXPECT_EQ(text::Right(st_->Row(24), 10), "|NET verif") << "the feed's state ends the status line";
}

TEST_F(FeedTest, TheNetworkOnlyMarkLastsUntilTheRadioHearsTheStation) {
  // The bare pointer is kept for Inject and Written; ownership passes to the station in
  // UseTncChannel below.
  auto* tnc = new platform::FakeChannel;
  StartWith([](platform::FakeChannel& ch, int, double now) {
    ch.Script(now + 0.1, Banner + Verified);
    // Both stations start out alike, known from the network. Then K0AIR comes by radio and K0NET
    // by the network a second time, so the marks can part only because of the way each was heard.
    ch.Script(now + 1, "K0NET>KELM,qAR,GATE:=3950.00N/10510.00W-one\r\nK0AIR>KELM,qAR,GATE:=3951.00N/10510.00W-two\r\n");
    ch.Script(now + 20, "K0NET>KELM,qAR,GATE:=3950.00N/10510.00W-one again\r\n");
    return true;
  });
  UseTncChannel(std::unique_ptr<platform::Channel>(tnc));
  G.set.TncPortOn = true;
  st_->RunFor(3);
  EXPECT_EQ(HeaderMark("K0NET"), NetworkOnlyMark);
  EXPECT_EQ(HeaderMark("K0AIR"), NetworkOnlyMark);
  tnc->Inject("K0AIR>KELM:=3951.00N/10510.00W-two on the air\r");
  // With the 3 seconds already run this reaches second 28, past the second network line for K0NET
  // at second 20.
  st_->RunFor(25);
  EXPECT_EQ(HeaderMark("K0AIR"), '*') << "heard direct on the radio";
  EXPECT_EQ(HeaderMark("K0NET"), NetworkOnlyMark) << "heard again on the network only";
  // The length is given because the key code begins with a NUL, at which a plain literal would
  // end. The "." is 0x2E, or 46, the scan code of the C key.
  st_->Key(std::string("\0.", 2));  // Alt-C clears the heard-direct marks, not how a station was heard
  st_->RunFor(1);
  EXPECT_EQ(HeaderMark("K0NET"), NetworkOnlyMark);
}

TEST(FeedDuplicates, ARadioCopyIsNeverTheDuplicateOfTheNetworkCopy) {
  struct Case {
    HeardFrom first, second;
    bool duplicate;
  } cases[] = {
      {HeardFrom::Radio, HeardFrom::Network, true},  // the gateway's copy of what the radio heard
      {HeardFrom::Network, HeardFrom::Network, true},
      {HeardFrom::Radio, HeardFrom::Radio, true},
      {HeardFrom::Network, HeardFrom::Radio, false},  // the radio tells how the station is heard
  };
  for (const Case& c : cases) {
    // A new station for each case, so that the copy heard in the case before cannot make this one
    // a duplicate.
    Station st;
    st.Start();
    // The second copy is made before the first is handed on, so whatever the receive path does to
    // `a` leaves `b` as it was.
    std::string a = "K0DUP>KELM,WIDE1-1:=3950.00N/10510.00W-x", b = a;
    HandOnRxLine(a, c.first);
    st.vb().Advance(2);
    HandOnRxLine(b, c.second);
    EXPECT_EQ(G.dec.rx.PacketTag == "DUP:", c.duplicate) << int(c.first) << " then " << int(c.second);
  }
}

// Only a login response naming this station's own call ends the login: one for another call (a
// longer or shorter one that shares its letters included) leaves the link waiting for its own.
TEST_F(FeedTest, OnlyTheLoginResponseForTheOwnCallSetsThePhase) {
  // NOCALLX would pass a comparison that looks only at the start of the call, and NOCAL one that
  // accepts a shortened call. Where both answers say "verified", the final phase cannot tell them
  // apart, and the check for LoggingIn in between is what counts.
  struct Case {
    const char* first;  // a response line that is not this station's
    const char* own;    // then this station's
    FeedPhase phase;
  } cases[] = {
      {"# logresp N0OTHER verified, server TEST", "# logresp NOCALL unverified, server TEST",
       FeedPhase::ReceiveOnly},
      {"# logresp NOCALLX verified, server TEST", "# logresp NOCALL unverified, server TEST",
       FeedPhase::ReceiveOnly},
      {"# logresp NOCAL verified, server TEST", "# logresp NOCALL verified, server TEST",
       FeedPhase::Verified},
      {"# logresp N0OTHER unverified, server TEST", "# logresp NOCALL verified, server TEST",
       FeedPhase::Verified},
  };
  for (const Case& c : cases) {
    Fresh();
    StartWith([&](platform::FakeChannel& ch, int, double now) {
      ch.Script(now + 0.2, std::string(Banner) + c.first + "\r\n");
      ch.Script(now + 3, c.own + std::string("\r\n"));
      return true;
    });
    // Second 2 lies between the foreign answer at 0.2 and the own one at 3; the next two seconds
    // run past the own one.
    st_->RunFor(2);
    EXPECT_EQ(G.ser.Feed.Phase, FeedPhase::LoggingIn) << c.first;
    st_->RunFor(2);
    EXPECT_EQ(G.ser.Feed.Phase, c.phase) << c.own;
  }
}

TEST_F(FeedTest, LoginLineAndItsShownForm) {
  struct Case {
    const char* pass;
    const char* filter;
    const char* login;  // up to the version
    const char* shownPass;
    const char* tail;
  } cases[] = {
      {"12345", "", "user NOCALL pass 12345 vers KELM ", "*****", ""},
      {"-1", "", "user NOCALL pass -1 vers KELM ", "-1", ""},
      {"", "r/39.7/-105/50", "user NOCALL pass -1 vers KELM ", "-1", " filter r/39.7/-105/50"},
      {"7", "b/N0*", "user NOCALL pass 7 vers KELM ", "*", " filter b/N0*"},
  };
  // No connection is needed here: both forms of the line are built from the settings alone.
  st_->Start();
  for (const Case& c : cases) {
    G.set.FeedPasscode = c.pass;
    G.set.FeedFilter = c.filter;
    const std::string login = FeedLoginLine(), shown = FeedLoginLineShown();
    EXPECT_EQ(text::Left(login, int(std::string(c.login).size())), c.login);
    // Compares the end of the line, the filter part and its CR LF. For " filter b/N0*", 13
    // characters, that is the last 15; with no filter the CR LF alone is compared, after the check
    // above has covered the start.
    EXPECT_EQ(login.substr(login.size() - std::string(c.tail).size() - 2), std::string(c.tail) + "\r\n");
    EXPECT_NE(shown.find(std::string(" pass ") + c.shownPass + " "), std::string::npos) << shown;
    // Short codes are left out: an empty one is found in every string, "-1" is shown on purpose,
    // and a single digit may well turn up elsewhere in the line.
    if (std::string(c.pass).size() > 2) {
      EXPECT_EQ(shown.find(c.pass), std::string::npos) << shown;
    }
  }
}

TEST_F(FeedTest, RefusedConnectionsAreRetriedWithADelayGrowingToAMinute) {
  StartWith([](platform::FakeChannel&, int, double) { return false; });
  // The eight gaps add up to 2+4+8+16+32+3*60 = 242 seconds, when the ninth attempt is due.
  // Further ones follow at about 302 and 362, so at second 400 the feed is between attempts, as
  // the check for Waiting needs.
  st_->RunFor(400);
  ASSERT_GE(attemptTimes_.size(), 9u);
  const double expected[] = {2, 4, 8, 16, 32, 60, 60, 60};
  for (size_t i = 0; i < 8; ++i)
    EXPECT_NEAR(attemptTimes_[i + 1] - attemptTimes_[i], expected[i], 0.6) << "gap " << i + 1;
  EXPECT_EQ(G.ser.Feed.Phase, FeedPhase::Waiting);
  EXPECT_EQ(text::Left(FeedStatusText(), 9), "NET retry");
}

TEST_F(FeedTest, ASilentOrClosingServerIsLeftAndTriedAgainKeepingWhatCameBefore) {
  struct Case {
    const char* fault;
    bool hangUp;          // the server closes (else it only falls silent)
    // A close at 1.5 seconds plus the first delay of 2 gives a reconnection at about 3.5, inside
    // the limit of 4. The silent server sends its last bytes at 1.2, and its limit of 45 has to
    // hold the wait for silence as well.
    double reconnectBy;   // seconds after the first connection
  } cases[] = {{"closes", true, 4}, {"stalls", false, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Fresh();
    const bool hangUp = c.hangUp;
    StartWith([hangUp](platform::FakeChannel& ch, int attempt, double now) {
      // Given to every connection, since a reconnected feed logs in anew and must come back to
      // Verified.
      ch.Script(now + 0.1, Banner + Verified);
      if (attempt == 1) {
        ch.Script(now + 1, "W0ONE>KELM,TCPIP*:!3945.10N/10459.20W>before the fault\r\n");
        // A line cut short by the fault: never completed by the next connection's bytes.
        ch.Script(now + 1.2, "W0CUT>KELM,TCPIP*:!3945.");
        if (hangUp) ch.HangUpAt(now + 1.5);
      } else {
        // The opening bytes would complete the W0CUT position exactly: "!3945." and
        // "10N/10459.20W>tail" make a valid report. W0CUT would thus appear in the station table
        // if the unfinished line outlived its connection.
        ch.Script(now + 0.5, "10N/10459.20W>tail\r\nW0TWO>KELM,TCPIP*:!3946.10N/10459.20W>after\r\n");
      }
      return true;
    });
    // Three seconds beyond the limit let the second connection log in and deliver the W0TWO line,
    // sent half a second after it is made.
    st_->RunFor(c.reconnectBy + 3);
    ASSERT_GE(attemptTimes_.size(), 2u);
    EXPECT_LE(attemptTimes_[1] - attemptTimes_[0], c.reconnectBy);
    EXPECT_TRUE(Known("W0ONE")) << "a line received before the fault is kept";
    EXPECT_TRUE(Known("W0TWO"));
    EXPECT_FALSE(Known("W0CUT"));
    EXPECT_EQ(G.ser.Feed.Phase, FeedPhase::Verified);
    // The reason for the last failure is still there after the new login has succeeded.
    EXPECT_EQ(G.ser.Feed.LastFailure, hangUp ? "closed" : "silent");
  }
}

TEST_F(FeedTest, HostileLinesAreBoundedAndTheStationCarriesOn) {
  StartWith([](platform::FakeChannel& ch, int attempt, double now) {
    ch.Script(now + 0.1, Banner + Verified);
    // Later connections get a login and then nothing, so the bad input comes from the first one.
    if (attempt > 1) return true;
    ch.Script(now + 0.5, std::string(5000, 'A') + "\r\n");
    ch.Script(now + 0.6, std::string("N0BAD>KELM:>\x01\x1b[2J\x1b]0;t\x07\x00\x7f\xff", 24) + "\r\n");
    // A good line straight after the bad ones shows that reading picks up again at the next line
    // end.
    ch.Script(now + 0.7, "W0OK>KELM,TCPIP*:!3945.10N/10459.20W>still heard\r\n");
    // Then a line that never ends: 1 KB every half second for a minute.
    for (int i = 0; i < 120; ++i) ch.Script(now + 1 + i * 0.5, std::string(1024, 'x'));
    return true;
  });
  // Bytes go on arriving for the whole of this run, but the last complete line came at 0.7
  // seconds. The second attempt expected below therefore shows that silence is measured by whole
  // lines and not by bytes.
  st_->RunFor(50);
  EXPECT_TRUE(Known("W0OK"));
  EXPECT_GE(G.ser.Feed.LinesDropped, 2);
  EXPECT_LE(G.ser.Feed.Pending.size(), FeedMaxLine + 2048) << "an endless line holds bounded memory";
  ASSERT_GE(attemptTimes_.size(), 2u) << "a server that sends no whole line is silent";
  for (int row = 1; row <= 25; ++row)
    for (char c : st_->Row(row)) EXPECT_NE(c, '\x1b') << "row " << row;
}

TEST_F(FeedTest, NetworkLinesNeverActOnTheRadio) {
  auto* tnc = new platform::FakeChannel;
  StartWith([](platform::FakeChannel& ch, int, double now) {
    ch.Script(now + 0.1, Banner + Verified);
    // Each line is bait for something a radio packet may set off. The checks look for a relay
    // written to the TNC, a notice on the top row and a changed time of hearing the own call.
    ch.Script(now + 1, "N0LAN>AIR:>relay me\r\n*** CONNECTED to N0ABC\r\nNOCALL>KELM,WIDE1*:!3945.10N/10459.20W>me\r\n");
    return true;
  });
  UseTncChannel(std::unique_ptr<platform::Channel>(tnc));
  G.set.TncPortOn = true;
  // Switched on so that the radio reactions are possible at all; with them off, their absence
  // would show nothing.
  G.set.LanMode = 1;
  G.set.SpaceOn = true;
  const float ownHeard = G.dec.LastOwnHeardTime;
  st_->RunFor(4);
  EXPECT_EQ(tnc->Written().find("ZIP"), std::string::npos) << "no relay onto the air";
  EXPECT_EQ(st_->Row(1).find("CONGRATS"), std::string::npos);
  EXPECT_EQ(G.dec.LastOwnHeardTime, ownHeard);
  // All three lines were taken in, so the quiet above does not come from lines that were lost.
  EXPECT_EQ(G.ser.Feed.LinesReceived, 3);
}

TEST_F(FeedTest, SendsOwnPacketsOnlyVerifiedAndSwitchedOnWithTheClientPath) {
  struct Case {
    const char* name;
    std::string passcode, answer;
    bool sendOn, sends;
  } cases[] = {
      {"verified", "12345", Verified, true, true},
      {"verified, sending off", "12345", Verified, false, false},
      {"receive-only", "-1", Unverified, true, false},
      {"server says unverified", "12345", Unverified, true, false},
  };
  // The cases show that sending needs both conditions: a verified login with sending off stays
  // silent, and so does sending switched on after an unverified answer, whatever passcode was
  // given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const std::string answer = c.answer;
    StartWith([answer](platform::FakeChannel& ch, int, double now) {
      ch.Script(now + 0.1, Banner + answer);
      return true;
    }, c.passcode, c.sendOn);
    st_->RunFor(2);
    ASSERT_EQ(channels_.size(), 1u);
    EXPECT_EQ(int(G.ser.Feed.Phase), int(answer == Verified ? FeedPhase::Verified : FeedPhase::ReceiveOnly));
    TransmitPacket(2, "=3944.00N/10459.00W-own position");
    TransmitPacket(1, "?KELM?");  // a query is for the radio only
    // The comparison is of everything after the login line, so it also shows that the query was
    // not sent. The feed puts the header with TCPIP* in front of the packet text.
    EXPECT_EQ(AfterLogin(Last()), c.sends ? "NOCALL>KELMT3,TCPIP*:=3944.00N/10459.00W-own position\r\n" : "");
  }
}

TEST_F(FeedTest, AMessageFromTheFeedIsAcknowledgedByTheFeedAndOneFromTheRadioByTheRadio) {
  auto* tnc = new platform::FakeChannel;
  StartWith([](platform::FakeChannel& ch, int, double now) {
    ch.Script(now + 0.1, Banner + Verified);
    // Sent twice: the copy is acknowledged again at once and once more a little later.
    ch.Script(now + 1, "N0ABC>KELM,TCPIP*,qAC,T2::NOCALL   :hello by net{12\r\n");
    ch.Script(now + 15, "N0ABC>KELM,TCPIP*,qAC,T2::NOCALL   :hello by net{12\r\n");
    // Keeps the link from being taken for silent during the 65 seconds of this test. A
    // reconnection would make Last() a new channel, and the acknowledgements written to the old
    // one would be missing from the count.
    for (int i = 1; i <= 6; ++i) ch.Script(now + 20 * i, "# keep-alive\r\n");
    return true;
  });
  UseTncChannel(std::unique_ptr<platform::Channel>(tnc));
  G.set.TncPortOn = true;
  st_->RunFor(3);
  // The addressee is padded to nine characters, N0ABC and four blanks, and the number after "ack"
  // repeats what followed "{" in the message.
  EXPECT_NE(AfterLogin(Last()).find("NOCALL>KELMT3,TCPIP*::N0ABC    :ack12\r\n"), std::string::npos) << AfterLogin(Last());
  EXPECT_EQ(tnc->Written().find("ack12"), std::string::npos) << "the radio does not carry the network's ack";
  st_->RunFor(60);  // the repeat of the acknowledgement takes the same way
  const std::string fed = AfterLogin(Last());
  size_t acks = 0;
  for (size_t at = fed.find(":ack12"); at != std::string::npos; at = fed.find(":ack12", at + 1)) ++acks;
  // One for the message at second 1, one at once for the copy at second 15, and the later repeat.
  EXPECT_EQ(acks, 3u) << fed;
  EXPECT_EQ(tnc->Written().find("ack12"), std::string::npos);

  // The same exchange by radio, where lines end in CR alone; now the answer must be in the TNC's
  // bytes and absent from the feed's.
  tnc->Inject("N0RAD>KELM,WIDE1-1::NOCALL   :hello by air{7\r");
  st_->RunFor(2);
  EXPECT_NE(tnc->Written().find(":N0RAD    :ack7"), std::string::npos);
  EXPECT_EQ(AfterLogin(Last()).find("ack7"), std::string::npos);
}

// An acknowledgement made while a TNC dialogue runs takes the way of the packet it answers, decided
// when it is made: by the time the dialogue is over, the packet being handled is another one.
TEST_F(FeedTest, AnAckMadeWhileATncDialogueRunsKeepsTheWayOfItsMessage) {
  auto* tnc = new platform::FakeChannel;
  StartWith([](platform::FakeChannel& ch, int, double now) {
    ch.Script(now + 0.1, Banner + Verified);
    return true;
  });
  UseTncChannel(std::unique_ptr<platform::Channel>(tnc));
  G.set.TncPortOn = true;
  st_->RunFor(1);
  TncJob dialogue;
  // The pause keeps the dialogue unfinished while the packet below is made, as no time runs
  // between these statements.
  dialogue.Write("MYCALL NOCALL").Pace(3);
  StartTncJob(std::move(dialogue));
  // Set by hand in place of a real message. It is cleared again before the dialogue is finished,
  // so a way chosen only when the waiting packet goes out would be the radio, and the checks would
  // fail.
  G.ser.AnsweringNetworkLine = true;  // a message from the feed is being handled
  TransmitPacket(3, ":N0ABC    :ack12");
  G.ser.AnsweringNetworkLine = false;  // then a packet from the radio
  FinishTncJob();
  EXPECT_NE(AfterLogin(Last()).find(":N0ABC    :ack12"), std::string::npos) << AfterLogin(Last());
  EXPECT_EQ(tnc->Written().find("ack12"), std::string::npos) << tnc->Written();

  // Also proves that the TNC takes packets, so the missing ack12 above is not due to a dead port.
  TransmitPacket(1, ">after the dialogue");  // no dialogue runs: sent at once
  EXPECT_NE(tnc->Written().find(">after the dialogue"), std::string::npos);
}

TEST_F(FeedTest, StreetFilesTakeFeedStationsAtTheirPeriodNotOnEveryLine) {
  StartWith([](platform::FakeChannel& ch, int, double now) {
    ch.Script(now + 0.1, Banner + Verified);
    // 200 lines for ten calls, W0NET-0 to W0NET-9, spread over seconds 1 to 3, so the stations are
    // in before the first look at the file and long before the 30-second period is over.
    for (int i = 0; i < 200; ++i)
      ch.Script(now + 1 + i * 0.01, "W0NET-" + std::to_string(i % 10) + ">KELM,TCPIP*:!3945.10N/10459.20W>busy\r\n");
    for (int i = 1; i <= 5; ++i) ch.Script(now + 20 * i, "# keep-alive\r\n");
    return true;
  });
  // StartWith has switched this off, so it must be set after that call.
  G.set.StreetOutputOn = true;
  G.set.AuxRefreshSecs = 30;
  st_->RemoveFile("STREETS1.GPS");
  st_->RunFor(4);
  std::string streets;
  // The result is not checked: with the file removed above, one that does not exist yet leaves the
  // string empty, which is as good as one without these stations.
  platform::ReadFile("STREETS1.GPS", streets);
  EXPECT_EQ(streets.find("W0NET"), std::string::npos) << "not rewritten for each feed line";
  // The run now totals 44 seconds and so passes one period of 30.
  st_->RunFor(40);
  ASSERT_EQ(platform::ReadFile("STREETS1.GPS", streets), 0);
  EXPECT_NE(streets.find("W0NET-9"), std::string::npos) << "the periodic export has them";
}

// Global because the tap is handed over as a plain function, which can capture nothing; each test
// that uses it must empty it first.
std::vector<std::string> gTapped;
void TapLine(const std::string& line) { gTapped.push_back(line); }

// A busy feed while the loop is held (a prompt): more arrives than the connection buffers. Over a
// real TCP connection on this machine, no line decoded afterwards is made of two lines' halves.
TEST(FeedOverflow, LinesCutWhereTheBufferRanFullAreSkippedNotJoined) {
  Station st;
  gTapped.clear();
  SetFeedLineTap(&TapLine);
  st.Start();
  G.set.StreetOutputOn = false;
  // Both ends are served by this one thread, so accept and send must return at once. A blocking
  // call would wait for a station that gets no chance to run.
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address holds port 0, for which the system picks a free port; getsockname then tells
  // which.
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  socklen_t len = sizeof a;
  getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
  G.set.FeedServer = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  int client = -1;
  for (int i = 0; i < 2000 && client < 0; ++i) {
    FeedStep();
    client = ::accept4(server, nullptr, nullptr, SOCK_NONBLOCK);
    if (client < 0) usleep(1000);
  }
  ASSERT_GE(client, 0);
  for (int i = 0; i < 2000 && G.ser.Feed.Phase != FeedPhase::LoggingIn; ++i) FeedStep(), usleep(1000);
  const std::string hello = "# logresp NOCALL unverified, server TEST\r\n";
  ASSERT_EQ(::send(client, hello.data(), hello.size(), 0), ssize_t(hello.size()));
  // Some 6 MB of lines while only the devices are drained (as the waits of a prompt do).
  std::string out;
  long written = 0;
  for (long n = 0; written < (6l << 20); ++n) {
    // 200 calls take turns, and each line carries its call twice with a running number. For n =
    // 257 it is "K057FD>KELM:!3937.57N/10440.02W-id K057FD 00000257", so a line joined from two
    // different stations' halves shows two different calls.
    const int s = int(n % 200);
    char line[120];
    std::snprintf(line, sizeof line, "K%03dFD>KELM:!39%02d.%02dN/104%02d.%02dW-id K%03dFD %08ld\r\n", s, 30 + s % 25,
                  int(n % 100), 40 + s % 19, int(n / 100 % 100), s, n);
    out += line;
    if (out.size() < 65536) continue;
    for (size_t off = 0; off < out.size();) {
      // The socket may take part of the batch or nothing, so the offset moves by what was
      // accepted. MSG_NOSIGNAL turns a broken connection into an error instead of a signal that
      // ends the test program.
      const ssize_t k = ::send(client, out.data() + off, out.size() - off, MSG_NOSIGNAL);
      if (k > 0) off += size_t(k);
      // Moves bytes from the socket into the connection's buffer without a FeedStep to take lines
      // out, which is how the buffer fills. Without this call the socket would stay full and the
      // loop would not end.
      platform::Idle(0);
    }
    written += long(out.size());
    out.clear();
  }
  for (int i = 0; i < 20000 && FeedHasWork(); ++i) FeedStep();
  // The loop runs again and more lines come: the first of them must not complete the line the
  // full buffer cut.
  out.clear();
  // K200FD to K219FD do not occur in the flood. K219FD comes last, so its entry in the table means
  // the batch has been worked through.
  for (int n = 0; n < 20; ++n) {
    char line[120];
    std::snprintf(line, sizeof line, "K%03dFD>KELM:!3945.%02dN/10459.20W-id K%03dFD %08d\r\n", 200 + n, n, 200 + n, n);
    out += line;
  }
  ASSERT_EQ(::send(client, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
  for (int i = 0; i < 2000; ++i) {
    platform::Idle(0);
    FeedStep();
    if (FindStation(text::Pad("K219FD", 9)) > 0) break;
    usleep(1000);
  }
  EXPECT_GE(G.ser.Feed.LinesDropped, 1) << "the buffer ran full";
  EXPECT_GT(FindStation(text::Pad("K219FD", 9)), 0) << "the lines after it are taken";
  // Guards against passing because nearly everything was thrown away.
  EXPECT_GT(G.ser.Feed.LinesReceived, 10000);
  int checked = 0;
  for (int i = 1; i <= G.dec.StationTop; ++i) {
    const std::string row = G.dec.StationLine[size_t(i)].Str();
    if (row.rfind("K", 0) != 0 || row.find("FD") != 4) continue;
    // The call inside the comment must be the one the row is filed under; a line joined from two
    // stations would break this.
    EXPECT_NE(row.find("-id " + row.substr(0, 6) + " "), std::string::npos) << row;
    ++checked;
  }
  // Without a lower bound the loop would also pass if no row matched the filter.
  EXPECT_GE(checked, 100);
  // The tap outlives this station unless it is taken off, and later tests would go on filling the
  // list.
  SetFeedLineTap(nullptr);
  EXPECT_EQ(long(gTapped.size()), G.ser.Feed.LinesReceived);
  for (const std::string& line : gTapped) {
    // «KnnnFD>KELM:!…-id KnnnFD dddddddd», 50 characters: one line, whole.
    ASSERT_EQ(line.size(), 50u) << line;
    ASSERT_EQ(line.substr(35, 6), line.substr(0, 6)) << line;
  }
  ::close(client);
  ::close(server);
}

TEST(FeedSettings, NamedLinesFollowTheFixedOnesOnlyWhenSet) {
  Station st;
  st.Start();
  EXPECT_TRUE(SetSettingByName("FeedServer", "rotate.example:14580"));
  EXPECT_TRUE(SetSettingByName("FeedPasscode", "12345"));
  EXPECT_TRUE(SetSettingByName("FeedFilter", "r/39.7/-105/50"));
  EXPECT_TRUE(SetSettingByName("FeedSendOn", "on"));
  struct Refused {
    const char* name;
    // In turn: no port, port 0, a blank in the host, a letter in the passcode, six digits, and a
    // line break in the filter. As the filter ends the login line, the last would send the server
    // a second line of its own.
    const char* value;
  } refused[] = {{"FeedServer", "nohostport"}, {"FeedServer", "host:0"}, {"FeedServer", "a b:14580"},
                 {"FeedPasscode", "12a45"},    {"FeedPasscode", "123456"}, {"FeedFilter", "r/1/2/3\r\nuser X"}};
  for (const Refused& r : refused) {
    std::string why;
    EXPECT_FALSE(SetSettingByName(r.name, r.value, &why)) << r.name << "=" << r.value;
    EXPECT_EQ(why.find(r.value), std::string::npos) << "the refusal does not repeat the value";
  }
  st.Type("\r");
  SaveConfig();
  std::string file;
  ASSERT_EQ(platform::ReadFile(G.files.ConfigFileName, file), 0);
  std::vector<std::string> lines;
  // Splits at each CR LF and steps over its two characters; text after the last one would not be
  // counted.
  for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(file.substr(at, end - at));
  // 58 fixed lines, 0 to 57, and then the four named ones. The value given as "on" is stored as
  // -1.
  ASSERT_EQ(lines.size(), 62u);
  EXPECT_EQ(lines[58], "FeedServer=rotate.example:14580");
  EXPECT_EQ(lines[59], "FeedPasscode=12345");
  EXPECT_EQ(lines[60], "FeedFilter=r/39.7/-105/50");
  EXPECT_EQ(lines[61], "FeedSendOn=-1");

  Station again;
  // The bad passcode follows the good one, so it would win if it were accepted. The unknown name
  // must not stop the settings from loading either.
  file += "FeedPasscode=not a number\r\nNoSuchSetting=1\r\n";
  again.WriteFile("\\CFIG821.KEL", file);
  again.Start();
  EXPECT_EQ(G.set.FeedServer, "rotate.example:14580");
  EXPECT_EQ(G.set.FeedPasscode, "12345") << "a value the setting refuses is ignored";
  EXPECT_EQ(G.set.FeedFilter, "r/39.7/-105/50");
  EXPECT_TRUE(G.set.FeedSendOn);
}

}  // namespace
}  // namespace kelm::testing
