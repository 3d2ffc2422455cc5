// A generated monitor log for the receive benchmarks: a mix of plain and time-stamped positions,
// grid squares, status and beacon texts, unknown destinations and duplicates, from a population of
// regular stations plus a steady trickle of new ones, so a full station table keeps overflowing.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kelm::bench {

inline std::string CallOf(uint32_t n) {
  static const char* const prefixes[] = {"N", "K", "W", "AA", "KB", "WD", "VE", "G"};
  std::string c = prefixes[n % 8];
  c += char('0' + n % 10);
  uint32_t x = n / 10 + 7;
  for (int i = 0; i < 3; ++i, x /= 26) c += char('A' + x % 26);
  if (n % 3 == 0) c += "-" + std::to_string(1 + n % 15);
  return c;
}

// `regulars` stations send most lines; `newPerMille` of the lines come from a station never heard
// before. With the table full, each new station pushes out the oldest entry, and the regulars that
// fall out come back as new entries too.
inline std::vector<std::string> MakeCorpus(size_t lines, uint32_t seed = 1, uint32_t regulars = 200,
                                           uint32_t newPerMille = 10) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return rng() % n; };
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + pick(10));
    return s;
  };
  auto position = [&]() {
    return "4" + digits(3) + "." + digits(2) + (pick(8) ? "N" : "S") + "/07" + digits(3) + "." + digits(2) +
           (pick(4) ? "W" : "E");
  };
  static const char* const paths[] = {"", ",WIDE*", ",RELAY,WIDE*", ",WIDE1-1,WIDE2-1*", ",N0DIGI*,WIDE2"};
  std::vector<std::string> out;
  out.reserve(lines);
  uint32_t fresh = 1000000;
  while (out.size() < lines) {
    const uint32_t r = pick(1000);
    if (r < 50 && !out.empty()) {  // a duplicate of the line before
      out.push_back(out.back());
      continue;
    }
    const std::string call = r < 50 + newPerMille ? CallOf(fresh++) : CallOf(pick(regulars));
    std::string line = call + ">" + (pick(10) ? "KELM" : "BEACON") + paths[pick(5)] + ":";
    const uint32_t kind = pick(100);
    if (kind < 30) {
      line += "!" + position() + ">" + digits(3) + "/" + digits(3) + " mobile " + digits(2);
    } else if (kind < 45) {
      line += "@" + digits(2) + digits(2) + digits(2) + "z" + position() + "_" + digits(3) + "/" + digits(3) +
              "g" + digits(3) + "t0" + digits(2);
    } else if (kind < 55) {
      line += "=" + position() + "-Home station";
    } else if (kind < 63) {
      line += "[FN" + digits(2) + char('A' + pick(24)) + char('A' + pick(24)) + "]Grid";
    } else if (kind < 78) {
      // A station's status text stays the same but now and then changes.
      const uint32_t id = uint32_t(std::hash<std::string>()(call));
      line += ">Net tonight at " + std::to_string((id + (pick(20) == 0 ? pick(4) : 0)) % 4 + 7) + " pm";
    } else if (kind < 85) {
      line += "Club beacon " + std::to_string(std::hash<std::string>()(call) % 3);
    } else {
      line = call + ">QXZ" + std::to_string(pick(9)) + paths[pick(5)] + ":some other protocol " + digits(4);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace kelm::bench
