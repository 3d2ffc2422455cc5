// A generated monitor log for the receive benchmarks: a mix of plain, time-stamped, compressed and
// Mic-E positions, objects and items, grid squares, status and beacon texts, unknown destinations
// and duplicates, from a population of regular stations plus a steady trickle of new ones, so a
// full station table keeps overflowing.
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
  if (n % 3 == 0) {
    c += '-';
    c += std::to_string(1 + n % 15);
  }
  return c;
}

// `regulars` stations send most lines; `newPerMille` of the lines come from a station never heard
// before. With the table full, each new station pushes out the oldest entry, and the regulars that
// fall out come back as new entries too.
inline std::vector<std::string> MakeCorpus(size_t lines, uint32_t seed = 1, uint32_t regulars = 200,
                                           uint32_t newPerMille = 10) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return rng() % n; };
  // (Built with append: GCC 12 warns falsely on long operator+ chains at -O3.)
  auto digits = [&](std::string& to, int n) {
    for (int i = 0; i < n; ++i) to += char('0' + pick(10));
  };
  auto position = [&](std::string& to) {
    to += '4';
    digits(to, 3);
    to += '.';
    digits(to, 2);
    to += pick(8) ? 'N' : 'S';
    to += "/07";
    digits(to, 3);
    to += '.';
    digits(to, 2);
    to += pick(4) ? 'W' : 'E';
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
    const uint32_t id = uint32_t(std::hash<std::string>()(call));
    std::string line = call;
    const uint32_t kind = pick(100);
    if (kind >= 85) {  // another protocol's destination
      line += ">QXZ";
      line += char('0' + pick(9));
      line += paths[pick(5)];
      line += ":some other protocol ";
      digits(line, 4);
      out.push_back(std::move(line));
      continue;
    }
    if (kind >= 55 && kind < 62) {  // Mic-E: latitude digits and flags in the destination
      line += '>';
      for (int i = 0; i < 6; ++i) line += char((pick(2) ? '0' : 'P') + pick(10));
      line += paths[pick(5)];
      line += ':';
      line += pick(4) ? '`' : '\'';
      line += char(28 + 10 + pick(80));  // longitude degrees
      line += char(28 + pick(60));       // minutes
      line += char(28 + pick(100));      // hundredths
      line += char(28 + pick(20));       // speed
      line += char(28 + pick(40));       // speed and course
      line += char(28 + pick(100));      // course
      line += pick(2) ? '>' : 'j';
      line += '/';
      if (pick(3) == 0) line += "Enroute home";
      out.push_back(std::move(line));
      continue;
    }
    line += pick(10) ? ">KELM" : ">BEACON";
    line += paths[pick(5)];
    line += ':';
    if (kind < 22) {  // plain position, no time stamp, course and speed
      line += '!';
      position(line);
      line += '>';
      digits(line, 3);
      line += '/';
      digits(line, 3);
      line += " mobile ";
      digits(line, 2);
    } else if (kind < 33) {  // time-stamped weather report
      line += '@';
      digits(line, 6);
      line += 'z';
      position(line);
      line += '_';
      digits(line, 3);
      line += '/';
      digits(line, 3);
      line += 'g';
      digits(line, 3);
      line += "t0";
      digits(line, 2);
    } else if (kind < 40) {
      line += '=';
      position(line);
      line += "-Home station";
    } else if (kind < 45) {
      line += "[FN";
      digits(line, 2);
      line += char('A' + pick(24));
      line += char('A' + pick(24));
      line += "]Grid";
    } else if (kind < 55) {  // compressed: base-91 position, course/speed or range, type byte
      line += pick(2) ? '!' : '=';
      line += "/5";
      for (int i = 0; i < 7; ++i) line += char(33 + pick(91));
      line += '>';
      line += pick(4) ? char(33 + pick(90)) : '}';
      line += char(33 + pick(91));
      line += char(33 + pick(64));
      line += "Tracker";
    } else if (kind < 68) {  // objects and items under a few dozen names
      std::string name = "EVT";
      name += std::to_string(id % 40);
      if (pick(3)) {
        line += ';';
        line += name;
        line.append(9 - name.size(), ' ');
        line += pick(20) ? '*' : '_';
        digits(line, 6);
        line += 'z';
      } else {
        line += ')';
        line += name;
        line += '!';
      }
      position(line);
      line += "EEvent";
    } else if (kind < 80) {  // a status text that stays the same but now and then changes
      line += ">Net tonight at ";
      line += std::to_string((id + (pick(20) == 0 ? pick(4) : 0)) % 4 + 7);
      line += " pm";
    } else {
      line += "Club beacon ";
      line += char('0' + id % 3);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace kelm::bench
