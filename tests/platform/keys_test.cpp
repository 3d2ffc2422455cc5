// The key decoder: terminal byte sequences to PC key texts, the Esc delay on both sides of its edge,
// sequences split across reads, unknown sequences swallowed, UTF-8 and 8-bit Meta, mouse reports.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelm::platform;

namespace {

// A key text in readable form for failure messages: "a", "^M", "<73>" for NUL plus scan code 73.
std::string Show(const std::string& k) {
  // ScanOf is zero for plain text, so this check has to come first: without it, ExtKey(72) would
  // fall through to the loop and print as "^@H".
  if (ScanOf(k)) return "<" + std::to_string(ScanOf(k)) + ">";
  std::string out;
  // The bytes must be read as unsigned: where char is signed, 0xc3 would be negative and take the
  // control-character branch. As written it prints in decimal, as \x195.
  for (unsigned char c : k) {
    if (c < 32)
      out += "^" + std::string(1, char(c + 64));
    else if (c >= 127)
      out += "\\x" + std::to_string(c);
    else
      out += char(c);
  }
  return out;
}

// Brackets keep key boundaries visible: two keys "a" and "b" give "[a][b]", one key "ab" gives
// "[ab]". An empty list gives an empty string.
std::string ShowAll(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += "[" + Show(k) + "]";
  return out;
}

struct Feed {
  std::string bytes;
  double at;
};

// Feeds the pieces at their times, then ticks at `tickAt`, and returns every key decoded.
std::vector<std::string> FeedAndTick(KeyDecoder& d, const std::vector<Feed>& feeds, double tickAt) {
  std::vector<std::string> keys;
  auto drain = [&] {
    // An empty text from Next means that no key is waiting, so it ends the loop and is never
    // collected as a key.
    for (std::string k = d.Next(); !k.empty(); k = d.Next()) keys.push_back(k);
  };
  for (const auto& f : feeds) {
    // The time matters even without a tick: a feed that comes after the delay first settles the
    // bytes still pending. Esc at 0 and "x" just past the delay give two keys, not Alt-x.
    d.Feed(f.bytes, f.at);
    drain();
  }
  // Bytes left pending by the last feed are settled only here: a lone Esc becomes a key, an
  // unfinished "\x1b[" is dropped. Hence the second drain.
  d.Tick(tickAt);
  drain();
  return keys;
}

// Each call has its own decoder, so no pending bytes pass from one case to the next. The tick at
// 10 s lies far beyond the delay, which makes the result final.
std::vector<std::string> DecodeAll(const std::string& bytes, bool utf8 = true) {
  KeyDecoder d(utf8);
  return FeedAndTick(d, {{bytes, 0.0}}, 10.0);
}

const std::string EscKey = "\x1b";
std::string X(int code) {
  return ExtKey(code);
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> want;
};

TEST(KeyDecoder, TranslatesTerminalSequencesToPcKeys) {
  using namespace scan;
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1b1" would
  // be a single escape. The NUL row needs an explicit length, since a C string would end before
  // it. The Meta rows clear the top bit: 0xc1 - 0x80 = 0x41, "A". In the X10 row the three bytes
  // after "M" belong to the report, so only "q" is a key.
  const Case cases[] = {
      {"letter", "a", {"a"}},
      {"Enter", "\r", {"\r"}},
      {"LF is Enter", "\n", {"\r"}},
      {"DEL is Backspace", "\x7f", {"\b"}},
      {"Backspace", "\b", {"\b"}},
      {"Tab", "\t", {"\t"}},
      {"Ctrl-N", "\x0e", {"\x0e"}},
      {"NUL is dropped", std::string(1, '\0'), {}},
      {"lone Esc", "\x1b", {EscKey}},
      {"F1 xterm", "\x1bOP", {X(F1)}},
      {"F1 VT220", "\x1b[11~", {X(F1)}},
      {"F1 console", "\x1b[[A", {X(F1)}},
      {"F4 xterm", "\x1bOS", {X(F4)}},
      {"F5 console", "\x1b[[E", {X(F5)}},
      {"F5", "\x1b[15~", {X(F5)}},
      {"F6", "\x1b[17~", {X(F6)}},
      {"F10", "\x1b[21~", {X(F10)}},
      {"F11", "\x1b[23~", {X(F11)}},
      {"F12", "\x1b[24~", {X(F12)}},
      {"Shift-F1 xterm is F1", "\x1b[1;2P", {X(F1)}},
      {"Up", "\x1b[A", {X(Up)}},
      {"Up SS3", "\x1bOA", {X(Up)}},
      {"Down", "\x1b[B", {X(Down)}},
      {"Right", "\x1b[C", {X(Right)}},
      {"Left", "\x1b[D", {X(Left)}},
      {"Ctrl-Right xterm", "\x1b[1;5C", {X(CtrlRight)}},
      {"Ctrl-Left rxvt", "\x1bOd", {X(CtrlLeft)}},
      {"Shift-Up rxvt is Up", "\x1b[a", {X(Up)}},
      {"PgUp", "\x1b[5~", {X(PgUp)}},
      {"PgDn", "\x1b[6~", {X(PgDn)}},
      {"Ctrl-PgUp xterm", "\x1b[5;5~", {X(CtrlPgUp)}},
      {"Ctrl-PgDn xterm", "\x1b[6;5~", {X(CtrlPgDn)}},
      {"Ctrl-PgUp rxvt", "\x1b[5^", {X(CtrlPgUp)}},
      {"Ctrl-PgDn rxvt", "\x1b[6^", {X(CtrlPgDn)}},
      {"Shift-PgUp rxvt is PgUp", "\x1b[5$", {X(PgUp)}},
      {"Home CSI H", "\x1b[H", {X(Home)}},
      {"Home 1~", "\x1b[1~", {X(Home)}},
      {"Home 7~", "\x1b[7~", {X(Home)}},
      {"Home SS3", "\x1bOH", {X(Home)}},
      {"End CSI F", "\x1b[F", {X(End)}},
      {"End 4~", "\x1b[4~", {X(End)}},
      {"End 8~", "\x1b[8~", {X(End)}},
      {"End SS3", "\x1bOF", {X(End)}},
      {"Insert", "\x1b[2~", {X(Insert)}},
      {"Delete", "\x1b[3~", {X(Delete)}},
      {"Shift-Tab", "\x1b[Z", {X(ShiftTab)}},
      {"Alt-x", "\x1bx", {AltKey('X')}},
      {"Alt-S upper", "\x1bS", {AltKey('S')}},
      {"Alt-1",
       "\x1b"
       "1",
       {AltKey('1')}},
      {"Esc-punctuation means nothing", "\x1b!", {}},
      {"keypad 8 (application mode)", "\x1bOx", {"8"}},
      {"keypad Enter", "\x1bOM", {"\r"}},
      {"keys around a sequence", "ab\x1b[Acd", {"a", "b", X(Up), "c", "d"}},
      {"Esc Esc", "\x1b\x1b", {EscKey, EscKey}},
      {"Esc then a sequence", "\x1b\x1b[A", {EscKey, X(Up)}},
      {"Esc-O alone is Alt-O", "\x1bO", {AltKey('O')}},
      {"unfinished CSI dropped", "\x1b[", {}},
      {"unfinished CSI with numbers dropped", "\x1b[1;5", {}},
      {"unknown tilde code swallowed", "\x1b[99~x", {"x"}},
      {"terminal report swallowed", "\x1b[?1;2c", {}},
      {"paste marker swallowed", "\x1b[200~", {}},
      {"focus report swallowed", "\x1b[I", {}},
      {"broken sequence restarts at Esc", "\x1b[1\x1b[B", {X(Down)}},
      {"over-long sequence swallowed whole", "\x1b[" + std::string(100, '1') + "~x", {"x"}},
      {"mouse report is no key", "\x1b[<0;10;5Mq", {"q"}},
      {"X10 mouse report is no key", "\x1b[M !!q", {"q"}},
      // A character beyond ASCII is one key of its UTF-8 bytes (typed text goes out as typed).
      {"UTF-8 e-acute is one key", "\xc3\xa9", {"\xc3\xa9"}},
      {"UTF-8 box line is one key", "\xe2\x94\x80", {"\xe2\x94\x80"}},
      {"UTF-8 without a PC character is a key too",
       "\xe2\x82\xac"
       "a",
       {"\xe2\x82\xac", "a"}},
      {"four bytes", "\xf0\x9f\x98\x80", {"\xf0\x9f\x98\x80"}},
      {"an overlong form means nothing", "\xe0\x80\xafz", {"z"}},
      {"a surrogate means nothing", "\xed\xa0\x80z", {"z"}},
      {"a C1 control character means nothing", "\xc2\x9bz", {"z"}},
      {"invalid UTF-8 lead is Meta", "\xc1", {AltKey('A')}},
      {"lead byte cut short is Meta",
       "\xe1"
       "b",
       {AltKey('a'), "b"}},
      {"stray continuation byte dropped", "\x80z", {"z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowAll(DecodeAll(c.bytes)), ShowAll(c.want)) << c.what;
}

TEST(KeyDecoder, EightBitMetaOnEightBitTerminals) {
  // With UTF-8 off, a high byte is a whole key at once instead of the start of a character: 0xe5 -
  // 0x80 = 0x65, "e".
  EXPECT_EQ(ShowAll(DecodeAll("\xe5", false)), ShowAll({AltKey('e')}));
  EXPECT_EQ(ShowAll(DecodeAll("\xd3"
                              "x",
                              false)),
            ShowAll({AltKey('S'), "x"}));
  EXPECT_EQ(ShowAll(DecodeAll("\xa1", false)), "");  // Meta-"!" is no key
}

// The edge rows are computed from EscDelay, 1 ms to either side, and follow it if it changes. The
// rows with fixed times also need a delay above 0.02 s and below 1 s.
TEST(KeyDecoder, LoneEscCompletesExactlyAtTheDelay) {
  const double d = KeyDecoder::EscDelay;
  struct EdgeCase {
    const char* what;
    std::vector<Feed> feeds;
    double tickAt;
    std::vector<std::string> want;
  };
  // In the "newest byte" row each gap is 0.8 of the delay while the whole sequence takes 1.6 of
  // it, so a delay counted from the first byte would break F1 apart.
  const EdgeCase cases[] = {
      {"letter just before the delay is Alt", {{"\x1b", 0}, {"x", d - 0.001}}, d - 0.001, {AltKey('x')}},
      {"letter just after the delay is Esc then letter",
       {{"\x1b", 0}, {"x", d + 0.001}},
       d + 0.001,
       {EscKey, "x"}},
      {"tick just before the delay: nothing yet", {{"\x1b", 0}}, d - 0.001, {}},
      {"tick just after the delay: Esc", {{"\x1b", 0}}, d + 0.001, {EscKey}},
      {"sequence split across reads", {{"\x1b[", 0}, {"5;5~", 0.01}}, 1, {ExtKey(scan::CtrlPgUp)}},
      {"Esc alone in the first read", {{"\x1b", 0}, {"[A", 0.02}}, 1, {ExtKey(scan::Up)}},
      {"the delay counts from the newest byte",
       {{"\x1b", 0}, {"O", d * 0.8}, {"P", d * 1.6}},
       1,
       {ExtKey(scan::F1)}},
      {"UTF-8 split across reads", {{"\xc3", 0}, {"\xa9", 0.01}}, 1, {"\xc3\xa9"}},
      {"rest of a sequence after the delay is plain", {{"\x1b[", 0}, {"A", 1}}, 2, {"A"}},
      {"Esc key then a sequence later", {{"\x1b", 0}, {"\x1b[B", 1}}, 2, {EscKey, ExtKey(scan::Down)}},
  };
  for (const auto& c : cases) {
    KeyDecoder dec;
    EXPECT_EQ(ShowAll(FeedAndTick(dec, c.feeds, c.tickAt)), ShowAll(c.want)) << c.what;
  }
}

// What the operator feels, in plain seconds: a lone Esc arrives within a tenth of a second, yet a
// sequence whose bytes come a few milliseconds apart is still read as one key.
TEST(KeyDecoder, LoneEscArrivesWithinATenthOfASecond) {
  struct Case {
    double tickAt;
    // These times are deliberately not derived from EscDelay: they hold the constant itself
    // between 0.02 s and about 0.1 s.
    bool arrived;
  } cases[] = {{0.005, false}, {0.02, false}, {0.1, true}};
  for (const auto& c : cases) {
    KeyDecoder dec;
    EXPECT_EQ(ShowAll(FeedAndTick(dec, {{"\x1b", 10.0}}, 10.0 + c.tickAt)),
              ShowAll(c.arrived ? std::vector<std::string>{EscKey} : std::vector<std::string>{}))
        << c.tickAt;
  }
  KeyDecoder dec;
  EXPECT_EQ(ShowAll(FeedAndTick(dec, {{"\x1b", 10.0}, {"[A", 10.02}}, 10.1)), ShowAll({ExtKey(scan::Up)}));
}

TEST(KeyDecoder, PendingDeadlineTellsWhenToWakeUp) {
  KeyDecoder d;
  // A negative deadline means that nothing is pending and no wake-up is needed.
  EXPECT_LT(d.PendingDeadline(), 0);
  d.Feed("\x1b", 100.0);
  EXPECT_DOUBLE_EQ(d.PendingDeadline(), 100.0 + KeyDecoder::EscDelay);
  EXPECT_FALSE(d.HasKey());
  // A tick at the very deadline must already complete the key, so a caller that sleeps until then
  // need not wait again.
  d.Tick(d.PendingDeadline());
  EXPECT_EQ(d.Next(), EscKey);
  EXPECT_LT(d.PendingDeadline(), 0);
  d.Feed("\x1b[1;", 200.0);
  EXPECT_GT(d.PendingDeadline(), 200.0);
  d.Feed("5D", 200.01);
  // The final byte completes Ctrl-Left without a tick and clears the deadline.
  EXPECT_EQ(d.Next(), ExtKey(scan::CtrlLeft));
  EXPECT_LT(d.PendingDeadline(), 0);
}

TEST(KeyDecoder, MouseReportsKeepPositionAndClicks) {
  KeyDecoder d;
  EXPECT_FALSE(d.TakeMouse().seen);
  // A click whose press and release both came before the station looked.
  d.Feed("\x1b[<0;10;5M\x1b[<0;10;5m", 0);
  // The press is kept until it is taken, although the release has already been read; the next take
  // then shows no button.
  MouseReport m = d.TakeMouse();
  EXPECT_TRUE(m.seen);
  EXPECT_EQ(m.col, 10);
  EXPECT_EQ(m.row, 5);
  EXPECT_EQ(m.buttons, 1);
  EXPECT_EQ(d.TakeMouse().buttons, 0);
  // Right button held while dragging; the wheel changes no button.
  d.Feed("\x1b[<2;3;4M\x1b[<34;20;7M\x1b[<64;21;8M", 0);
  // Code 2 presses the right button, 34 is the same button plus 32 for motion, and 64 is the
  // wheel, which still moves the position to 21,8.
  m = d.TakeMouse();
  EXPECT_EQ(m.buttons, 2);
  EXPECT_EQ(m.col, 21);
  EXPECT_EQ(m.row, 8);
  // Taking a report does not let go of a held button; only the release below does.
  EXPECT_EQ(d.TakeMouse().buttons, 2);
  d.Feed("\x1b[<2;21;8m", 0);
  EXPECT_EQ(d.TakeMouse().buttons, 0);
  // The older X10 form: press left at column 33, row 2, then release.
  d.Feed(std::string("\x1b[M") + char(32 + 0) + char(32 + 33) + char(32 + 2), 0);
  m = d.TakeMouse();
  EXPECT_EQ(m.col, 33);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.buttons, 1);
  // X10 code 3 is a release that does not say which button, so it has to clear the one held.
  d.Feed(std::string("\x1b[M") + char(32 + 3) + char(32 + 33) + char(32 + 2), 0);
  EXPECT_EQ(d.TakeMouse().buttons, 0);
  EXPECT_FALSE(d.HasKey());
}

TEST(KeyCodes, AltKeysAndScanCodes) {
  EXPECT_EQ(AltKey('a'), ExtKey(30));
  EXPECT_EQ(AltKey('Z'), ExtKey(44));
  EXPECT_EQ(AltKey('S'), ExtKey(31));
  // Codes above 127, such as 129 here and 132 below, come back right only if the byte is read as
  // unsigned.
  EXPECT_EQ(AltKey('0'), ExtKey(129));
  EXPECT_EQ(AltKey('!'), "");
  EXPECT_EQ(AltKey(char(0xE9)), "");
  EXPECT_EQ(ScanOf(ExtKey(scan::PgUp)), scan::PgUp);
  EXPECT_EQ(ScanOf(ExtKey(scan::CtrlPgUp)), 132);
  EXPECT_EQ(ScanOf("a"), 0);
  EXPECT_EQ(ScanOf(std::string(1, '\0')), 0);
  // Two bytes alone do not make an extended key: without the leading NUL this is text, as is a
  // two-byte UTF-8 character.
  EXPECT_EQ(ScanOf("ab"), 0);
}

}  // namespace
