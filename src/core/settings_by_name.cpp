// Settings by name (see settings_by_name.h), through the table of settings.
#include "core/settings_by_name.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <variant>

#include "core/setting_table.h"
#include "core/state.h"
#include "text/text.h"

namespace kelm {

namespace {

// Turns a setting's name and a piece of text into a change of G.set. A table built on first use
// pairs each name with a function that calls the Parse overload for the field's type: string,
// bool, int or float. SetSettingByName searches that table and lets the entry write into a copy of
// the settings, which replaces G.set only when the text parsed. SettingNames lists the same table,
// so the names it gives are the names the search knows. String values are taken exactly as given,
// with blanks kept, and cannot fail.
bool Parse(std::string_view v, std::string& out) {
  out = std::string(v);
  return true;
}
// Blanks and case do not matter, so " on " reads as true. Each successful return uses the comma
// operator: it assigns `out` first and then yields true for "understood", which is separate from
// the value stored. Other text, including numbers such as 2, leaves `out` alone and returns false.
bool Parse(std::string_view v, bool& out) {
  const std::string t = text::UCase(text::Trim(v));
  if (t == "-1" || t == "1" || t == "TRUE" || t == "ON" || t == "YES") return out = true, true;
  if (t == "0" || t == "FALSE" || t == "OFF" || t == "NO") return out = false, true;
  return false;
}
// The whole trimmed text must be one decimal integer. "12x" and "4.5" fail because parsing stops
// before the end, a leading plus sign is not accepted by from_chars, and a number too large for
// int sets an error code. `out` is written only after these checks.
bool Parse(std::string_view v, int& out) {
  const std::string t = text::Trim(v);
  int x = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = x;
  return true;
}
// Accepts what strtof reads, so "1e3" gives 1000, but nothing may follow the number. Empty text
// needs its own test, because strtof would consume nothing and the end check would then pass with
// 0.
bool Parse(std::string_view v, float& out) {
  const std::string t = text::Trim(v);
  if (t.empty()) return false;
  char* end = nullptr;
  const float x = std::strtof(t.c_str(), &end);
  // The finite test refuses "inf" and "nan" as well as numbers that overflow a float, such as
  // 1e99.
  if (end != t.c_str() + t.size() || !std::isfinite(x)) return false;
  out = x;
  return true;
}

bool ParseInto(const SettingRef& ref, std::string_view v) {
  return std::visit([&](auto* field) { return Parse(v, *field); }, ref);
}

// The number a setting holds, when it holds one.
std::optional<double> NumberOf(const SettingRef& ref) {
  if (auto* f = std::get_if<float*>(&ref)) return double(**f);
  if (auto* i = std::get_if<int*>(&ref)) return double(**i);
  return std::nullopt;
}

}  // namespace

bool SetSettingByName(std::string_view name, std::string_view value, std::string* problem) {
  auto refuse = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  const SettingDef* def = FindSetting(name);
  if (!def || !def->byName) {
    std::string why = "no such setting";
    const std::vector<std::string> near = NearestSettingNames(name);
    for (size_t i = 0; i < near.size(); ++i) why += (i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ") + near[i];
    return refuse(why + (near.empty() ? "" : "?") + " (kelm --settings lists them all)");
  }
  Settings copy = G.set;
  const SettingRef ref = def->Ref(copy);
  if (!ParseInto(ref, value)) return refuse("not a value " + def->name + " can take");
  if (def->check) {
    if (std::string why = def->check(value); !why.empty()) return refuse(why);
  }
  // A value outside the setting's range is refused here as the menus refuse it, so that a station
  // never runs with a limit that makes it drop everything (a path limit of 1, say).
  if (const auto n = NumberOf(ref); n && !WithinBounds(*def, *n))
    return refuse(def->name + " must be " + BoundsText(*def));
  G.set = std::move(copy);
  return true;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const SettingDef& d : SettingTable())
    if (d.byName) names.push_back(d.name);
  return names;
}

namespace {

// The edit distance of two names without regard to case (letters changed, added, left out, or two
// neighbours swapped).
size_t NameDistance(std::string_view a, std::string_view b) {
  const std::string x = text::UCase(a), y = text::UCase(b);
  std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
  for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= x.size(); ++i)
    for (size_t j = 1; j <= y.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[x.size()][y.size()];
}

// The text of a setting's value as --set takes it back.
std::string ValueText(const SettingRef& ref) {
  if (auto* b = std::get_if<bool*>(&ref)) return **b ? "on" : "off";
  if (auto* i = std::get_if<int*>(&ref)) return std::to_string(**i);
  if (auto* f = std::get_if<float*>(&ref)) return text::NumBare(**f);
  return *std::get<std::string*>(ref);
}

// The values a setting may take, in words.
std::string FormText(const SettingDef& def, const SettingRef& ref) {
  if (def.bounds) return BoundsText(def);
  // A text of a form of its own: its check says what it must be when given a control character.
  if (def.check) {
    std::string why = def.check("\x01");
    const std::string lead = def.name + " must be ";
    return why.rfind(lead, 0) == 0 ? why.substr(lead.size()) : why;
  }
  if (std::holds_alternative<bool*>(ref)) return "on or off";
  if (std::holds_alternative<int*>(ref)) return "a whole number";
  if (std::holds_alternative<float*>(ref)) return "a number";
  return "a text";
}

// Where the configuration file keeps a setting.
std::string PlaceText(const SettingDef& def) {
  const FilePlace& f = def.file;
  if (!def.keptElsewhere.empty()) return std::string(def.keptElsewhere);
  switch (f.form) {
    case FileForm::None: return "not saved";
    case FileForm::Field: return "saved in line " + std::to_string(f.line) + ", item " + std::to_string(f.column + 1);
    case FileForm::Plain:
    case FileForm::Beacon: return "saved in line " + std::to_string(f.line);
    case FileForm::MapList: return "saved in line " + std::to_string(f.line) + " (MAPLIST. and the setting)";
    case FileForm::Named: return "saved as a line " + def.name + "=value after the fixed lines (when not at its default)";
  }
  return "";
}

}  // namespace

std::vector<std::string> NearestSettingNames(std::string_view name) {
  const std::string wanted = text::UCase(text::Trim(name));
  if (wanted.empty()) return {};
  const size_t most = std::max<size_t>(2, wanted.size() / 3);  // the distance that still comes near
  std::vector<std::pair<size_t, std::string>> near;
  for (const SettingDef& d : SettingTable()) {
    if (!d.byName) continue;
    size_t dist = NameDistance(wanted, d.name);
    // A name that holds the one given comes near by the letters it adds.
    if (wanted.size() >= 3 && text::UCase(d.name).find(wanted) != std::string::npos) dist = std::min(dist, most);
    if (dist <= most) near.emplace_back(dist, d.name);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < near.size() && i < 3; ++i) names.push_back(near[i].second);
  return names;
}

std::string SettingValueText(const SettingDef& def, Settings& s) {
  return ShownValue(def, ValueText(def.Ref(s)));
}

std::string SettingsListText(Settings& s) {
  std::string out;
  for (const SettingDef& def : SettingTable()) {
    const SettingRef ref = def.Ref(s);
    out += def.name + "=" + SettingValueText(def, s) + "\n";
    out += "    " + FormText(def, ref) + "; " + PlaceText(def) + (def.byName ? "" : "; not settable with --set") + "\n";
    out += "    " + std::string(def.description) + "\n";
  }
  return out;
}

}  // namespace kelm
