// Settings by name (see settings_by_name.h), through the table of settings.
#include "core/settings_by_name.h"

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

bool Parse(std::string_view v, std::string& out) {
  out = std::string(v);
  return true;
}
bool Parse(std::string_view v, bool& out) {
  const std::string t = text::UCase(text::Trim(v));
  if (t == "-1" || t == "1" || t == "TRUE" || t == "ON" || t == "YES") return out = true, true;
  if (t == "0" || t == "FALSE" || t == "OFF" || t == "NO") return out = false, true;
  return false;
}
bool Parse(std::string_view v, int& out) {
  const std::string t = text::Trim(v);
  int x = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = x;
  return true;
}
bool Parse(std::string_view v, float& out) {
  const std::string t = text::Trim(v);
  if (t.empty()) return false;
  char* end = nullptr;
  const float x = std::strtof(t.c_str(), &end);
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
  if (!def || !def->byName) return refuse("no such setting");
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

}  // namespace kelm
