// The configuration file and the new-user setup (see config.h). One layout table describes the 58
// lines, so reading and writing cannot drift apart: plain lines hold a text whole, field lines hold
// comma-separated numbers and double-quoted texts. Numbers are written in their shortest form (-1,
// 0, 8192, .5) and read back in any decimal form; flags are written -1 and 0.
#include "files/config.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <variant>

#include "core/errors.h"
#include "core/setting_table.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "files/file_state.h"
#include "map/map_cursor.h"
#include "map/view_state.h"
#include "platform/devices.h"
#include "platform/platform.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "serial/devices.h"
#include "serial/port_names.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "text/text.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::NumBare;
using text::NumText;
using text::Pad;
using text::StartsWith;
using text::Trim;
using text::UCase;

namespace {

// ---- The file layout --------------------------------------------------------------------------

struct Reserved {};  // a field written as 0 and ignored when read
using Field = std::variant<Reserved, float*, int*, bool*, std::string*>;

enum class LineKind {
  Fields,      // comma-separated values
  Plain,       // one text, taken whole
  OwnLine,     // the own station line
  StatusLine,  // the own status line
  MapList,     // "MAPLIST." + MapListExt
  Beacon,      // MaxBeaconSecs and its label
  Avail,       // a reserved line, written as its label and ignored when read
};

struct Line {
  LineKind kind;
  std::vector<Field> fields;    // Fields lines
  std::string* text = nullptr;  // Plain lines
  const char* label = "";       // Avail lines
};

Line Plain(std::string* t) {
  return {LineKind::Plain, {}, t};
}
Line Special(LineKind k, const char* label = "") {
  return {k, {}, nullptr, label};
}

constexpr int FileLines = 58;

// The 58 lines of the file, bound to the settings they hold, as the table of settings places them;
// the lines no setting fills are the own station and status lines and two reserved lines, and an
// item of a field line that no setting fills is reserved.
std::vector<Line> Layout() {
  std::vector<Line> l(FileLines, Special(LineKind::Avail));
  l[0] = Special(LineKind::OwnLine);
  l[1] = Special(LineKind::StatusLine);
  l[36] = Special(LineKind::Avail, "Avail1");
  l[37] = Special(LineKind::Avail, "Avail2");
  for (const SettingDef& def : SettingTable()) {
    // Named settings have no fixed line (their line number is 0): taking l[-1] for them indexed
    // before the table.
    if (def.file.form == FileForm::None || def.file.form == FileForm::Named) continue;
    Line& line = l[size_t(def.file.line - 1)];
    const SettingRef ref = def.Ref(G.set);
    switch (def.file.form) {
      case FileForm::Field: {
        line.kind = LineKind::Fields;
        if (line.fields.size() <= size_t(def.file.column))
          line.fields.resize(size_t(def.file.column) + 1, Reserved{});
        line.fields[size_t(def.file.column)] = std::visit([](auto* p) { return Field(p); }, ref);
        break;
      }
      case FileForm::Plain:
        line = Plain(std::get<std::string*>(ref));
        break;
      case FileForm::MapList:
        line = Special(LineKind::MapList);
        break;
      case FileForm::Beacon:
        line = Special(LineKind::Beacon);
        break;
      case FileForm::None:
      case FileForm::Named:
        break;
    }
  }
  return l;
}

// ---- Named lines after the fixed ones --------------------------------------------------------
// Settings the fixed layout has no place for stand after its 58 lines as "Name=value", one a line,
// and only when not at their defaults: a station that never used them keeps a file of 58 lines,
// and a station that reads only the 58 lines ignores them.

std::string NamedValueText(const SettingRef& ref) {
  struct {
    std::string operator()(float* v) const { return NumBare(*v); }
    std::string operator()(int* v) const { return NumBare(*v); }
    std::string operator()(bool* v) const { return *v ? "-1" : "0"; }
    std::string operator()(std::string* v) const { return *v; }
  } visit;
  return std::visit(visit, ref);
}

std::string NamedLines() {
  static Settings defaults;
  std::string out;
  for (const SettingDef& def : SettingTable()) {
    if (def.file.form != FileForm::Named) continue;
    const std::string value = NamedValueText(def.Ref(G.set));
    if (value == NamedValueText(def.Ref(defaults))) continue;
    std::string safe = value;
    for (char& c : safe)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    out += def.name + "=" + safe + "\r\n";
  }
  return out;
}

// One "Name=value" line; a line naming no such setting, or a value the setting refuses, is ignored.
void ReadNamedLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const SettingDef* def = FindSetting(line.substr(0, eq));
  if (!def || def->file.form != FileForm::Named) return;
  const std::string value = text::RTrim(line.substr(eq + 1));
  if (def->check && !def->check(value).empty()) return;
  struct {
    const std::string& value;
    void operator()(float* v) const { *v = float(text::Val(value)); }
    void operator()(int* v) const { *v = int(text::Val(value)); }
    void operator()(bool* v) const { *v = text::Val(value) != 0; }
    void operator()(std::string* v) const { *v = value; }
  } visit{value};
  std::visit(visit, def->Ref(G.set));
}

// ---- Writing ----------------------------------------------------------------------------------

// A text as one line of the file: line ends and other control characters become blanks.
std::string LineSafe(std::string_view t) {
  std::string r(t);
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return r;
}

// A plain line: the text with its trailing blanks removed.
std::string PlainText(std::string_view t) {
  return text::RTrim(LineSafe(t));
}

// A text field in double quotes; a quote inside could not be read back and is left out.
std::string Quoted(std::string_view t) {
  std::string r = "\"";
  for (char c : LineSafe(t))
    if (c != '"') r += c;
  return r + "\"";
}

std::string FieldText(const Field& f) {
  struct {
    std::string operator()(Reserved) const { return "0"; }
    std::string operator()(float* v) const { return NumBare(*v); }
    std::string operator()(int* v) const { return NumBare(*v); }
    std::string operator()(bool* v) const { return *v ? "-1" : "0"; }
    std::string operator()(std::string* v) const { return Quoted(*v); }
  } visit;
  return std::visit(visit, f);
}

std::string LineText(const Line& l) {
  switch (l.kind) {
    case LineKind::Fields: {
      std::string r;
      for (const Field& f : l.fields) r += (r.empty() ? "" : ",") + FieldText(f);
      return r;
    }
    case LineKind::Plain:
      return PlainText(*l.text);
    case LineKind::OwnLine:
      return PlainText(OwnStationLine().View());
    case LineKind::StatusLine:
      return PlainText(OwnStatusLine().View());
    case LineKind::MapList:
      return PlainText("MAPLIST." + G.set.MapListExt);
    case LineKind::Beacon:
      return text::NumPrint(G.set.MaxBeaconSecs) + ", Maximum seconds between packets";
    case LineKind::Avail:
      return l.label;
  }
  return "";
}

// ---- Reading ----------------------------------------------------------------------------------

// The items of a field line: a quoted text is what stands between its quotes, an unquoted item runs
// to the next comma with the blanks around it dropped.
std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        items.emplace_back(line.substr(i + 1));
        return items;
      }
      items.emplace_back(line.substr(i + 1, close - i - 1));
      i = line.find(',', close + 1);
    } else {
      const size_t comma = line.find(',', i);
      items.push_back(text::RTrim(line.substr(i, comma == std::string_view::npos ? line.npos : comma - i)));
      i = comma;
    }
    if (i == std::string_view::npos) return items;
    ++i;  // past the comma: another item follows, empty when the line ends here
  }
}

// A number item; a value that is not a finite single-precision number leaves `out` as it was.
bool ReadNumber(std::string_view item, double& out) {
  const double v = text::Val(item);
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
  out = v;
  return true;
}

void ReadField(const Field& f, const std::string& item) {
  struct {
    const std::string& item;
    void operator()(Reserved) const {}
    void operator()(float* v) const {
      double d;
      if (ReadNumber(item, d)) *v = static_cast<float>(d);
    }
    void operator()(int* v) const {
      double d;
      if (ReadNumber(item, d)) *v = static_cast<int>(std::lround(std::clamp(d, -1e9, 1e9)));
    }
    void operator()(bool* v) const { *v = text::Val(item) != 0; }
    void operator()(std::string* v) const { *v = item; }
  } visit{item};
  std::visit(visit, f);
}

void ReadLine(const Line& l, const std::string& line) {
  switch (l.kind) {
    case LineKind::Fields: {
      const std::vector<std::string> items = SplitItems(line);
      for (size_t i = 0; i < items.size() && i < l.fields.size(); ++i) ReadField(l.fields[i], items[i]);
      break;
    }
    case LineKind::Plain:
      *l.text = line;
      break;
    case LineKind::OwnLine:
      OwnStationLine() = line;
      break;
    case LineKind::StatusLine:
      OwnStatusLine() = Pad(line, 80);
      break;
    case LineKind::MapList:
      if (const int dot = InStr(line, "."); dot > 0) G.set.MapListExt = text::Mid(line, dot + 1);
      break;
    case LineKind::Beacon: {
      double d;
      if (ReadNumber(SplitItems(line).front(), d)) G.set.MaxBeaconSecs = static_cast<float>(d);
      break;
    }
    case LineKind::Avail:
      break;
  }
}

// Settings whose stored value the station cannot use: every number is brought within the range
// the table of settings gives it (a map centre of 1e10 or a NaN would otherwise reach the map's
// conversions to screen positions), and the screen has only its two layouts.
void ClampLoadedValues() {
  Settings& s = G.set;
  KeepSettingsInBounds(s);
  if (s.ScreenLines != 43) s.ScreenLines = 25;
}

// ---- Questions --------------------------------------------------------------------------------

// Esc at one of the questions of a dialogue here (the new-user setup, the save's extension): the
// whole dialogue is cancelled. Thrown by the questions, caught where the dialogue starts.
struct DialogueCancelled {};

// One question: the answer upper-cased; `number` takes its value unless the answer is empty (or
// not a usable number); `raw` receives the answer as typed. Esc throws DialogueCancelled.
std::string Ask(std::string_view prompt, float& number, std::string* raw = nullptr) {
  std::string answer, typed(prompt);
  const float before = number;
  if (!AskLine(answer, number, typed)) throw DialogueCancelled{};
  if (!std::isfinite(number)) number = before;
  if (raw) *raw = typed;
  return answer;
}

std::string Ask(std::string_view prompt) {
  float unused = 0;
  return Ask(prompt, unused);
}

// A port question. A device path or network address needs room: when the question leaves less
// than 30 columns, the answer is read on the line below it. Returns the answer as typed.
std::string AskPortAnswer(std::string_view prompt) {
  if (prompt.size() + 4 <= 50) {
    std::string raw;
    float unused = 0;
    Ask(prompt, unused, &raw);
    return raw;
  }
  auto& scr = platform::Screen();
  const int row = G.scr.ScreenRows - 1;
  ShowOnQuestionLine(prompt);
  scr.PrintAt(row, 1, Pad(" ? ", 80));
  scr.Locate(row, 4);
  const std::optional<std::string> raw = ReadLineFromKeyboard(76);
  scr.PrintAt(row - 1, 1, text::Space(80));
  scr.PrintAt(row, 1, text::Space(80));
  if (!raw) throw DialogueCancelled{};
  return *raw;
}

// The settings the command line gave (--set) on a first start: they are the defaults of the
// new-user questions, and what the questions leave alone keeps them.
class Given {
 public:
  explicit Given(const std::vector<std::string>& names) {
    for (const std::string& n : names)
      if (const SettingDef* def = FindSetting(n)) names_.push_back(def->name);
  }
  bool Has(std::string_view name) const { return std::find(names_.begin(), names_.end(), name) != names_.end(); }

 private:
  std::vector<std::string> names_;
};

// `prompt` with the default it shows: "[builtin]" becomes "[value]" when the setting was given, and
// a question without a bracket gets one for a given value.
std::string WithDefault(std::string prompt, std::string_view builtin, bool given, std::string_view value) {
  if (!given) return prompt;
  const std::string from = "[" + std::string(builtin) + "]";
  if (const size_t at = prompt.find(from); !builtin.empty() && at != std::string::npos)
    return prompt.replace(at, from.size(), "[" + std::string(value) + "]");
  return prompt + " [" + std::string(value) + "]";
}

// The letter that answers a one-letter question for `value` among `choices` (value, letter).
char LetterOf(std::initializer_list<std::pair<int, char>> choices, int value, char otherwise) {
  for (const auto& [v, letter] : choices)
    if (v == value) return letter;
  return otherwise;
}

// Asks for a port until the answer names one; an empty answer means `emptyMeans` (a port name).
// An answer that names no port is explained on the prompt line, which is put back afterwards.
std::string AskPort(std::string_view prompt, std::string_view emptyMeans) {
  auto& scr = platform::Screen();
  const int row = G.scr.ScreenRows;
  const std::string promptLine = scr.Row(row);
  bool explained = false;
  for (;;) {
    const std::string raw = AskPortAnswer(prompt);
    const std::string name = Trim(raw).empty() ? std::string(emptyMeans) : PortNameFromAnswer(raw);
    if (!name.empty()) {
      if (explained) scr.PrintAt(row, 1, promptLine);
      return name;
    }
    ShowPromptLine(" Not a port.  Answer 1-4, N, a device (/dev/ttyUSB0), tcp:HOST:PORT or kiss:DEVICE");
    explained = true;
  }
}

enum class TncKind { Text, KissSerial, KissTcp, Agw, FeedOnly };
TncKind AskTncKind(TncKind byDefault);
std::string AskDevicePort(std::string_view prompt, std::string_view emptyMeans);
void AskOtherTnc(TncKind kind, const Given& given);
void AskSpeedBeacon();

// The kind of TNC a port name stands for.
TncKind KindOfPort(std::string_view name) {
  const std::string up = UCase(name);
  if (StartsWith(up, "KISS-TCP:")) return TncKind::KissTcp;
  if (StartsWith(up, "KISS:")) return TncKind::KissSerial;
  if (StartsWith(up, "AGW:")) return TncKind::Agw;
  return TncKind::Text;
}

// The band question, for a TNC of any kind: HF drops the path unless --set gave one.
void AskBand(const Given& given) {
  Settings& s = G.set;
  const std::string band =
      Ask(WithDefault("Band HF or VHF [VHF]", "VHF", given.Has("HfMode"), s.HfMode ? "HF" : "VHF"));
  if (band == "H") {
    s.HfMode = true;
    if (!given.Has("UnprotoPath")) s.UnprotoPath.clear();
  } else if (!band.empty()) {
    s.HfMode = false;
  }
}

// The TNC questions of the new-user setup: a text TNC gets the questions as they always were. A
// port given with --set is the default (its kind, then its port), and it is what the file keeps:
// the answer "1" a new operator gave by Enter saved COM1: while the run used the port given.
void AskTnc(const Given& given) {
  Settings& s = G.set;
  const bool portGiven = given.Has("TncPortName") && !Trim(s.TncPortName).empty();
  const TncKind givenKind = portGiven ? KindOfPort(s.TncPortName) : TncKind::Text;
  const TncKind kind = AskTncKind(givenKind);
  if (kind != TncKind::Text) {
    AskOtherTnc(kind, given);
    return;
  }
  const bool textGiven = portGiven && givenKind == TncKind::Text;
  const std::string port =
      AskDevicePort(WithDefault("Enter TNC COM port (1,2,3,4 or None) [1]", "1", textGiven, s.TncPortName),
                    textGiven ? std::string(s.TncPortName) : std::string("1"));
  if (UCase(port) == "NONE") {
    s.TncPortOn = false;
    s.TncPortName = "NONE";
    s.TransmitOn = false;
    return;
  }
  s.TncPortOn = true;
  s.TncPortName = port;
  const std::string baudPrompt = WithDefault("TNC baud rate [9600]", "9600", given.Has("TncBaud"), s.TncBaud);
  if (const std::string baud = Ask(baudPrompt); !baud.empty()) s.TncBaud = baud;
  AskBand(given);
  const char typeLetter = LetterOf({{-1, 'A'}, {3, 'K'}, {4, 'T'}, {8, 'P'}, {9, 'D'}}, s.TncType, 'O');
  const std::string type = Ask(WithDefault("Type of TNC (AEA, Dual-Pico, KANTRONICS, PacComm, TH-D7 or OTHER", "",
                                           given.Has("TncType"), std::string(1, typeLetter)));
  if (type == "A") s.TncType = -1;
  if (type == "K") s.TncType = 3;
  if (type == "T") s.TncType = 4;
  if (type == "D") {
    s.TncType = 9;
    ShowOnQuestionLine("U Must use alt-S-GPS-MODES-ESP now to set up ^E SWITCH");
  }
  if (type == "P") s.TncType = 8;
  const char dualLetter = LetterOf({{1, 'K'}, {2, 'A'}}, s.DualBandTnc, 'N');
  const std::string dual = Ask(WithDefault("Dual band KAM (K),  AEA PK-900/2232 (A) or Neither [N]", "N",
                                           given.Has("DualBandTnc"), std::string(1, dualLetter)));
  if (dual == "K") s.DualBandTnc = 1;
  if (dual == "A") s.DualBandTnc = 2;
  if (dual == "N") s.DualBandTnc = 0;
}

// The clock questions of the new-user setup.
void AskClock(const Given& given) {
  Settings& s = G.set;
  if (!given.Has("TimeZone")) s.TimeZone = -5;
  if (!given.Has("ClockIsZulu")) s.ClockIsZulu = false;
  const std::string clock =
      Ask(WithDefault("PC clock in (Z)ulu or (L)ocal? [L]", "L", given.Has("ClockIsZulu"), s.ClockIsZulu ? "Z" : "L"));
  if (clock == "Z") s.ClockIsZulu = true;
  if (clock == "L") s.ClockIsZulu = false;
  float zone = s.TimeZone;
  const std::string answer = Ask(
      WithDefault("Time Zone (-5 if EST, -8 if PST etc)", "", given.Has("TimeZone"), NumBare(s.TimeZone)), zone);
  if (!answer.empty() && WithinBounds("TimeZone", zone)) s.TimeZone = zone;
}

// The refresh and transmit periods of the aux device.
void AskAuxPeriods() {
  Settings& s = G.set;
  if (s.GpsPortMode == 0) {  // a GPS sharing the TNC port has no refresh period of its own
    Ask("Enter desired GPS/LORAN/WX/DF screen refresh period in secs (" + NumText(s.AuxRefreshSecs) + ") ",
        s.AuxRefreshSecs);
    if (s.DfUnitKind != 0 && s.AuxRefreshSecs < 1) s.AuxRefreshSecs = 1;
    if ((s.WxStationKind != 0 || s.GpsOn || s.StreetOutputOn) && s.AuxRefreshSecs < 5) s.AuxRefreshSecs = 5;
  }
  const std::string answer =
      Ask("Enter transmit period for your GPS/WX/DF packet in secs (" + NumText(s.AuxTransmitSecs) + ") ",
          s.AuxTransmitSecs);
  if (!answer.empty()) RestartPositionBeacon(std::floor(s.AuxTransmitSecs / 2));
  if (s.AuxTransmitSecs < 10) s.AuxTransmitSecs = 10;
}

// The device on the aux port; an answer naming none leaves the port unused. A device, a speed or a
// period given with --set is the default and stays unless answered otherwise.
void AskAuxDevice(const Given& given) {
  Settings& s = G.set;
  auto unlessGiven = [&](std::string_view name, auto& setting, auto value) {
    if (!given.Has(name)) setting = value;
  };
  char device = '\0';
  if (given.Has("OutGgaOn") && s.OutGgaOn) device = 'O';
  if (given.Has("DfUnitKind") && s.DfUnitKind != 0) device = 'D';
  if (given.Has("WxStationKind") && s.WxStationKind != 0) device = 'W';
  if (given.Has("GpsOn") && s.GpsOn) device = 'G';
  std::string kind = Ask(WithDefault("Type of device on " + s.AuxPortName + " (Wx, Df, Gps, Loran, OutGGA)", "",
                                     device != '\0', std::string(1, device)));
  if (kind.empty() && device != '\0') kind = std::string(1, device);
  if (kind == "W") {
    if (!given.Has("WxStationKind") || s.WxStationKind == 0) s.WxStationKind = -1;
    unlessGiven("AuxBaud", s.AuxBaud, "2400");
    unlessGiven("AuxRefreshSecs", s.AuxRefreshSecs, 15.0f);
    const bool rainGiven = given.Has("RainGaugeUnits");
    const std::string rainText = s.RainGaugeUnits == 127 ? ".2" : NumBare(s.RainGaugeUnits);
    const std::string rainAnswer =
        Ask(WithDefault("RainGuage in 100ths, 10ths, .2mm or none (100,10,.2 or 0)", "", rainGiven, rainText));
    if (!rainAnswer.empty() || !rainGiven) {
      const double rain = text::Val(rainAnswer);
      s.RainGaugeUnits = rain == 100 ? 100 : rain == 10 ? 10 : std::fabs(rain - .2) < 1e-9 ? 127 : 0;
    }
    const std::string make =
        Ask(WithDefault("Davis or Ultimeter [U]", "U", given.Has("WxStationKind"), s.WxStationKind <= -4 ? "D" : "U"));
    if (make == "D" || (make.empty() && s.WxStationKind <= -4)) {
      const std::string barometer = Ask(WithDefault("With Barometer(Y/N) [N]", "N", given.Has("WxStationKind"),
                                                    s.WxStationKind == -5 ? "Y" : "N"));
      s.WxStationKind = barometer == "Y" || (barometer.empty() && s.WxStationKind == -5) ? -5 : -4;
    } else if (make == "U") {
      s.WxStationKind = -1;
    }
    AskAuxPeriods();
    return;
  }
  if (kind == "D") {
    if (!given.Has("DfUnitKind") || s.DfUnitKind == 0) s.DfUnitKind = -1;
    unlessGiven("AuxBaud", s.AuxBaud, "2400");
    unlessGiven("AuxRefreshSecs", s.AuxRefreshSecs, 10.0f);
    unlessGiven("AuxTransmitSecs", s.AuxTransmitSecs, 20.0f);
    const char unitLetter = LetterOf({{99, 'D'}, {98, 'J'}}, int(s.DfUnitKind), 'N');
    const std::string unit = Ask(WithDefault("Type of DF unit: Doppler Systems (D), DFjr (J) or other (N) [N]", "N",
                                             given.Has("DfUnitKind"), std::string(1, unitLetter)));
    if (unit == "D") {
      s.DfUnitKind = 99;
      unlessGiven("AuxBaud", s.AuxBaud, "300");
    } else if (unit == "J") {
      s.DfUnitKind = 98;
      unlessGiven("AuxBaud", s.AuxBaud, "4800");
    } else if (unit == "N") {
      s.DfUnitKind = -1;
    }
  } else if (kind == "G" || kind == "L") {
    s.GpsOn = true;
    unlessGiven("AuxTransmitSecs", s.AuxTransmitSecs, 180.0f);
  } else if (kind == "O") {
    s.OutGgaOn = true;
    unlessGiven("AuxTransmitSecs", s.AuxTransmitSecs, 20.0f);
  } else {
    s.AuxPortName = "NONE";
    return;
  }
  if (const std::string baud = Ask("Device baudrate [" + s.AuxBaud + "]"); !baud.empty()) s.AuxBaud = baud;
  AskAuxPeriods();
  if (s.GpsOn) AskSpeedBeacon();
}

// The aux port question of the new-user setup, with the conflict check against the TNC port.
void AskAuxPort(const Given& given) {
  Settings& s = G.set;
  const bool portGiven = given.Has("AuxPortName") && !Trim(s.AuxPortName).empty();
  const std::string port =
      AskPort(WithDefault("Will your other COMM port be used?  Which one? (1,2,3,4 or None) [N]", "N", portGiven,
                          s.AuxPortName),
              portGiven ? s.AuxPortName : "NONE");
  s.AuxPortName = UCase(port) == "NONE" ? std::string("NONE") : port;
  if (s.AuxPortName == "NONE") return;
  const int aux = ComPortNumber(port), tnc = ComPortNumber(s.TncPortName);
  const bool conflict = PortsConflict(port, s.TncPortName);
  if (conflict) {
    ShowOnQuestionLine("*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
    s.AuxPortName = "NONE";  // never open one device twice
  } else {
    AskAuxDevice(given);
  }
  if (aux > 2 || tnc > 2)
    ShowWarning("WARNING!  COM3/4 MUST use the same interrupts as 1/2 for this to work!!!!!!");
  if (conflict || aux > 2 || tnc > 2) TncPace(3);
}

// ---- The other TNC kinds of the new-user setup ------------------------------------------------
// Beyond the text TNCs the first questions were made for: a KISS TNC on a serial device, a
// software TNC's KISS or AGW service over TCP, or no radio at all (the network feed alone). The
// serial devices plugged in are offered by their stable names, and an answer is checked before it
// is kept: a device path must be there, a network TNC is tried once.

// The first row of the explanation below the question line.
int ExplainRow() { return G.scr.ScreenRows - 1; }

void Explain(std::string_view first, std::string_view second = "") {
  auto& scr = platform::Screen();
  scr.PrintAt(ExplainRow(), 1, Pad(Left(first, 80), 80));
  scr.PrintAt(ExplainRow() + 1, 1, Pad(Left(second, 80), 80));
}

TncKind AskTncKind(TncKind byDefault) {
  const char letter = "TKNAF"[int(byDefault)];
  for (;;) {
    Explain(" T text TNC (TAPR, AEA, Kantronics, TH-D7, PacComm, Dual-Pico)  K KISS on serial",
            " N KISS over TCP   A AGW (software TNCs)   F no radio: network feed only");
    const std::string kind =
        Ask(WithDefault("Kind of TNC: T, K, N, A or F [T]", "T", byDefault != TncKind::Text, std::string(1, letter)));
    Explain("");
    if (kind.empty()) return byDefault;
    if (kind == "T") return TncKind::Text;
    if (kind == "K") return TncKind::KissSerial;
    if (kind == "N") return TncKind::KissTcp;
    if (kind == "A") return TncKind::Agw;
    if (kind == "F") return TncKind::FeedOnly;
    ShowPromptLine(" Answer one letter: T, K, N, A or F");
  }
}

// "Y" to the question; anything else is no.
bool AskYes(std::string_view prompt) { return Ask(prompt) == "Y"; }

// The letter a found device is answered by: A to H.
char DeviceLetter(size_t i) { return char('A' + i); }

// A port question that also offers the serial devices plugged in, listed above the question line
// with a letter each; a device path is checked to be there before it is taken.
std::string AskDevicePort(std::string_view prompt, std::string_view emptyMeans) {
  auto& scr = platform::Screen();
  const std::vector<std::string> devices = platform::Platform().SerialDevices();
  const int question = G.scr.ScreenRows - 2, first = question - 1 - int(devices.size());
  std::vector<std::string> kept;
  for (int r = first; r < question; ++r) kept.push_back(scr.Row(r));
  if (!devices.empty()) {
    scr.PrintAt(first, 1, Pad(" Serial devices here (answer the letter):", 80));
    for (size_t i = 0; i < devices.size(); ++i)
      scr.PrintAt(first + 1 + int(i), 1, Pad(std::string("  ") + DeviceLetter(i) + "  " + Left(devices[i], 74), 80));
  }
  std::string port;
  for (;;) {
    const std::string raw = Trim(AskPortAnswer(prompt));
    const std::string answer = raw.empty() ? std::string(emptyMeans) : raw;
    const std::string up = UCase(answer);
    if (up.size() == 1 && up[0] >= 'A' && size_t(up[0] - 'A') < devices.size())
      port = devices[size_t(up[0] - 'A')];
    else
      port = PortNameFromAnswer(answer);
    if (port.empty()) {
      ShowPromptLine(" Not a port.  Answer 1-4, N, a device (/dev/ttyUSB0)" +
                     std::string(devices.empty() ? "" : ", a letter above") + " or tcp:HOST:PORT");
      continue;
    }
    if (port[0] != '/' || platform::Platform().DevicePresent(port)) break;
    Explain(" No device at " + port + " (it may not be plugged in yet)");
    const bool keep = AskYes("Use it anyway (Y/N) [N]");
    Explain("");
    if (keep) break;
  }
  for (int r = first; r < question; ++r) scr.PrintAt(r, 1, kept[size_t(r - first)]);
  ShowPromptLine("");
  return port;
}

// A software TNC's address ("kiss-tcp:" or "agw:" + the answer), tried once: what answered is shown
// below the question line (it stays while the next question is asked); an address where nothing
// answered is kept only when the operator says so.
std::string AskNetworkTnc(std::string_view prompt, std::string_view emptyMeans, std::string_view prefix) {
  for (;;) {
    const std::string raw = Trim(AskPortAnswer(prompt));
    const std::string name = PortNameFromAnswer(std::string(prefix) + (raw.empty() ? std::string(emptyMeans) : raw));
    if (name.empty()) {
      ShowPromptLine(" Not an address: HOST:PORT, for example " + std::string(emptyMeans));
      continue;
    }
    Explain(" Trying " + name + " ...");
    const serial::PortTry tried = serial::TryNetworkTnc(name, G.set.MyCall);
    Explain(" " + tried.text);
    if (tried.answered || AskYes("Nothing answered.  Use it anyway (Y/N) [N]")) return name;
  }
}

void AskOtherTnc(TncKind kind, const Given& given) {
  Settings& s = G.set;
  // The device or address of a port of this kind given with --set is the default.
  const std::string prefix = kind == TncKind::KissTcp ? "kiss-tcp:" : kind == TncKind::Agw ? "agw:" : "kiss:";
  const bool portGiven = given.Has("TncPortName") && KindOfPort(s.TncPortName) == kind;
  const std::string givenAt = portGiven ? text::Mid(s.TncPortName, int(prefix.size()) + 1) : std::string();
  if (kind == TncKind::FeedOnly) {
    s.TncPortOn = false;
    s.TncPortName = "NONE";
    s.TransmitOn = false;
    const SettingDef* server = FindSetting("FeedServer");
    const bool serverGiven = given.Has("FeedServer") && !Trim(s.FeedServer).empty();
    const std::string serverBefore = s.FeedServer;
    for (;;) {
      std::string answer = Trim(
          AskPortAnswer(WithDefault("Network feed server HOST:PORT", "", serverGiven, serverBefore)));
      if (answer.empty() && serverGiven) answer = serverBefore;
      const std::string why = server->check(answer);
      if (!answer.empty() && why.empty()) {
        s.FeedServer = answer;
        break;
      }
      ShowPromptLine(" " + (answer.empty() ? std::string("The feed's server, for example feed.example.net:14580") : why));
    }
    Explain(" The feed logs in as " + Trim(s.MyCall) + ", receive-only until a passcode is set (Alt-S, Net)");
    float unused = 0;
    std::string filter;
    Ask("Feed filter (r/LAT/LON/KM for a range around a point) [none]", unused, &filter);
    if (FindSetting("FeedFilter")->check(Trim(filter)).empty()) s.FeedFilter = Trim(filter);
    Explain("");
    return;
  }
  s.TncPortOn = true;
  if (kind == TncKind::KissSerial) {
    const bool found = !platform::Platform().SerialDevices().empty();
    std::string device;
    for (;;) {
      const std::string builtIn = found ? "A" : "1";
      device = AskDevicePort(WithDefault(found ? "KISS TNC serial device [A]" : "KISS TNC serial device (1-4 for COM1-4) [1]",
                                         builtIn, portGiven, givenAt),
                             portGiven ? givenAt : builtIn);
      if (device[0] == '/' || ComPortNumber(device) > 0) break;
      ShowPromptLine(" A KISS TNC here is on a serial device: a device path, a letter above, or 1-4");
    }
    s.TncPortName = "kiss:" + device;
    const std::string baudPrompt = WithDefault("TNC baud rate [9600]", "9600", given.Has("TncBaud"), s.TncBaud);
    if (const std::string baud = Ask(baudPrompt); !baud.empty()) s.TncBaud = baud;
  } else if (kind == TncKind::KissTcp) {
    const std::string at = portGiven ? givenAt : "127.0.0.1:8001";
    s.TncPortName = AskNetworkTnc(WithDefault("KISS over TCP address HOST:PORT [127.0.0.1:8001]", "127.0.0.1:8001",
                                              portGiven, at),
                                  at, "kiss-tcp:");
  } else {
    const std::string at = portGiven ? givenAt : "127.0.0.1:8000";
    s.TncPortName = AskNetworkTnc(WithDefault("AGW address HOST:PORT, or HOST:PORT:N for radio port N [127.0.0.1:8000]",
                                              "127.0.0.1:8000", portGiven, at),
                                  at, "agw:");
  }
  AskBand(given);
  Explain("");
}

// A station with a GPS may be in a vehicle: offers beaconing by speed and turns.
void AskSpeedBeacon() {
  G.set.SpeedBeaconOn = AskYes("Beacon by speed and turns, for a vehicle (Y/N) [N]");
}

}  // namespace

// ---- The file -----------------------------------------------------------------------------------

std::string ConfigFileText() {
  // While the demo's simulated TNC stands in for the port, the file keeps the port the operator
  // configured: the pseudo-terminal is gone (or another program's) by the next start.
  Settings& s = G.set;
  const ConfiguredTncPort& demo = G.ser.DemoTncPort;
  const bool standIn = !demo.standIn.empty() && s.TncPortName == demo.standIn;
  const Settings running = s;
  if (standIn) {
    s.TncPortName = demo.portName;
    s.TncPortOn = demo.portOn;
    s.TncDeviceKind = demo.deviceKind;
    s.TncType = demo.tncType;
  }
  std::string out;
  for (const Line& l : Layout()) out += LineText(l) + "\r\n";
  out += NamedLines();
  if (standIn) s = running;
  return out;
}

// ---- What the file holds and what the operator changed -----------------------------------------

namespace {

ConfigSnapshot CurrentConfig() {
  return {G.set, OwnStationLine().Str(), OwnStatusLine().Str()};
}

// The parts of the own lines the operator sets: the call and the report, the status text (their
// time stamps run on by themselves).
std::string OwnLinePart(const std::string& line) {
  return Left(line, 10) + text::Mid(line, 19);
}
std::string StatusPart(const std::string& line) {
  return Left(line, 9) + text::Mid(line, 26);
}

// The settings the quit compares and saves: those the file holds, the map view aside (it moves
// with every zoom and the backup keeps it; the file keeps the view the operator saved).
bool Compared(const SettingDef& def) {
  if (def.file.form == FileForm::None) return false;
  return def.name != "CenterLat" && def.name != "CenterLon" && def.name != "ViewRange";
}

bool SameValue(const SettingDef& def, Settings& a, Settings& b) {
  return NamedValueText(def.Ref(a)) == NamedValueText(def.Ref(b));
}

void CopyValue(const SettingDef& def, Settings& from, Settings& to) {
  std::visit([&](auto* field) { *field = *std::get<decltype(field)>(def.Ref(from)); }, def.Ref(to));
}

}  // namespace

void NoteConfigAtStart() {
  G.files.AtStart = CurrentConfig();
}

bool ConfigChangedSinceStart() {
  ConfigSnapshot now = CurrentConfig();
  ConfigSnapshot& start = G.files.AtStart;
  for (const SettingDef& def : SettingTable())
    if (Compared(def) && !SameValue(def, now.settings, start.settings)) return true;
  return OwnLinePart(now.ownLine) != OwnLinePart(start.ownLine) ||
         StatusPart(now.statusLine) != StatusPart(start.statusLine);
}

bool SaveConfigOnQuit() {
  if (!ConfigChangedSinceStart()) return true;
  FileState& f = G.files;
  ConfigSnapshot now = CurrentConfig();
  ConfigSnapshot out = now;
  if (f.ConfigInFile) {
    // What the operator left alone is written as the file held it.
    out = f.InFile;
    for (const SettingDef& def : SettingTable())
      if (Compared(def) && !SameValue(def, now.settings, f.AtStart.settings)) CopyValue(def, now.settings, out.settings);
    if (OwnLinePart(now.ownLine) != OwnLinePart(f.AtStart.ownLine)) out.ownLine = now.ownLine;
    if (StatusPart(now.statusLine) != StatusPart(f.AtStart.statusLine)) out.statusLine = now.statusLine;
  }
  out.settings.CenterLat = G.view.HomeLat;
  out.settings.CenterLon = G.view.HomeLon;
  out.settings.ViewRange = G.view.HomeRange;
  // The text is made from the settings to be written, then the running ones are put back.
  std::swap(G.set, out.settings);
  const StationRow ownRunning = OwnStationLine();
  const TextLine80 statusRunning = OwnStatusLine();
  OwnStationLine() = out.ownLine;
  OwnStatusLine() = out.statusLine;
  const std::string content = ConfigFileText();
  std::swap(G.set, out.settings);
  OwnStationLine() = ownRunning;
  OwnStatusLine() = statusRunning;
  return WriteConfigText(f.ConfigFileName, content);
}

void ApplyConfigLines(const std::vector<std::string>& lines) {
  const std::vector<Line> layout = Layout();
  for (size_t n = 0; n < layout.size(); ++n) {
    if (n >= lines.size()) {
      OnError(platform::ErrPastEnd);  // a file that ends early: the rest keeps its defaults
      break;
    }
    ReadLine(layout[n], lines[n]);
  }
  for (size_t n = layout.size(); n < lines.size(); ++n) ReadNamedLine(lines[n]);
  ClampLoadedValues();
  RefreshTimeStamps();
  OwnStationLine().SetMid(11, "@" + OwnTimeStamp());
  G.set.MyCall = std::string(OwnStationLine().Mid(1, 9));
  StoreOwnPosition();
}

void LoadConfig() {
  G.diag.LastOperation = "LoadConfig";
  G.diag.FileName = G.files.ConfigFileName;
  std::vector<std::string> lines;
  if (!Guarded([&] { return platform::ReadLines(G.files.ConfigFileName, lines); })) return;
  ApplyConfigLines(lines);
  if (G.diag.LastErrorCode == 0) {  // (a file that ends early makes start-up ask the questions)
    G.files.InFile = CurrentConfig();
    G.files.ConfigInFile = true;
  }
}

bool AskConfigExtension() {
  auto& scr = platform::Screen();
  const int r = G.scr.ScreenRows;
  scr.PrintAt(r - 1, 1,
              Pad(" You may specify a 3 char extension to your CFIG filename so that when you", 80));
  scr.PrintAt(r, 1, Pad(" invoke KELM from DOS, you can use a /XXX switch to choose your CFIG file.", 80));
  std::string ext;
  try {
    ext = Ask("Enter an alternate CFIGfile extension (ie, GPS,WX,HF,MOB, etc) (KEL)");
  } catch (const DialogueCancelled&) {
    return false;
  }
  if (StartsWith(ext, "/")) ext.erase(0, 1);
  if (ext.empty()) ext = "KEL";
  std::string& name = G.files.ConfigFileName;
  const int dot = InStr(name, ".");
  name = (dot > 0 ? Left(name, dot) : std::string("\\CFIG821.")) + Pad(Left(ext, 3), 3);
  return true;
}

bool WriteConfigText(const std::string& name, const std::string& content) {
  G.diag.LastOperation = "SaveConfig";
  G.diag.FileName = name;
  if (Guarded([&] { return platform::WriteFileAtomic(name, content); })) return true;
  // The old file is untouched; the message stays on the question line until the next redraw.
  ShowOnQuestionLine("Config NOT saved (" + FailureText(G.diag.LastErrorCode) + "): " + name + " is as it was");
  return false;
}

bool WriteConfigFile(const std::string& name) {
  if (!WriteConfigText(name, ConfigFileText())) return false;
  G.files.InFile = CurrentConfig();
  G.files.ConfigInFile = true;
  return true;
}

void SaveConfig() {
  if (G.diag.LastErrorCode != 0) return;  // an error in this pass: nothing is saved
  if (!AskConfigExtension()) return;      // Esc: nothing is saved
  const std::string name = G.files.ConfigFileName;
  ShowOnQuestionLine(" Saving Config to " + name + "...");
  if (!WriteConfigFile(name)) {
    DrawOperStatus();
    return;
  }
  G.view.HomeLat = G.set.CenterLat;
  G.view.HomeLon = G.set.CenterLon;
  G.view.HomeRange = G.set.ViewRange;
  NoteConfigAtStart();  // everything is in the file now
  DrawSetupStatus();
}

void NewUserSetup(const std::vector<std::string>& givenNames) {
  Settings& s = G.set;
  G.diag.LastOperation = "NewUserSetup";
  const Given given(givenNames);
  const Settings before = s;
  const TransmitState txBefore = G.tx;
  bool answered = true;
  try {
    if (!given.Has("OwnerText")) s.OwnerText = Settings{}.OwnerText;
    const bool callGiven = given.Has("MyCall") && Trim(s.MyCall).size() >= 3;
    const std::string call = Trim(Ask(WithDefault("Radio CALLSIGN", "", callGiven, Trim(s.MyCall))));
    if (!call.empty() || !callGiven) s.MyCall = call.size() < 3 ? std::string("NOCALL") : call;
    s.MyCall = Pad(Left(s.MyCall, 9), 9);
    if (!given.Has("TncBaud")) s.TncBaud = "9600";
    if (!given.Has("TncDeviceKind")) s.TncDeviceKind = "TNC";
    if (!given.Has("AuxBaud")) s.AuxBaud = "4800";
    AskTnc(given);
    AskClock(given);
    AskAuxPort(given);
  } catch (const DialogueCancelled&) {
    // Esc at a question: the station starts with the settings it had before the questions (no
    // call, no TNC), and nothing is saved, so the next start asks them again.
    s = before;
    G.tx = txBefore;
    if (Trim(s.MyCall).size() < 3) s.MyCall = "NOCALL";
    s.MyCall = Pad(Left(s.MyCall, 9), 9);
    answered = false;
  }
  RefreshTimeStamps();
  G.scr.DisplayMode = " MP";
  DrawMapCursor();
  OwnStationLine() = s.MyCall + " @" + OwnTimeStamp() + "0000.00N/00000.00W/NewUser";
  OwnStatusLine() =
      Pad(Left(OwnStationLine().View(), 10) + TimeStampLocal() + ">" + OwnTimeStamp() + "NONE", 80);
  StoreOwnPosition();
  if (!given.Has("CenterLat") && !given.Has("CenterLon")) {
    s.CenterLat = 0;
    s.CenterLon = 0;
    if (!given.Has("ViewRange")) s.ViewRange = 8192;
  }
  G.dec.OwnPositionUnset = true;
  // The answers are kept at once: a station that ends before the operator finds the setup menu's
  // SAVE must not ask them all again at the next start.
  if (answered) WriteConfigFile(G.files.ConfigFileName);
}

}  // namespace kelm
