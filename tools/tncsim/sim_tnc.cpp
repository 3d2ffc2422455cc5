// The simulated TNC's command interpreter and converse mode (see sim_tnc.h).
#include "sim_tnc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

namespace tncsim {

namespace {

// Interprets the bytes a station writes to a simulated TNC and produces its screen output and
// transmitted frames. Input hands each byte to the command or the converse handler. Finished
// command lines go to RunCommand, which looks them up in the table and changes the text settings
// in values_, while converse lines become frames in SendFrame. The other methods read those
// settings at the moment of use, so a change takes effect at once. Output and frames pile up until
// the caller takes them. Beacons go out only when the caller runs Tick, on the same clock as
// Input.
enum class Kind { Call, Unproto, Text, Beacon, OnOff, Number, Value, Converse, Disconnect, Connect, Display,
                  Heard, Daytime, Restart, Help };

// The kind selects the branch in RunCommand. For kinds that hold no setting, the constructor skips
// the initial text.
struct Command {
  const char* name;  // full name, as the TNC shows it
  size_t minLen;     // shortest abbreviation accepted
  Kind kind;
  const char* initial;  // value after power-up
};

// In matching order: the first command the typed word abbreviates wins.
constexpr std::array<Command, 41> Commands{{
    {"MYCALL", 2, Kind::Call, "NOCALL"},     {"MYALIAS", 3, Kind::Text, ""},
    {"UNPROTO", 1, Kind::Unproto, "CQ"},     {"BTEXT", 2, Kind::Text, ""},
    {"BKONDEL", 2, Kind::OnOff, "ON"},       {"BEACON", 1, Kind::Beacon, "EVERY 0"},
    {"DISCONNE", 1, Kind::Disconnect, ""},   {"DAYTIME", 2, Kind::Daytime, ""},
    {"DISPLAY", 4, Kind::Display, ""},       {"DWAIT", 2, Kind::Number, "0"},
    {"CONNECT", 1, Kind::Connect, ""},       {"CONVERSE", 4, Kind::Converse, ""},
    {"CONOK", 4, Kind::OnOff, "ON"},         {"TRANS", 1, Kind::Converse, ""},
    {"TXDELAY", 2, Kind::Number, "30"},      {"ECHO", 1, Kind::OnOff, "ON"},
    {"FLOW", 1, Kind::OnOff, "ON"},          {"FULL", 2, Kind::OnOff, "OFF"},
    {"FRACK", 2, Kind::Number, "3"},         {"XFLOW", 1, Kind::OnOff, "ON"},
    {"AUTOLF", 2, Kind::OnOff, "ON"},        {"AX25", 2, Kind::OnOff, "ON"},
    {"ALFDISP", 3, Kind::OnOff, "ON"},       {"LFADD", 2, Kind::OnOff, "OFF"},
    {"SCREENLN", 2, Kind::Number, "80"},     {"SLOTTIME", 2, Kind::Number, "10"},
    {"MAXFRAME", 3, Kind::Number, "4"},      {"MCOM", 4, Kind::OnOff, "OFF"},
    {"MCON", 4, Kind::OnOff, "OFF"},         {"MRPT", 2, Kind::OnOff, "ON"},
    {"MSTAMP", 2, Kind::OnOff, "OFF"},       {"MXMIT", 2, Kind::OnOff, "OFF"},
    {"MPROTO", 2, Kind::OnOff, "OFF"},       {"MHEARD", 2, Kind::Heard, ""},
    {"MONITOR", 1, Kind::Value, "ON"},       {"HEADERLN", 3, Kind::OnOff, "OFF"},
    {"HBAUD", 2, Kind::Number, "1200"},      {"HELP", 4, Kind::Help, ""},
    {"VHF", 1, Kind::OnOff, "ON"},           {"PACLEN", 1, Kind::Number, "128"},
    {"RESTART", 7, Kind::Restart, ""},
}};

constexpr size_t MaxConverseLine = 256;  // a longer line is sent as it stands and a new one begun

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Expects an upper-case word. Both the minimum length and the table order settle clashes: "CON"
// gives CONNECT, since CONVERSE needs four letters, while "CONV" fails to match CONNECT and
// reaches CONVERSE. A word longer than the full name matches nothing, so "DISCONNECT" is unknown
// although "DISCONNE" is known.
const Command* FindCommand(const std::string& word) {
  // K is not a prefix of CONVERSE, so the table scan alone would not find it.
  if (word == "K") return FindCommand("CONVERSE");
  for (const Command& c : Commands) {
    const std::string_view name = c.name;
    if (word.size() >= c.minLen && word.size() <= name.size() && name.substr(0, word.size()) == word) return &c;
  }
  return nullptr;
}

// A call sign the TNC accepts: 1 to 6 letters and digits, optionally "-" and an SSID 0-15.
bool ValidCall(const std::string& call) {
  const size_t dash = call.find('-');
  // With no dash, find gives npos and substr returns the whole call.
  const std::string base = call.substr(0, dash);
  if (base.empty() || base.size() > 6) return false;
  for (char c : base)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  if (dash == std::string::npos) return true;
  const std::string ssid = call.substr(dash + 1);
  if (ssid.empty() || ssid.size() > 2) return false;
  for (char c : ssid)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // At most two digits get this far, so stoi cannot throw; "15" passes and "16" fails.
  return std::stoi(ssid) <= 15;
}

// "DEST [VIA D1,D2...]" normalised; false when a call in it is not valid.
bool ParseUnproto(const std::string& arg, std::string& to, std::string& path) {
  // Commas become spaces, so "cq via r1,r2" splits into CQ, VIA, R1 and R2, giving to "CQ" and
  // path "R1,R2". Repeated separators yield no empty words.
  std::string s = Upper(arg);
  for (char& c : s)
    if (c == ',') c = ' ';
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  // On failure the outputs may be untouched or partly filled, so a caller storing the result must
  // test the return value first.
  if (words.empty() || !ValidCall(words[0])) return false;
  to = words[0];
  path.clear();
  size_t k = 1;
  // VIA is optional and skipped only directly after the destination; anywhere later it is taken as
  // a call.
  if (k < words.size() && (words[k] == "VIA" || words[k] == "V")) ++k;
  for (; k < words.size(); ++k) {
    if (!ValidCall(words[k]) || words.size() - 1 > 9) return false;
    path += (path.empty() ? "" : ",") + words[k];
  }
  return true;
}

}  // namespace

std::string Frame::MonitorLine() const { return from + ">" + to + (path.empty() ? "" : "," + path) + ":" + text; }

SimTnc::SimTnc() {
  // Only commands that hold a value get an entry, which keeps actions such as HELP out of the
  // DISPLAY listing. MyCall relies on this too, because at() throws if MYCALL is absent.
  for (const Command& c : Commands)
    if (c.kind != Kind::Converse && c.kind != Kind::Disconnect && c.kind != Kind::Connect &&
        c.kind != Kind::Display && c.kind != Kind::Heard && c.kind != Kind::Daytime && c.kind != Kind::Restart &&
        c.kind != Kind::Help)
      values_[c.name] = c.initial;
}

std::string SimTnc::Value(const std::string& name) const {
  // Uses find rather than operator[], so asking for an unknown name does not create a setting that
  // DISPLAY would then list.
  auto it = values_.find(name);
  return it == values_.end() ? "" : it->second;
}

std::string SimTnc::Eol() const { return Value("AUTOLF") == "ON" ? "\r\n" : "\r"; }

void SimTnc::Input(std::string_view bytes, double now) {
  // The mode is tested again for each byte, because a command can change it midway: in
  // "K\rhello\r" the first line is a command and the second is sent as a frame.
  for (char c : bytes) {
    if (commandMode_)
      CommandChar(c, now);
    else
      ConverseChar(c, now);
  }
}

void SimTnc::CommandChar(char c, double now) {
  const bool echo = Value("ECHO") == "ON";
  if (c == '\x03') {
    line_.clear();
    commands_.push_back({now, "^C"});
    Print(Eol() + "cmd:");
  } else if (c == '\r') {
    Print(Eol());
    // The line is copied and line_ emptied before the command runs, since converse mode collects
    // its text in the same buffer.
    const std::string line = line_;
    line_.clear();
    commands_.push_back({now, line});
    RunCommand(line, now);
  } else if (c == '\b' || c == 127) {
    if (!line_.empty()) {
      line_.pop_back();
      if (echo) Print("\b \b");
    }
  } else if (static_cast<unsigned char>(c) >= 32 && line_.size() < 256) {
    line_ += c;
    if (echo) Print(std::string(1, c));
  }
}

void SimTnc::ConverseChar(char c, double now) {
  if (c == '\x03') {
    // Text typed but not yet ended with a return is discarded, not sent.
    line_.clear();
    commandMode_ = true;
    commands_.push_back({now, "^C"});
    Print(Eol() + "cmd:");
    return;
  }
  const bool echo = Value("ECHO") == "ON";
  if (c == '\r') {
    if (echo) Print(Eol());
    std::string line;
    line.swap(line_);
    SendFrame(std::move(line));
    return;
  }
  if (c == '\b' || c == 127) {
    if (!line_.empty()) line_.pop_back();
    return;
  }
  if (static_cast<unsigned char>(c) < 32) return;
  line_ += c;
  if (echo) Print(std::string(1, c));
  // With 300 characters and a return, the first 256 go out as one frame and the other 44 as a
  // second. After exactly 256, the return finds an empty line and SendFrame sends nothing more.
  if (line_.size() >= MaxConverseLine) {
    std::string line;
    line.swap(line_);
    SendFrame(std::move(line));
  }
}

void SimTnc::SendFrame(std::string text) {
  // Port-switch codes of dual-port TNCs lead the line: "~a" or "|0" the second port, "|A" the first.
  for (;;) {
    if (text.rfind("~a", 0) == 0 || text.rfind("|0", 0) == 0) {
      radioPort_ = 2;
    } else if (text.rfind("|A", 0) == 0) {
      radioPort_ = 1;
    } else {
      break;
    }
    text.erase(0, 2);
  }
  // A line holding only a port code switches the port without sending a frame.
  if (text.empty()) return;
  std::string to, path;
  ParseUnproto(Value("UNPROTO"), to, path);
  frames_.push_back(Frame{MyCall(), to, path, std::move(text), radioPort_});
}

void SimTnc::EnterConverse() {
  commandMode_ = false;
  // Held lines come out in order of arrival, already formatted with the settings in force when
  // they were heard.
  for (const std::string& l : held_) Print(l);
  held_.clear();
}

void SimTnc::RunCommand(const std::string& typed, double now) {
  const std::string line = Trim(typed);
  auto prompt = [this] { Print("cmd:"); };
  auto reply = [this](const std::string& s) { Print(s + Eol()); };
  if (line.empty()) return prompt();
  // Tested before the table lookup, which would answer these codes with "?EH".
  if (line[0] == '~' || line[0] == '|') {  // port-switch codes of dual-port TNCs
    radioPort_ = (line == "|A") ? 1 : 2;
    return prompt();
  }
  const size_t sp = line.find(' ');
  const std::string word = Upper(line.substr(0, sp));
  const std::string arg = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
  const Command* cmd = FindCommand(word);
  if (!cmd) {
    reply("?EH");
    return prompt();
  }
  const std::string name = cmd->name;
  switch (cmd->kind) {
    // Returns without the prompt, as the TNC is no longer in command mode; the other branches
    // break and reach the prompt at the end.
    case Kind::Converse: EnterConverse(); return;
    case Kind::Disconnect: reply("*** not connected"); break;
    case Kind::Connect: reply(arg.empty() ? "?EH" : "*** retry count exceeded"); break;
    case Kind::Daytime: {
      const std::time_t t = std::time(nullptr);
      char buf[32];
      std::strftime(buf, sizeof buf, "%m/%d/%y %H:%M:%S", std::localtime(&t));
      reply(buf);
      break;
    }
    case Kind::Display:
      for (const auto& [n, v] : values_) reply(n + " " + v);
      break;
    case Kind::Heard: reply("Heard list is kept by the station, not by this TNC"); break;
    case Kind::Restart: reply("TNCSIM simulated TAPR-compatible TNC"); break;
    case Kind::Help: {
      std::string all;
      for (const Command& c : Commands) all += std::string(c.name) + " ";
      reply(all);
      break;
    }
    default: {
      std::string& value = values_[name];
      // Must be a copy: value is a reference into the map and is overwritten before the "was"
      // reply is printed.
      const std::string old = value;
      // An argument left empty after trimming asks for the current value and changes nothing.
      if (arg.empty()) {
        reply(name + " " + value);
        break;
      }
      if (cmd->kind == Kind::Call) {
        const std::string call = Upper(arg);
        if (!ValidCall(call)) {
          reply("?bad");
          break;
        }
        value = call;
      } else if (cmd->kind == Kind::Unproto) {
        std::string to, path;
        if (!ParseUnproto(arg, to, path)) {
          reply("?bad");
          break;
        }
        value = to + (path.empty() ? "" : " VIA " + path);
      } else if (cmd->kind == Kind::Text) {
        value = name == "MYALIAS" ? Upper(arg) : arg;
      } else if (cmd->kind == Kind::Beacon) {
        const std::string a = Upper(arg);
        const size_t s = a.find(' ');
        const std::string how = a.substr(0, s), n = s == std::string::npos ? "" : Trim(a.substr(s + 1));
        // Either word may be shortened to any leading part, so "E 30" means EVERY 30.
        const bool every = std::string("EVERY").rfind(how, 0) == 0, after = std::string("AFTER").rfind(how, 0) == 0;
        if ((!every && !after) || n.empty() || n.find_first_not_of("0123456789") != std::string::npos ||
            n.size() > 4) {
          reply("?bad");
          break;
        }
        value = std::string(every ? "EVERY " : "AFTER ") + std::to_string(std::stoi(n));
        // The number counts tens of seconds: "EVERY 030" is stored as "EVERY 30" and gives 300
        // seconds, with the first beacon one full interval from now. Zero turns the beacon off.
        // The interval is set only here, so changing BEACON through Set alters the shown text but
        // not the interval.
        beaconEvery_ = std::stoi(n) * 10.0;
        nextBeacon_ = beaconEvery_ > 0 ? now + beaconEvery_ : 0;
      } else if (cmd->kind == Kind::OnOff) {
        const std::string a = Upper(arg);
        if (a != "ON" && a != "OFF" && a != "YES" && a != "NO") {
          reply("?bad");
          break;
        }
        value = (a == "ON" || a == "YES") ? "ON" : "OFF";
      } else if (cmd->kind == Kind::Number) {
        if (arg.find_first_not_of("0123456789") != std::string::npos || arg.size() > 6) {
          reply("?bad");
          break;
        }
        // Going through a number drops leading zeros, so "030" is stored as "30"; the six-digit
        // limit keeps stol in range.
        value = std::to_string(std::stol(arg));
      } else {
        value = Upper(arg);
      }
      reply(name + " was " + old);
      break;
    }
  }
  prompt();
}

void SimTnc::Heard(std::string_view monitorLine, bool lineEnd) {
  // MONITOR is checked on arrival, so turning it off later does not remove lines already held.
  const std::string mon = Value("MONITOR");
  if (mon == "OFF" || mon == "0") return;
  std::string text = FormatMonitor(monitorLine) + (lineEnd ? Eol() : "");
  if (commandMode_)
    held_.push_back(std::move(text));
  else
    Print(text);
}

std::string SimTnc::FormatMonitor(std::string_view line) const {
  // Splits at the first colon, so further colons stay in the payload; a line without one is
  // returned unchanged.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::string(line);
  std::string header(line.substr(0, colon));
  const std::string payload(line.substr(colon + 1));
  if (Value("MRPT") == "OFF") {
    // Cuts from the first comma to the end of the header, turning "A>B,R1,R2" into "A>B". This has
    // to precede the time stamp, which would otherwise be cut off as well.
    const size_t comma = header.find(',');
    if (comma != std::string::npos) header.erase(comma);
  }
  if (Value("MSTAMP") == "ON") {
    const std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, " [%m/%d/%y %H:%M:%S]", std::localtime(&t));
    header += buf;
  }
  if (Value("HEADERLN") == "ON") return header + ":" + Eol() + payload;
  return header + ":" + payload;
}

double SimTnc::Tick(double now) {
  if (nextBeacon_ > 0 && now >= nextBeacon_) {
    const std::string text = Value("BTEXT");
    // With an empty BTEXT nothing is sent, but the schedule still moves on.
    if (!text.empty()) {
      std::string to, path;
      ParseUnproto(Value("UNPROTO"), to, path);
      frames_.push_back(Frame{MyCall(), to, path, text, radioPort_});
    }
    // The next time counts from now, not from the due time: a 300-second beacon due at 400 but
    // ticked at 405 is next due at 705, and a long gap yields one beacon, not a burst. AFTER fires
    // once and then stops.
    nextBeacon_ = Value("BEACON").rfind("EVERY", 0) == 0 ? now + beaconEvery_ : 0;
  }
  // With no beacon pending, the huge value lets a caller take the minimum with its other deadlines
  // without a special case.
  return nextBeacon_ > 0 ? nextBeacon_ : 1e300;
}

std::string SimTnc::TakeOutput() {
  std::string out;
  out.swap(out_);
  return out;
}

std::vector<Frame> SimTnc::TakeFrames() {
  std::vector<Frame> f;
  f.swap(frames_);
  return f;
}

}  // namespace tncsim
