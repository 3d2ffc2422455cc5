// The batch decoder: JSON strings that are always valid, the fields of each line of a monitor
// log (checked with a JSON parser), the options, and plain errors.
#include "decode/batch_decode.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/field_corpus.h"
#include "decode/json_fields.h"
#include "messaging/message_state.h"

namespace kelm {
namespace {

using testing::Extras;

// Tests the JSON string writer by direct calls and the decoder tool as a separate process. Decode
// feeds text to the tool through a shell command and returns its exit status, output and error
// text. CheckJson passes that output to a Python script that checks its structure, and Line picks
// out one line for checks of its contents. The tests need the built tool in BinaryDir, python3 on
// the path and a writable /tmp.
TEST(AppendJsonString, EscapesControlsAndStrayBytes) {
  struct Case {
    // These are strings with a length, not plain pointers, because one input starts with a zero
    // byte and would otherwise end there. That case also shows that 0x7f passes unescaped; JSON
    // requires escapes only below 0x20.
    std::string in, want;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\xc3\xa9", "\"\xc3\xa9\""},                              // well-formed UTF-8 stays
      {"\xe9t\xe9", "\"\\u00e9t\\u00e9\""},                      // Latin-1 bytes are escaped
      {"\xc3", "\"\\u00c3\""},                                   // a cut sequence
      {"\xe0\x80\xaf", "\"\\u00e0\\u0080\\u00af\""},             // overlong form
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},              // four bytes
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    // The function adds to what is already there, quotes included, so each case starts with an
    // empty string.
    std::string out;
    AppendJsonString(out, c.in);
    EXPECT_EQ(out, c.want);
  }
}

// Long strings go out a block of plain bytes at a time, the last bytes in a block that overlaps
// what was written: each escape comes out the same wherever it stands, inside a block, across a
// block's end or in the tail, in strings of every length around the block's, alone or with a
// second escape close behind (the short run between them written byte by byte).
TEST(AppendJsonString, EscapesAlikeAtEveryPlaceOfALongString) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"\"", "\\\""},        {"\\", "\\\\"},
      {"\x1f", "\\u001f"},    {" ~", " ~"},
      {"\x7f", "\x7f"},        {"\x80", "\\u0080"},
      {"\xc3\xa9", "\xc3\xa9"}, {"\xe2\x82\xac", "\xe2\x82\xac"},
      {"\xff", "\\u00ff"},    {"\xc3(", "\\u00c3("},
  };
  const std::string plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij";
  for (const auto& c : cases)
    for (size_t length = 0; length <= 40; ++length)
      for (size_t at = 0; at <= length; ++at)
        for (size_t gap : {size_t(0), size_t(1), size_t(3), size_t(40)}) {
          const std::string before = plain.substr(0, at), after = plain.substr(at, length - at);
          const size_t second = std::min(gap, after.size());  // gap 40: no second escape
          const bool two = gap < 40;
          const std::string in =
              before + c.in + after.substr(0, second) + (two ? "\"" : "") + after.substr(second);
          std::string out = "x";  // appended after what is there
          AppendJsonString(out, in);
          EXPECT_EQ(out, "x\"" + before + c.want + after.substr(0, second) + (two ? "\\\"" : "") +
                             after.substr(second) + "\"")
              << length << " " << at << " " << gap;
        }
}

std::string BinaryDir() {
  // The environment variable takes precedence over the path compiled in, so the tests can be
  // pointed at a tool in another directory.
  const char* env = std::getenv("KELM_BINARY_DIR");
  return env ? env : KELM_BINARY_DIR;
}

struct ToolRun {
  // Holds -1 until a normal exit supplies a real code.
  int status = -1;
  std::string out, err;
};

// Runs the decoder tool with a shell command line; standard output and error are captured.
ToolRun Decode(const std::string& args, const std::string& input = "") {
  // These are arrays because mkstemp writes the final name over the Xs; a pointer to a literal
  // would not be writable.
  char inName[] = "/tmp/kelm-decode-in-XXXXXX", errName[] = "/tmp/kelm-decode-err-XXXXXX";
  close(mkstemp(inName));
  close(mkstemp(errName));
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before the command reads it.
  std::ofstream(inName, std::ios::binary) << input;
  // The arguments go in unquoted, so the shell splits them into separate options. Input and error
  // text go through files because popen connects only one direction, used here for the output.
  const std::string cmd = BinaryDir() + "/kelmdecode " + args + " < " + inName + " 2> " + errName;
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The output has been read to its end by now, so the tool can't be stuck on a full pipe while
  // this waits for it.
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errName);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  unlink(inName);
  unlink(errName);
  return r;
}

// Checks every output line with a JSON parser: one object per input line, in order, with exactly
// the decoder's fields of the right types. Returns the checker's complaint, "" when all is well.
std::string CheckJson(const std::string& output, int lines) {
  char name[] = "/tmp/kelm-decode-json-XXXXXX";
  close(mkstemp(name));
  std::ofstream(name, std::ios::binary) << output;
  const std::string script =
      "import json,sys\n"
      "keys=['n','tag','call','row','lat','lon','symbol','course','speed','status']\n"
      "extra=['altitude','range','phg','weather','object','item','message','telemetry']\n"
      "rows=[json.loads(l) for l in open(sys.argv[1],encoding='utf-8')]\n"
      "assert len(rows)==int(sys.argv[2]), ('lines',len(rows))\n"
      "for i,r in enumerate(rows):\n"
      "  assert list(r)[:len(keys)]==keys, r\n"
      "  more=list(r)[len(keys):]\n"
      "  assert more==[k for k in extra if k in more], r\n"
      "  for k in more: assert r[k] is not None, r\n"
      "  assert r['n']==i+1, r\n"
      "  assert isinstance(r['tag'],str)\n"
      "  for k in ('call','row','symbol','status'): assert r[k] is None or isinstance(r[k],str), r\n"
      "  for k in ('lat','lon'): assert r[k] is None or isinstance(r[k],float), r\n"
      "  for k in ('course','speed'): assert r[k] is None or isinstance(r[k],int), r\n"
      "  assert (r['call'] is None)==(r['row'] is None), r\n"
      "  assert r['symbol'] is None or len(r['symbol'])==2, r\n";
  char scriptName[] = "/tmp/kelm-decode-check-XXXXXX";
  close(mkstemp(scriptName));
  std::ofstream(scriptName) << script;
  const std::string cmd =
      "python3 " + std::string(scriptName) + " " + name + " " + std::to_string(lines) + " 2>&1";
  std::string complaint;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) complaint.append(buf, n);
  const int st = pclose(p);
  unlink(name);
  unlink(scriptName);
  if (st != 0 && complaint.empty()) complaint = "checker failed";
  return complaint;
}

// Line `n` (from 1) of the output.
std::string Line(const std::string& out, int n) {
  size_t at = 0;
  // Each round moves just past one line end. For "a\nb\n" and n = 2, one round sets the position
  // to 2.
  for (int i = 1; i < n && at != std::string::npos; ++i) at = out.find('\n', at) + 1;
  // The length runs up to the next line end. On a last line without one, find gives the largest
  // value and substr takes everything that remains.
  return out.substr(at, out.find('\n', at) - at);
}

TEST(BatchDecode, MonitorLogGivesOneValidObjectPerLine) {
  const std::string log =
      "N0CALL-9>KELM,WIDE*:!4903.50N/07201.75W>088/036Mobile\r\n"
      "N0CALL-9>KELM,WIDE*:!4903.50N/07201.75W>088/036Mobile\r\n"
      "N1ABC>KELM:>Net tonight at 8\n"
      "W1XYZ>KELM,RELAY:@092345z3330.00S/15115.00E_\n"
      "N2GRID>KELM:[FN20XL]\n"
      "N3LAT>BEACON:\xe9t\xe9 \"quoted\" \\ text\x01\n"
      "\n"
      "junk without a header\n"
      "N4OBJ>KELM:;LEADER   *092345z4903.50N/07201.75W>Trip\n"
      "N0CALL>QXZ:>unknown destination\n" +
      std::string(300, 'X') + "\n" + "N5LAST>KELM:!4903.50N/07201.75W-no newline at the end";
  const ToolRun r = Decode("--time 2027-01-21T14:05:00Z --seed 5", log);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(CheckJson(r.out, 12), "");
  // The row carries the receive time, day 21 at 14:05, as 211405z. The latitude is 49 + 3.5/60 =
  // 49.058333, and its last digit shows as 4 because the value is held in single precision. West
  // is negative: 72 + 1.75/60 gives -72.029167.
  EXPECT_EQ(
      Line(r.out, 1),
      "{\"n\":1,\"tag\":\"Pos:\",\"call\":\"N0CALL-9\",\"row\":\"N0CALL-9  "
      "!211405z4903.50N/07201.75W>088/036Mobile\",\"lat\":49.058334,\"lon\":-72.029167,\"symbol\":\"/>\","
      "\"course\":88,\"speed\":36,\"status\":null}");
  // The second line repeats the first with no time in between, so it is reported as a duplicate
  // and has no call or row.
  EXPECT_NE(Line(r.out, 2).find("\"tag\":\"DUP:\",\"call\":null"), std::string::npos);
  EXPECT_NE(Line(r.out, 3).find("\"tag\":\"New:\",\"call\":\"N1ABC\""), std::string::npos);
  EXPECT_NE(Line(r.out, 3).find("\"lat\":null"), std::string::npos);
  EXPECT_NE(Line(r.out, 3).find("\"status\":\">Net tonight at 8\""), std::string::npos);
  // South is negative and east positive: 3330.00S is -(33 + 30/60) = -33.5 and 15115.00E is 151 +
  // 15/60 = 151.25.
  EXPECT_NE(Line(r.out, 4).find("\"lat\":-33.500000,\"lon\":151.250000,\"symbol\":\"/_\""),
            std::string::npos);
  EXPECT_NE(Line(r.out, 5).find("\"tag\":\"GdSq\""), std::string::npos);
  EXPECT_NE(Line(r.out, 6).find("\\u00e9t\\u00e9 \\\"quoted\\\" \\\\ text\\u0001"), std::string::npos);
  EXPECT_NE(Line(r.out, 8).find("\"tag\":\"No>:\""), std::string::npos);
  EXPECT_NE(Line(r.out, 10).find("\"tag\":\"To?\",\"call\":null"), std::string::npos);
  EXPECT_NE(Line(r.out, 11).find("\"tag\":\"Long\""), std::string::npos);
  EXPECT_NE(Line(r.out, 12).find("\"call\":\"N5LAST\""), std::string::npos);
}

// A line that stores no position shows the position its station's row holds: none for a station
// first heard without one, the stored one for a station heard before with one (the row read anew,
// in either order of the two lines' records).
TEST(BatchDecode, ALineWithoutAPositionShowsTheOneTheRowHolds) {
  struct Case {
    std::string log, last;  // the last record holds `last`
  } cases[] = {
      {"N1ABC>KELM:>status first\n", "\"lat\":null,\"lon\":null,\"symbol\":null"},
      {"N1ABC>KELM:>status first\nN1ABC>KELM:>status again\n", "\"lat\":null,\"lon\":null,\"symbol\":null"},
      {"N0CALL-9>KELM:!4903.50N/07201.75W>Mobile\nN0CALL-9>KELM:>status after\n",
       "\"lat\":49.058334,\"lon\":-72.029167,\"symbol\":\"/>\""},
      {"N0CALL-9>KELM:>status before\nN0CALL-9>KELM:!3330.00S/15115.00E_\nN0CALL-9>KELM:>and after\n",
       "\"lat\":-33.500000,\"lon\":151.250000,\"symbol\":\"/_\""},
  };
  for (const auto& c : cases) {
    const ToolRun r = Decode("--time 2027-01-21T14:05:00Z", c.log);
    ASSERT_EQ(r.status, 0) << r.err;
    const int lines = int(std::count(c.log.begin(), c.log.end(), '\n'));
    EXPECT_NE(Line(r.out, lines).find(c.last), std::string::npos) << c.log << "\n" << r.out;
  }
}

// Each decoded field only when the line carried it, in its unit: one line of each form.
TEST(BatchDecode, DecodedFieldsOnlyWhenTheLineCarriesThem) {
  struct Case {
    std::string line, extras;
  };
  const Case cases[] = {
      {"N0CALL-9>KELM,WIDE*:!4903.50N/07201.75W>088/036/A=001234 Mobile", ",\"altitude\":1234"},
      {"N0CALL-9>KELM:>status only", ""},  // the earlier row's altitude is not this line's
      {"N0LOW>KELM:!4903.50N/07201.75W>/A=-00012", ",\"altitude\":-12"},
      {"N0ALT>KELM:!4903.50N/07201.75W>/A=12x456", ""},
      {"N1WX>KELM:@092345z4903.50N/07201.75W_220/004g005t077r001p002P003h50b09900wRSW",
       ",\"weather\":{\"wind_direction\":220,\"wind_speed\":4,\"wind_gust\":5,\"temperature\":77,"
       "\"rain_hour\":1,\"rain_day\":2,\"rain_midnight\":3,\"humidity\":50,\"pressure\":9900}"},
      {"N2WX>KELM:!4903.50N/07201.75W_.../...g...t-05h00", ",\"weather\":{\"temperature\":-5,\"humidity\":100}"},
      {"N2WX>KELM:_10090556c090s010g015t032r...p...P...h..b.....",
       ",\"weather\":{\"wind_direction\":90,\"wind_speed\":10,\"wind_gust\":15,\"temperature\":32}"},
      {"N3PHG>KELM:!4903.50N/07201.75W#PHG5132/digi",
       ",\"phg\":{\"power\":25,\"height\":20,\"gain\":3,\"directivity\":90}"},
      {"N3RNG>KELM:!4903.50N/07201.75W#RNG0050 range", ",\"range\":50"},
      {"N7CMP>KELM:!/5L!!<*e7>{?!", ",\"range\":20"},          // the compressed range byte "{"
      {"N7CMP>KELM:=/5L!!<*e7OS]S", ",\"altitude\":10005"},   // 1.002^(50 x 91 + 60) feet
      {"N8MIC>S32U6T,WIDE1-1:`(_fn\"Oj/\"4{}Hello", ",\"altitude\":328"},  // Mic-E: 100 m
      {"N4OBJ>KELM:;LEADER   *092345z4903.50N/07201.75W>Trip", ",\"object\":{\"name\":\"LEADER\",\"killed\":false}"},
      {"N4OBJ>KELM:;LEADER   _092345z4903.50N/07201.75W>Trip", ",\"object\":{\"name\":\"LEADER\",\"killed\":true}"},
      {"N4OBJ>KELM:)AID#2!4903.50N/07201.75W-item", ",\"item\":{\"name\":\"AID#2\",\"killed\":false}"},
      {"N5MSG>KELM::N0CALL-9 :hello{10512}", ",\"message\":{\"to\":\"N0CALL-9\",\"text\":\"hello\",\"number\":\"10512\"}"},
      {"N5MSG>KELM::N0CALL-9 :Grid FN20{12}34",
       ",\"message\":{\"to\":\"N0CALL-9\",\"text\":\"Grid FN20\",\"number\":\"12\",\"ack\":\"34\"}"},
      {"N5MSG>KELM::N0CALL   :ack12", ",\"message\":{\"to\":\"N0CALL\",\"ack\":\"12\"}"},
      {"N5MSG>KELM::N0CALL   :rej7", ",\"message\":{\"to\":\"N0CALL\",\"rej\":\"7\"}"},
      {"N5MSG>KELM::N0CALL   :no number", ",\"message\":{\"to\":\"N0CALL\",\"text\":\"no number\"}"},
      {"N5MSG>KELM::BLN1     :bulletin text", ",\"message\":{\"to\":\"BLN1\",\"text\":\"bulletin text\"}"},
      {"N6TLM>KELM:T#48,143,7.5,0,---,255,01101001",
       ",\"telemetry\":{\"sequence\":\"48\",\"values\":[143,7.5,0,null,255],\"bits\":\"01101001\"}"},
      {"N6TLM>KELM:T#007,1,2", ",\"telemetry\":{\"sequence\":\"007\",\"values\":[1,2]}"},
      // Whole numbers in their shortest form: plain digits below 100000, then an exponent.
      {"N6TLM>KELM:T#9,99999,100000,-0,-12,12.0,1",
       ",\"telemetry\":{\"sequence\":\"9\",\"values\":[99999,1e+05,-0,-12,12],\"bits\":\"1\"}"},
      {"N6TLM>KELM:T#no commas", ""},
  };
  std::string log;
  for (const auto& c : cases) log += c.line + "\n";
  const ToolRun r = Decode("--time 2027-01-21T14:05:00Z --step 11", log);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(CheckJson(r.out, int(std::size(cases))), "");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Extras(Line(r.out, int(i + 1))), cases[i].extras) << cases[i].line;
}

TEST(BatchDecode, OptionsStepAndSettings) {
  const std::string twice = "N0CALL>KELM:!4903.50N/07201.75W-\nN0CALL>KELM:!4903.50N/07201.75W-\n";
  EXPECT_NE(Line(Decode("--time 2027-01-21T14:05:00Z", twice).out, 2).find("DUP:"), std::string::npos);
  // Eleven seconds between lines are enough for the same packet to count as a new position report.
  EXPECT_NE(Line(Decode("--time 2027-01-21T14:05:00Z --step 11", twice).out, 2).find("Pos:"),
            std::string::npos);
  // The receive time stamp follows --time and --step.
  EXPECT_NE(Line(Decode("--time=2027-03-02T23:59:30Z --step 40", twice).out, 1).find("!030000z"),
            std::string::npos);
  const std::string other = "N0CALL>QXZ:>unknown destination\n";
  EXPECT_NE(Decode("", other).out.find("\"tag\":\"To?\""), std::string::npos);
  // With this filter off, the packet for an unknown destination is decoded as a new station
  // instead of being turned away.
  EXPECT_NE(Decode("--set OtherFilterOn=0", other).out.find("\"tag\":\"New:\""), std::string::npos);
  // The own call from --set: its packets are recognised as heard back.
  EXPECT_NE(Decode("--set MyCall=N0CALL", other).out.find("\"tag\":\"My:\""), std::string::npos);
  // Standard input by name.
  EXPECT_NE(Decode("-", other).out.find("\"n\":1"), std::string::npos);
}

TEST(BatchDecode, EveryByteValueStillGivesValidJson) {
  std::string log;
  for (int c = 0; c < 256; ++c) {
    // A line feed would split the packet in two, so it is left out. The other 255 values give two
    // lines each, the 510 expected below.
    if (c == '\n') continue;
    log += "N0CALL>KELM:>byte " + std::string(1, char(c)) + std::string(3, char(c)) + "\n";
    // Here the byte stands in front of the call and inside the longitude, so the header and
    // position fields meet it as well as free text.
    log += std::string(1, char(c)) + "N" + std::to_string(c) + ">KELM:!4903.50N/0720" +
           std::string(1, char(c)) + ".75W-\n";
  }
  const ToolRun r = Decode("--time 2027-01-21T14:05:00Z --step 11", log);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(CheckJson(r.out, 510), "");
}

TEST(BatchDecode, PlainErrors) {
  const ToolRun missing = Decode("/nonexistent/monitor.log");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "kelmdecode: cannot read /nonexistent/monitor.log: No such file or directory\n");
  const ToolRun dir = Decode("/tmp");
  EXPECT_EQ(dir.status, 2);
  EXPECT_EQ(std::count(dir.err.begin(), dir.err.end(), '\n'), 1);
  for (const char* bad : {"--time 2027-01-21", "--step -1", "--seed x", "--set NoSuchSetting=1",
                          "--set TncType=abc", "--frobnicate", "a.log b.log", "--set"}) {
    const ToolRun r = Decode(bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad;
  }
}

// Every program refuses a setting as the station does: naming itself, the setting and the value
// (a secret masked), and why, with the range.
TEST(BatchDecode, ASettingIsRefusedAsTheStationRefusesIt) {
  const std::string bin = BinaryDir();
  const struct {
    std::string program, shown;
  } programs[] = {{bin + "/kelm", "kelm"}, {bin + "/kelm --decode", "kelm --decode"}, {bin + "/kelmdecode", "kelmdecode"}};
  const struct {
    const char *set, *said;
  } cases[] = {
      {"PathLengthLimit=3", "--set PathLengthLimit=3: PathLengthLimit must be from 4 to 62 (or 0)"},
      {"FeedPasscode=12x45", "--set FeedPasscode=****5: FeedPasscode must be the number"},
      {"TncBuad=9600", "--set TncBuad=9600: no such setting; did you mean TncBaud?"},
  };
  for (const auto& p : programs)
    for (const auto& c : cases) {
      FILE* run = popen((p.program + " --set " + c.set + " </dev/null 2>&1").c_str(), "r");
      std::string said;
      char buf[512];
      for (size_t n; (n = fread(buf, 1, sizeof buf, run)) > 0;) said.append(buf, n);
      const int st = pclose(run);
      EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2) << p.shown << " " << c.set;
      EXPECT_EQ(said.rfind(p.shown + ": " + c.said, 0), 0u) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// The batch decoder keeps none of the history only the station's pages, logs and answers read
// (headers, activity, track memory, chronological list, traffic ring): its records are the same
// byte for byte as with that history kept, over every kind of line and a full, overflowing table
// (with traffic between other stations heard again and again).
TEST(BatchDecode, TheRecordsAreTheSameWithoutTheStationsHistory) {
  std::vector<std::string> lines;
  for (const auto& f : testing::FieldCorpus(7).Make(3000)) lines.push_back(f.line);
  for (int i = 0; i < 400; ++i)
    lines.push_back("N" + std::to_string(i % 37) + "TFC>KELM,WIDE*::N1OTHER  :net at " + std::to_string(i % 5) + "{" +
                    std::to_string(i % 7) + "");
  auto run = [&](bool keepHistory) {
    BatchSetup setup;
    setup.sets = {{"MyCall", testing::FieldCorpus::OwnCall}, {"PrinterLogMask", "2"}};
    setup.startEpoch = 1800540300;
    setup.step = 11;
    setup.keepHistory = keepHistory;
    size_t next = 0;
    std::string records, error;
    EXPECT_EQ(DecodeLines(
                  setup, [&](std::string& l) { return next < lines.size() && (l = lines[next++], true); },
                  [&](std::string_view r) { return records.append(r), true; }, error),
              0);
    return records;
  };
  const std::string kept = run(true);
  EXPECT_GT(G.dec.ChronoCount, 0);
  EXPECT_GT(G.dec.TrackCount, 0);
  EXPECT_NE(G.msg.TrafficLines[1].Trimmed(), "");
  const std::string skipped = run(false);
  EXPECT_EQ(G.dec.ChronoCount, 0) << "the history was not kept";
  EXPECT_EQ(G.dec.TrackCount, 0);
  EXPECT_EQ(G.msg.TrafficLines[1].Trimmed(), "");
  EXPECT_EQ(std::count(skipped.begin(), skipped.end(), '\n'), long(lines.size()));
  EXPECT_TRUE(kept == skipped) << "the records differ";
}

}  // namespace
}  // namespace kelm
