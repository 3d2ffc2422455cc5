// The network feed: a line server of this protocol's internet network, connected beside the TNC
// so the station hears the radio and the network at once. The feed is a TCP service of text lines
// ending CR LF. The station sends one login line ("user CALL pass PASSCODE vers KELM VERSION",
// then " filter FILTER" when a filter is set); the server answers with comment lines starting "#"
// (a banner, the login response "# logresp CALL verified, ..." or "... unverified, ...", and
// keep-alives about every 20 seconds) and otherwise with monitor lines "FROM>TO,PATH:payload".
//
// The connection is made without waiting (the loop never blocks on it), and made again with a
// growing delay (2 s doubling up to 60 s) when the server refuses, closes, or says nothing for two
// keep-alive periods. Monitor lines go through the same receive path as the TNC's, marked as heard
// from the network. Own packets go to the feed only when the login was verified and FeedSendOn is
// on; a receive-only login (passcode empty or -1) never sends anything but its login line.
//
// Entry points: FeedStep (main loop), FeedTransmit and FeedRouteOf (packet transmission),
// FeedSendLine (the gateway), FeedStatusText (status line), FeedSecondsToNextStep and FeedHasWork
// (the loop's wait). Called by: the main loop, the TNC transmission (serial/tnc_control), the
// gateway, the status lines, tests.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/channel.h"

namespace kelm {

constexpr double FeedFirstRetrySeconds = 2;   // delay before the first new attempt
constexpr double FeedLongestRetrySeconds = 60;  // the delay doubles up to this
constexpr double FeedKeepAliveSeconds = 20;   // the server's keep-alive period
constexpr double FeedSilenceSeconds = 2 * FeedKeepAliveSeconds;  // silent this long: the link is dead
constexpr double FeedConnectSeconds = 20;     // a connection not made in this time has failed
constexpr size_t FeedMaxLine = 510;           // longest line kept (the network's limit, CR LF apart)
constexpr int FeedLinesPerPass = 400;         // most lines decoded in one pass of the loop
constexpr double FeedSecondsPerPass = 0.008;  // most time one pass spends decoding feed lines
constexpr size_t FeedMaxPendingBytes = 16u << 20;  // received bytes kept while decoding catches up

enum class FeedPhase {
  Off,          // no feed server configured
  Waiting,      // waiting to connect (first start, or the growing delay after a failure)
  Connecting,   // a connection under way
  LoggingIn,    // connected and logged in, the server's answer not yet seen
  Verified,     // logged in, verified: may send
  ReceiveOnly,  // logged in unverified (or with passcode -1): receives only
};

// Opens a connection to host:port without waiting (tests put a fake in its place).
using FeedConnector = std::function<std::unique_ptr<platform::Channel>(const std::string& host, const std::string& port)>;

// The feed connection and what the station knows of it. Reached as G.ser.Feed.
struct FeedLink {
  std::unique_ptr<platform::Channel> Channel;  // the connection, null while there is none
  FeedConnector Connector;                     // stands in for the TCP connection when set (tests)
  FeedPhase Phase = FeedPhase::Off;            // where the link stands
  std::string ConfigKey;          // server, call, passcode and filter the link was made for
  std::string Host, Port;         // the server, from FeedServer
  double PhaseSince = 0;          // when the phase began, epoch seconds
  double LastLineTime = 0;        // when the last whole line came from the server, epoch seconds
  double LastKeepAlive = 0;       // when the last "#" line came, epoch seconds (0 none yet)
  double RetryDelay = FeedFirstRetrySeconds;  // the delay before the next attempt after a failure, seconds
  double NextAttempt = 0;         // when the next connection attempt is due, epoch seconds
  std::string Pending;            // received bytes not yet taken as lines
  bool Discarding = false;        // an overlong line is being skipped up to its end
  bool PassedCr = false;          // the last byte taken was a CR (its LF belongs to the same line end)
  long LinesReceived = 0;         // monitor lines handed to the receive path
  long CommentLines = 0;          // "#" lines seen
  long LinesDropped = 0;          // overlong lines skipped
  int Attempts = 0;               // connection attempts made
  std::string LastFailure;        // why the last connection ended ("refused", "closed", "silent")
  std::deque<std::string> FeedAcks;  // recent acknowledgements that went back by the feed
};

// The main-loop step: keeps the connection (connect, log in, notice the login result and the
// keep-alives, reconnect with the growing delay) and decodes the lines received, a bounded number
// per pass so keys are answered at once.
void FeedStep();
// True while received lines wait to be decoded (the loop then does not wait).
bool FeedHasWork();
// Seconds until the feed needs the loop again (a retry or a silence check is due); large when none.
double FeedSecondsToNextStep();
// Closes the feed (program end); the settings are not changed.
void CloseFeed();

// True while the login is verified and the connection up: the feed takes lines from the station.
bool FeedVerified();
// True when own packets go to the feed: a verified login and FeedSendOn.
bool FeedSends();
// Sends one whole line (a monitor line of the network's form) to the feed as it is, CR LF added;
// false, and nothing sent, when the login is not verified or the line holds a CR, LF or NUL (which
// would end it early or make two lines of it).
bool FeedSendLine(std::string_view line);
// Sends one own packet's payload to the feed as "CALL>DEST,TCPIP*:payload"; nothing when the feed
// may not send.
void FeedTransmit(std::string_view payload);

// Where a packet the station transmits goes.
enum class FeedRoute {
  RadioOnly,  // queries to the radio channel, answers to what came by radio, third-party packets
  Both,       // own position, status, objects and messages: the radio, and the feed when it sends
  FeedOnly,   // answers (acknowledgements) to what came by the feed
};
// The route of a packet of transmission mode `mode` (3 answers the line being decoded).
FeedRoute FeedRouteOf(int mode, std::string_view payload);

// The feed's state as the port states on the status line show it ("" without a feed): "NET start",
// "NET conn..", "NET login", "NET verif" (verified, sending), "NET ver-rx" (verified, FeedSendOn
// off), "NET rx-only", "NET retry" (waiting for the next attempt).
std::string FeedStatusText();

// The login line for the current settings (CR LF ended); the passcode in it is the operator's.
std::string FeedLoginLine();
// The login line as it may be shown or logged: the passcode masked.
std::string FeedLoginLineShown();

}  // namespace kelm
