// The gpsd source over a real TCP link: the WATCH request on every connection, only NMEA
// sentences handed on (gpsd's JSON and noise dropped, a line split across reads joined), nothing
// written to gpsd, and the port names.
#include "serial/gpsd_source.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix.h"
#include "serial/devices.h"

namespace kelm::serial {
namespace {

using platform::OwnedFd;

// A loopback TCP server standing in for gpsd. A test can call OpenDevice and only then Accept on
// the same thread, because the kernel completes the connection into the listen backlog.
struct Listener {
  OwnedFd fd;
  int port = 0;
  Listener() {
    fd = OwnedFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd.Get(), 4);
    socklen_t len = sizeof a;
    // The address was bound with port 0, so the kernel picked a free port; it is read back here
    // for the tests to put in the port name.
    getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  // Waits up to 2 s for a connection and returns an empty OwnedFd on timeout, so a missing
  // connection fails the test instead of hanging it.
  OwnedFd Accept() {
    pollfd p{fd.Get(), POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return OwnedFd();
    return OwnedFd(::accept(fd.Get(), nullptr, nullptr));
  }
};

// Collects bytes until at least `want` have come or 200 rounds of up to 10 ms have passed. The
// result may be longer than `want`, and is short or empty if the peer stays silent.
std::string ReadSome(int fd, size_t want) {
  std::string got;
  for (int i = 0; i < 200 && got.size() < want; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, size_t(n));
  }
  return got;
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on to its next check.
void Send(const OwnedFd& peer, std::string_view s) {
  ASSERT_EQ(::write(peer.Get(), s.data(), s.size()), ssize_t(s.size()));
}

// Reads what the source hands on until `want` bytes came (or 2 s passed).
std::string Sentences(platform::Channel& ch, size_t want) {
  std::string got;
  for (int i = 0; i < 200 && got.size() < want; ++i) {
    pollfd p{ch.WaitFd(), POLLIN, 0};
    ::poll(&p, 1, 10);
    // Read whether or not poll reported anything, since poll only sets the pace of the loop.
    got += ch.ReadAll();
  }
  return got;
}

TEST(GpsdSource, AsksForNmeaAndHandsOnOnlyTheSentences) {
  Listener l;
  auto ch = OpenDevice("gpsd:127.0.0.1:" + std::to_string(l.port), "4800", {});
  ASSERT_NE(ch, nullptr);
  OwnedFd peer = l.Accept();
  ASSERT_TRUE(peer);
  EXPECT_EQ(ReadSome(peer.Get(), GpsdWatchRequest.size()), GpsdWatchRequest);
  Send(peer, "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n{\"class\":\"WATCH\",\"enable\":true}\r\n");
  Send(peer, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n$GPVTG,054.7,T,");
  Send(peer, ",M,005.5,N,010.2,K*65\r\nnoise\x01\x02\r\n{\"class\":\"TPV\"}\n");
  // The first sentence is 67 characters with its CR LF, so waiting for 103 keeps the loop going
  // until the second, sent in two pieces, has come too.
  EXPECT_EQ(Sentences(*ch, 103),
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
            "$GPVTG,054.7,T,,M,005.5,N,010.2,K*65\r\n");
  // Output is not for gpsd.
  EXPECT_EQ(ch->Write("$GPWPL,4807.03,N,01131.00,E,W1AB\r\n"), 0);
  // Asking for one byte waits out the whole 2 s, which shows that nothing arrived.
  EXPECT_EQ(ReadSome(peer.Get(), 1), "");
}

TEST(GpsdSource, AsksAgainAfterTheLinkCameBack) {
  Listener l;
  auto ch = OpenDevice("gpsd:127.0.0.1:" + std::to_string(l.port), "4800", {});
  ASSERT_NE(ch, nullptr);
  OwnedFd peer = l.Accept();
  ASSERT_EQ(ReadSome(peer.Get(), GpsdWatchRequest.size()), GpsdWatchRequest);
  Send(peer, "$GPGLL,4916.4");  // cut by the drop: never completed by the next connection
  peer.Reset();
  for (int i = 0; i < 200 && ch->Healthy(); ++i) {
    ch->BytesWaiting();
    ::usleep(5000);
  }
  ASSERT_FALSE(ch->Healthy());
  bool back = ch->Reopen();
  // The listener stayed open, so the same port takes the new connection even if the first Reopen
  // has not reported success yet; the loop below then retries for about a second.
  OwnedFd again = l.Accept();
  ASSERT_TRUE(again);
  for (int i = 0; i < 100 && !back; ++i) {
    ::usleep(10000);
    back = ch->Reopen();
  }
  ASSERT_TRUE(back);
  EXPECT_EQ(ReadSome(again.Get(), GpsdWatchRequest.size()), GpsdWatchRequest);
  // The first piece would complete the old "$GPGLL,4916.4" into a copy of the sentence after it,
  // so a leftover buffer would show as two lines.
  Send(again, "5,N,12311.12,W,225444,A\r\n$GPGLL,4916.45,N,12311.12,W,225444,A\r\n");
  // The line is 38 characters; asking for 39 keeps reading to the time limit, so a second copy
  // would be caught.
  EXPECT_EQ(Sentences(*ch, 39), "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n");
}

// A line too long to be a sentence is dropped up to its end, also when its tail comes later and
// starts with "$".
TEST(GpsdSource, AnOverlongLineIsDroppedToItsEnd) {
  Listener l;
  auto ch = OpenDevice("gpsd:127.0.0.1:" + std::to_string(l.port), "4800", {});
  ASSERT_NE(ch, nullptr);
  OwnedFd peer = l.Accept();
  ASSERT_EQ(ReadSome(peer.Get(), GpsdWatchRequest.size()), GpsdWatchRequest);
  Send(peer, "{\"class\":\"SKY\",\"junk\":\"" + std::string(GpsdMaxLine + 100, 'x'));
  // The unfinished line is read before its tail is sent, so the source must remember between reads
  // that it is discarding.
  pollfd p{ch->WaitFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  EXPECT_EQ(ch->ReadAll(), "");
  Send(peer, "$GPGLL,4000.00,N,07500.00,W,225444,A\"}\r\n$GPGLL,4916.45,N,12311.12,W,225444,A\r\n");
  EXPECT_EQ(Sentences(*ch, 38), "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n");
}

TEST(GpsdSource, PortNames) {
  struct Case {
    const char* name;
    const char* host;
    int port;
  };
  for (const Case& c : {Case{"gpsd:localhost:2948", "localhost", 2948}, Case{"GPSD:gps.lan", "gps.lan", 2947},
                        Case{"gpsd:", "127.0.0.1", 2947}, Case{"gpsd:[::1]:3000", "::1", 3000},
                        Case{"gpsd:[::1]", "::1", 2947}}) {
    SCOPED_TRACE(c.name);
    const auto p = ParseGpsdPortName(c.name);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, c.host);
    EXPECT_EQ(p->port, c.port);
  }
  for (const char* bad : {"gpsd:host:0", "gpsd:host:65536", "gpsd:host:12a", "gpsd:[::1", "tcp:host:2947"})
    EXPECT_FALSE(ParseGpsdPortName(bad)) << bad;
  EXPECT_EQ(OpenDevice("gpsd:host:notaport", "4800", {}), nullptr);
}

}  // namespace
}  // namespace kelm::serial
