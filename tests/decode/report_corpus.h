// A deterministic generator of position reports of every kind the station decodes without a
// destination field (plain and compressed, with and without a time stamp, objects and items),
// with random symbols and comments that freely hold the characters other rules look for ("!",
// ":", "_", "*"). Each line comes with the coordinates it was made from, so a test can check every
// decoded position against them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kelm::testing {

struct CorpusReport {
  std::string line;    // the monitor line
  std::string call;    // the name the row is stored under (the sender, or the object or item)
  double lat, lon;     // the coordinates put in: north- and east-positive degrees
  double tolerance;    // how far the decoded position may be off (the row's hundredths of a
                       // minute, and the base-91 resolution of a compressed report)
  std::string symbol;  // table and code as the row shows them
};

class ReportCorpus {
 public:
  explicit ReportCorpus(uint32_t seed) : rng_(seed) {}

  // `count` reports, each from its own station (so none is a duplicate of the one before).
  std::vector<CorpusReport> Make(int count) {
    std::vector<CorpusReport> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) out.push_back(One(i));
    return out;
  }

 private:
  uint32_t Below(uint32_t n) { return uint32_t(rng_() % n); }
  char Printable() { return char(' ' + Below(95)); }  // blank to "~"
  std::string Comment() {
    std::string s;
    const uint32_t n = Below(30);
    for (uint32_t i = 0; i < n; ++i) s += Printable();
    return s;
  }
  std::string Stamp() {
    char b[8];
    switch (Below(3)) {
      case 0: std::snprintf(b, sizeof b, "%02u%02u%02uz", 1 + Below(28), Below(24), Below(60)); break;
      case 1: std::snprintf(b, sizeof b, "%02u%02u%02u/", 1 + Below(28), Below(24), Below(60)); break;
      default: std::snprintf(b, sizeof b, "%02u%02u%02uh", Below(24), Below(60), Below(60)); break;
    }
    return b;
  }
  // «ddmm.mmN» + table + «dddmm.mmW» from hundredths of minutes.
  static std::string Plain(int64_t latH, int64_t lonH, char table) {
    char b[32];
    const int64_t la = latH < 0 ? -latH : latH, lo = lonH < 0 ? -lonH : lonH;
    std::snprintf(b, sizeof b, "%02d%02d.%02d%c%c%03d%02d.%02d%c", int(la / 6000), int(la / 100 % 60),
                  int(la % 100), latH < 0 ? 'S' : 'N', table, int(lo / 6000), int(lo / 100 % 60),
                  int(lo % 100), lonH < 0 ? 'W' : 'E');
    return b;
  }
  static std::string Base91(uint32_t v) {
    std::string s(4, '!');
    for (int i = 3; i >= 0; --i, v /= 91) s[size_t(i)] = char(33 + v % 91);
    return s;
  }

  CorpusReport One(int i) {
    CorpusReport r;
    char call[16];
    std::snprintf(call, sizeof call, "K%dQ%c", i, char('A' + i % 26));
    r.call = call;
    const char code = char('!' + Below(94));  // "!" to "~"
    const uint32_t kind = Below(7);
    std::string payload;
    if (kind <= 3 || kind == 5 || kind == 6) {
      // Plain positions, objects and items: to the hundredth of a minute.
      const int64_t latH = int64_t(Below(2 * 89 * 6000)) - 89 * 6000;
      const int64_t lonH = int64_t(Below(2 * 179 * 6000)) - 179 * 6000;
      r.lat = double(latH) / 6000;
      r.lon = double(lonH) / 6000;
      r.tolerance = 0.0002;
      const uint32_t t = Below(4);
      const char table = t == 0 ? '/' : t == 1 ? '\\' : t == 2 ? char('A' + Below(26)) : char('0' + Below(10));
      r.symbol = {table, code};
      const std::string body = Plain(latH, lonH, table) + code + Comment();
      if (kind == 0) payload = "!" + body;
      if (kind == 1) payload = "=" + body;
      if (kind == 2) payload = "@" + Stamp() + body;
      if (kind == 3) payload = "/" + Stamp() + body;
      if (kind == 5 || kind == 6) {
        char name[16];
        std::snprintf(name, sizeof name, "OB%dX", i);
        r.call = name;
        if (kind == 5)
          payload = ";" + (r.call + "         ").substr(0, 9) + "*" + Stamp() + body;
        else
          payload = ")" + r.call + "!" + body;
      }
    } else {
      // Compressed, in all four position kinds.
      const double lat = -89.9 + double(Below(1798000)) / 10000, lon = -179.9 + double(Below(3598000)) / 10000;
      r.lat = lat;
      r.lon = lon;
      r.tolerance = 0.0001;
      const uint32_t t = Below(4);
      const char table = t == 0 ? '/' : t == 1 ? '\\' : t == 2 ? char('A' + Below(26)) : char('a' + Below(10));
      r.symbol = {table >= 'a' && table <= 'j' ? char(table - 49) : table, code};
      std::string cst;
      if (Below(4) == 0) {
        cst = "  ";
        cst += char(33 + Below(91));
      } else {
        cst = {char(33 + Below(90)), char(33 + Below(91)), char(33 + Below(91))};
      }
      const std::string body = std::string(1, table) + Base91(uint32_t(std::floor(380926 * (90 - lat)))) +
                               Base91(uint32_t(std::floor(190463 * (180 + lon)))) + code + cst + Comment();
      const uint32_t k = Below(4);
      payload = k == 0 ? "!" + body : k == 1 ? "=" + body : (k == 2 ? "@" : "/") + Stamp() + body;
    }
    r.line = std::string(call) + ">KELM,WIDE1-1:" + payload;
    return r;
  }

  std::mt19937 rng_;
};

}  // namespace kelm::testing
