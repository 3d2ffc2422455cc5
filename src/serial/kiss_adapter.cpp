// The KISS adapter (see kiss_adapter.h). Received bytes flow transport -> KissDecoder ->
// DecodeUiFrame -> MonitorLine -> text buffer; written bytes flow Step (one byte of the text
// interface at a time) -> converse line or command -> KISS frames -> transport. Monitor lines heard
// while the station is in command mode are held until it returns to converse mode, so they are
// neither lost nor taken by the station as replies to its commands.
#include "serial/kiss_adapter.h"

#include <algorithm>
#include <cctype>

namespace kelm::serial {

namespace {

constexpr size_t TextLimit = 4 << 20;     // text-TNC bytes kept unread before new lines are lost
constexpr size_t CommandLineLimit = 256;  // longest command line kept
constexpr char CtrlC = 3, CtrlE = 5, CtrlX = 24, Backspace = 8, Delete = 127;

// `s` in capitals.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// `s` without blanks and tabs at either end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The radio-port switch codes of dual-port TNCs: "|A" the first port, "~a" and "|0" the second.
int PortCode(std::string_view s) {
  if (s.size() != 2) return -1;
  const char a = s[0], b = char(std::toupper(static_cast<unsigned char>(s[1])));
  if (a == '|' && b == 'A') return 0;
  if ((a == '~' && b == 'A') || (a == '|' && b == '0')) return 1;
  return -1;
}

enum class Cmd {
  Converse,
  Connect,
  MyCall,
  MyAlias,
  Unproto,
  Echo,
  AutoLf,
  Monitor,
  BText,
  Beacon,
  TxDelay,
  Persist,
  SlotTime,
  FullDup,
  Disconnect,
  Other
};
struct CmdSpec {
  const char* name;
  size_t shortest;  // shortest abbreviation accepted
  Cmd cmd;
};
// Looked up in order: the first command that the word abbreviates wins ("MY" is MYCALL).
constexpr CmdSpec Commands[] = {
    {"CONVERSE", 4, Cmd::Converse},     {"CONNECT", 1, Cmd::Connect},   {"MYCALL", 2, Cmd::MyCall},
    {"MYALIAS", 3, Cmd::MyAlias},       {"UNPROTO", 2, Cmd::Unproto},   {"ECHO", 1, Cmd::Echo},
    {"AUTOLF", 2, Cmd::AutoLf},         {"ALFD", 4, Cmd::AutoLf},       {"MONITOR", 1, Cmd::Monitor},
    {"BTEXT", 2, Cmd::BText},           {"BEACON", 1, Cmd::Beacon},     {"TXDELAY", 3, Cmd::TxDelay},
    {"PERSIST", 3, Cmd::Persist},       {"SLOTTIME", 2, Cmd::SlotTime}, {"FULLDUP", 4, Cmd::FullDup},
    {"DISCONNECT", 1, Cmd::Disconnect},
};

// The command a (capitalised) word names, and its full name.
Cmd FindCommand(std::string_view upperName, std::string& fullName) {
  if (upperName == "K") {
    fullName = "CONVERSE";
    return Cmd::Converse;
  }
  for (const auto& spec : Commands) {
    const std::string_view full = spec.name;
    if (upperName.size() >= spec.shortest && upperName.size() <= full.size() &&
        full.substr(0, upperName.size()) == upperName) {
      fullName = spec.name;
      return spec.cmd;
    }
  }
  fullName = upperName;
  return Cmd::Other;
}

// ON/OFF (also YES/NO); -1 when neither.
int OnOff(std::string_view arg) {
  const std::string a = Upper(arg);
  if (a == "ON" || a == "YES" || a == "Y") return 1;
  if (a == "OFF" || a == "NO" || a == "N") return 0;
  return -1;
}

// A number 0..255; -1 when not.
int Byte(std::string_view arg) {
  if (arg.empty() || arg.size() > 3) return -1;
  int n = 0;
  for (char c : arg) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= 255 ? n : -1;
}

// Splits at blanks and commas.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// «DEST VIA DIGI1,DIGI2», as the UNPROTO command shows it.
std::string PathText(const Ax25Address& dest, const std::vector<Ax25Address>& digis) {
  std::string s = AddressText(dest);
  for (size_t i = 0; i < digis.size(); ++i) {
    s += i == 0 ? " VIA " : ",";
    s += AddressText(digis[i]);
  }
  return s;
}

// A KISS setting as shown in a reply.
std::string Setting(int v) {
  return v < 0 ? "default" : std::to_string(v);
}
const char* OnOffText(bool on) {
  return on ? "ON" : "OFF";
}

}  // namespace

KissAdapter::KissAdapter(std::unique_ptr<platform::Channel> transport, KissOptions options)
    : transport_(std::move(transport)), options_(std::move(options)) {
  tnc_.converse = options_.startInConverse;
  tnc_.echo = options_.echo;
  tnc_.autoLf = options_.autoLf;
  tnc_.settings = std::make_shared<Settings>();
  tnc_.settings->myCall = ParseAddress(options_.myCall);
  tnc_.settings->txDelay = options_.txDelay;
  tnc_.settings->persist = options_.persist;
  tnc_.settings->slotTime = options_.slotTime;
  SendKissSettings();
}

// Sends the KISS timing settings that are set, on both radio ports.
void KissAdapter::SendKissSettings() {
  const Settings& s = *tnc_.settings;
  std::string out;
  for (int port = 0; port < 2; ++port) {
    if (s.txDelay >= 0) out += KissFrameBytes(port, KissCommand::TxDelay, std::string(1, char(s.txDelay)));
    if (s.persist >= 0) out += KissFrameBytes(port, KissCommand::Persist, std::string(1, char(s.persist)));
    if (s.slotTime >= 0) out += KissFrameBytes(port, KissCommand::SlotTime, std::string(1, char(s.slotTime)));
  }
  if (!out.empty() && transport_->Write(out) != 0) ++counters_.writeFailures;
}

// Takes whatever the transport received and turns its frames into monitor lines.
void KissAdapter::Pump() {
  const std::string raw = transport_->ReadAll();
  if (!raw.empty()) {
    const long long brokenBefore = decoder_.framesDropped();
    frames_.clear();
    decoder_.Feed(raw, frames_);
    counters_.framesDropped += decoder_.framesDropped() - brokenBefore;
    for (const auto& f : frames_) HandleFrame(f);
  }
  // A frame cut off by a lost link is never completed by the next link's bytes.
  if (!transport_->Healthy()) decoder_.Reset();
}

// One frame from the KISS TNC: a UI frame on radio port 0 or 1 becomes a monitor line.
void KissAdapter::HandleFrame(const KissFrame& f) {
  if (f.command != int(KissCommand::Data) || f.port > 1) {
    ++counters_.framesIgnored;
    return;
  }
  const auto ui = DecodeUiFrame(f.data);
  if (!ui) {
    ++counters_.framesDropped;
    return;
  }
  ++counters_.framesHeard;
  if (!tnc_.monitor) return;
  std::string line = MonitorLine(*ui);
  if (tnc_.converse) {
    EmitMonitorLine(line);
    return;
  }
  held_.push_back(std::move(line));
  if (held_.size() > size_t(std::max(options_.heldLineLimit, 0))) {
    held_.pop_front();
    ++counters_.linesLost;
  }
}

// Gives out one monitor line on a line of its own.
void KissAdapter::EmitMonitorLine(const std::string& line) {
  if (received_.Size() + line.size() > TextLimit) {
    ++counters_.linesLost;
    return;
  }
  if (!tnc_.atLineStart) received_.Append(LineEnd(tnc_));
  received_.Append(line);
  received_.Append(LineEnd(tnc_));
  tnc_.atLineStart = true;
}

// Gives out the lines heard while the station was in command mode.
void KissAdapter::ReleaseHeld() {
  while (!held_.empty()) {
    EmitMonitorLine(held_.front());
    held_.pop_front();
  }
}

int KissAdapter::Write(std::string_view bytes) {
  Tnc next = tnc_;
  Output out;
  for (char c : bytes) Step(next, c, out);
  if (!out.kiss.empty()) {
    const int err = transport_->Write(out.kiss);
    if (err != 0) {
      ++counters_.writeFailures;
      return err;
    }
  }
  counters_.framesSent += out.frames;
  counters_.txRefused += out.refused;
  tnc_ = std::move(next);
  received_.Append(out.text);
  if (tnc_.converse) ReleaseHeld();
  return 0;
}

// See the header: keeps complete frames, drops a partial one, resends the KISS settings.
bool KissAdapter::Reopen() {
  if (transport_->Healthy()) return true;
  Pump();
  decoder_.Reset();
  if (!transport_->Reopen()) return false;
  SendKissSettings();
  return true;
}

std::string KissAdapter::UnprotoText() const {
  return PathText(tnc_.settings->dest, tnc_.settings->digis);
}

std::string KissAdapter::MyCallText() const {
  return tnc_.settings->myCall ? AddressText(*tnc_.settings->myCall) : "NOCALL";
}

// The settings of `t`, unshared first so that a snapshot keeps the old ones.
KissAdapter::Settings& KissAdapter::Mutable(Tnc& t) {
  if (t.settings.use_count() > 1) t.settings = std::make_shared<Settings>(*t.settings);
  return *t.settings;
}

// Gives out text of the text interface, noting whether it left the output at a line start.
void KissAdapter::Put(Tnc& t, Output& o, std::string_view text) {
  if (text.empty()) return;
  o.text += text;
  t.atLineStart = text.back() == '\r' || text.back() == '\n';
}

// One byte written to the text interface.
void KissAdapter::Step(Tnc& t, char c, Output& o) {
  switch (c) {
    case CtrlC:
      t.line.clear();
      t.converse = false;
      Put(t, o, LineEnd(t));
      Put(t, o, "cmd:");
      return;
    case '\r':
      if (t.echo) Put(t, o, LineEnd(t));
      if (t.converse) {
        SendLine(t, o);
      } else {
        RunCommandLine(t, o);
      }
      t.line.clear();
      return;
    case Backspace:
    case Delete:
      if (!t.line.empty()) {
        t.line.pop_back();
        if (t.echo) Put(t, o, "\b \b");
      }
      return;
    case CtrlX:
      t.line.clear();
      if (t.echo) Put(t, o, LineEnd(t));
      return;
    case CtrlE:
    case '\n':
    default:
      break;
  }
  if (static_cast<unsigned char>(c) < 0x20) return;
  const size_t limit = t.converse ? size_t(MaxInfoLength) : CommandLineLimit;
  if (t.line.size() >= limit) return;
  t.line.push_back(c);
  if (t.echo) Put(t, o, std::string_view(&c, 1));
  if (t.converse) {
    const int port = PortCode(t.line);
    if (port >= 0) {
      t.port = port;
      t.line.clear();
    }
  }
}

// A converse-mode line: one UI frame to the UNPROTO destination and path.
void KissAdapter::SendLine(Tnc& t, Output& o) {
  if (t.line.empty()) return;
  const Settings& s = *t.settings;
  if (!s.myCall) {
    ++o.refused;
    return;
  }
  UiFrame f{s.dest, *s.myCall, s.digis, t.line};
  const std::string bytes = EncodeUiFrame(f);
  if (bytes.empty()) {
    ++o.refused;
    return;
  }
  o.kiss += KissDataFrame(t.port, bytes);
  ++o.frames;
}

// A command-mode line: runs it and gives the reply and the next prompt.
void KissAdapter::RunCommandLine(Tnc& t, Output& o) {
  const std::string_view cmd = Trim(t.line);
  std::string reply;
  if (!cmd.empty()) {
    const size_t blank = cmd.find_first_of(" \t");
    const std::string_view name = cmd.substr(0, blank);
    const std::string_view args = blank == std::string_view::npos ? "" : Trim(cmd.substr(blank));
    reply = Command(t, o, name, args);
  }
  if (!t.atLineStart) Put(t, o, LineEnd(t));
  if (t.converse) return;
  if (!reply.empty()) {
    Put(t, o, reply);
    Put(t, o, LineEnd(t));
  }
  Put(t, o, "cmd:");
}

// Runs one command; returns its reply line ("" none).
std::string KissAdapter::Command(Tnc& t, Output& o, std::string_view name, std::string_view args) {
  const int port = PortCode(name);
  if (port >= 0 && args.empty()) {
    t.port = port;
    return "";
  }
  std::string full;
  const Cmd cmd = FindCommand(Upper(name), full);
  const bool query = args.empty();
  const auto flag = [&](bool& value) -> std::string {
    if (query) return full + " " + OnOffText(value);
    const int v = OnOff(args);
    if (v < 0) return "?bad";
    std::string reply = full + " was " + OnOffText(value);
    value = v == 1;
    return reply;
  };
  const auto text = [&](std::string Settings::*field) -> std::string {
    if (query) return full + " " + (*t.settings).*field;
    std::string reply = full + " was " + (*t.settings).*field;
    Mutable(t).*field = std::string(args);
    return reply;
  };
  const auto kissByte = [&](int Settings::*field, KissCommand kc) -> std::string {
    if (query) return full + " " + Setting((*t.settings).*field);
    const int v = Byte(args);
    if (v < 0) return "?bad";
    std::string reply = full + " was " + Setting((*t.settings).*field);
    Mutable(t).*field = v;
    for (int p = 0; p < 2; ++p) o.kiss += KissFrameBytes(p, kc, std::string(1, char(v)));
    return reply;
  };
  switch (cmd) {
    case Cmd::Converse:
      t.converse = true;
      return "";
    case Cmd::Connect:
      return "?no connections in KISS mode";
    case Cmd::Disconnect:
      return "";
    case Cmd::MyCall: {
      const std::string old = t.settings->myCall ? AddressText(*t.settings->myCall) : "NOCALL";
      if (query) return "MYCALL " + old;
      const auto a = ParseAddress(args);
      if (!a) return "?bad";
      Mutable(t).myCall = a;
      return "MYCALL was " + old;
    }
    case Cmd::Unproto: {
      const std::string old = PathText(t.settings->dest, t.settings->digis);
      if (query) return "UNPROTO " + old;
      const auto words = Words(args);
      if (words.empty()) return "?bad";
      const auto dest = ParseAddress(words[0]);
      if (!dest) return "?bad";
      std::vector<Ax25Address> digis;
      if (words.size() > 1) {
        const std::string via = Upper(words[1]);
        if ((via != "VIA" && via != "V") || words.size() < 3) return "?bad";
        // "VIA NONE" is the named empty path.
        if (!(words.size() == 3 && Upper(words[2]) == "NONE")) {
          if (words.size() - 2 > size_t(MaxDigipeaters)) return "?bad";
          for (size_t i = 2; i < words.size(); ++i) {
            const auto d = ParseAddress(words[i]);
            if (!d) return "?bad";
            digis.push_back(*d);
          }
        }
      }
      Settings& s = Mutable(t);
      s.dest = *dest;
      s.digis = std::move(digis);
      return "UNPROTO was " + old;
    }
    case Cmd::MyAlias:
      return text(&Settings::myAlias);
    case Cmd::BText:
      return text(&Settings::bText);
    case Cmd::Beacon:
      return text(&Settings::beacon);
    case Cmd::Echo:
      return flag(t.echo);
    case Cmd::AutoLf:
      return flag(t.autoLf);
    case Cmd::Monitor:
      return flag(t.monitor);
    case Cmd::TxDelay:
      return kissByte(&Settings::txDelay, KissCommand::TxDelay);
    case Cmd::Persist:
      return kissByte(&Settings::persist, KissCommand::Persist);
    case Cmd::SlotTime:
      return kissByte(&Settings::slotTime, KissCommand::SlotTime);
    case Cmd::FullDup: {
      bool on = t.settings->fullDuplex;
      std::string reply = flag(on);
      if (!query && on != t.settings->fullDuplex) {
        Mutable(t).fullDuplex = on;
        for (int p = 0; p < 2; ++p)
          o.kiss += KissFrameBytes(p, KissCommand::FullDuplex, std::string(1, char(on)));
      }
      return reply;
    }
    case Cmd::Other: {
      // Commands of other TNC families and init files are taken as given; a query shows them.
      auto& others = t.settings->others;
      auto it = std::find_if(others.begin(), others.end(), [&](const auto& e) { return e.first == full; });
      if (query) return it == others.end() ? "" : full + " " + it->second;
      auto& mine = Mutable(t).others;
      it = std::find_if(mine.begin(), mine.end(), [&](const auto& e) { return e.first == full; });
      if (it == mine.end()) {
        if (mine.size() < 64) mine.emplace_back(full, std::string(args));
      } else {
        it->second = std::string(args);
      }
      return "";
    }
  }
  return "";
}

std::unique_ptr<platform::Channel> MakeKissChannel(std::unique_ptr<platform::Channel> transport,
                                                   const KissOptions& options) {
  if (!transport) return nullptr;
  return std::make_unique<KissAdapter>(std::move(transport), options);
}

std::optional<KissPortName> ParseKissPortName(std::string_view name) {
  const auto hasPrefix = [&](std::string_view prefix) {
    return name.size() >= prefix.size() && Upper(name.substr(0, prefix.size())) == prefix;
  };
  KissPortName p;
  if (hasPrefix("KISS-TCP:")) {
    std::string_view rest = name.substr(9);
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string_view digits = rest.substr(colon + 1);
    if (host.empty() || digits.empty() || digits.size() > 5) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) return std::nullopt;
    p.tcp = true;
    p.host = std::string(host);
    p.port = n;
    return p;
  }
  if (hasPrefix("KISS:") && name.size() > 5) {
    p.device = std::string(name.substr(5));
    return p;
  }
  return std::nullopt;
}

}  // namespace kelm::serial
