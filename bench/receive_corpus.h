// A generated monitor log for the receive benchmarks: a mix of plain, time-stamped, compressed and
// Mic-E positions, objects and items, grid squares, status and beacon texts, unknown destinations
// and duplicates, from a population of regular stations plus a steady trickle of new ones, so a
// full station table keeps overflowing.
#pragma once

#include <algorithm>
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
  auto minutes = [&](std::string& to) {  // «mm.mm», below 60
    to += char('0' + pick(6));
    digits(to, 1);
    to += '.';
    digits(to, 2);
  };
  auto position = [&](std::string& to) {
    to += '4';
    digits(to, 1);
    minutes(to);
    to += pick(8) ? 'N' : 'S';
    to += "/07";
    digits(to, 1);
    minutes(to);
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
      for (int i = 0; i < 6; ++i) line += char((pick(2) ? '0' : 'P') + pick(i == 0 ? 9 : i == 2 ? 6 : 10));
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

// A churning channel, as a busy network feed gives it: `calls` stations (5,000 by default, far more
// than the 302 rows of the table) heard in no particular order, so most lines come from a station
// that is not in the table and push the oldest entry out. Every kind of line the receive path
// knows: plain, time-stamped, compressed and Mic-E positions, status texts, messages, objects and
// items, weather, telemetry, and `hostilePerMille` hostile lines (control bytes, escape sequences,
// bytes above 127, cut or overlong lines, a header without a payload).
inline std::vector<std::string> MakeChurningCorpus(size_t lines, uint32_t seed = 1, uint32_t calls = 5000,
                                                   uint32_t hostilePerMille = 30) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return rng() % n; };
  auto digits = [&](std::string& to, int n) {
    for (int i = 0; i < n; ++i) to += char('0' + pick(10));
  };
  auto minutes = [&](std::string& to) {  // «mm.mm», below 60
    to += char('0' + pick(6));
    digits(to, 1);
    to += '.';
    digits(to, 2);
  };
  auto position = [&](std::string& to, char table, char symbol) {
    to += char('2' + pick(4));
    digits(to, 1);
    minutes(to);
    to += pick(8) ? 'N' : 'S';
    to += table;
    to += pick(2) ? '0' : '1';
    to += char('0' + pick(8));  // at most 179 degrees
    digits(to, 1);
    minutes(to);
    to += pick(4) ? 'W' : 'E';
    to += symbol;
  };
  static const char* const paths[] = {"", ",WIDE*", ",RELAY,WIDE*", ",WIDE1-1,WIDE2-1*", ",N0DIGI*,WIDE2",
                                      ",TCPIP*,qAC,T2EAST"};
  static const char symbols[] = ">-_kvj[<#&";
  std::vector<std::string> out;
  out.reserve(lines);
  while (out.size() < lines) {
    const uint32_t r = pick(1000);
    if (r < 40 && !out.empty()) {  // a duplicate of the line before
      out.push_back(out.back());
      continue;
    }
    const std::string call = CallOf(pick(calls));
    std::string line = call;
    if (r < 200) {  // another protocol's destination
      line += ">QXZ";
      line += char('0' + pick(9));
      line += paths[pick(6)];
      line += ":some other protocol ";
      digits(line, 4);
      out.push_back(std::move(line));
      continue;
    }
    if (pick(1000) < hostilePerMille) {
      switch (pick(6)) {
        case 0:  // control bytes and an escape sequence in the payload
          line += ">KELM:>\x1b[2J\x1b]0;title\x07 \x01\x02\x7f";
          break;
        case 1:  // bytes above 127
          line += ">KELM,WIDE*:!4000.00N/07500.00W-\xff\xfe\xc3\x28\xe2\x82";
          break;
        case 2:  // cut in the middle of a position
          line += ">KELM:!40";
          break;
        case 3:  // overlong
          line += ">KELM:>";
          line.append(400 + pick(400), char('A' + pick(26)));
          break;
        case 4:  // a header and no payload
          line += ">KELM,WIDE1-1";
          break;
        default:  // a path of nonsense
          line += ">,,,,>>>:::";
          line += char(1 + pick(8));
          break;
      }
      out.push_back(std::move(line));
      continue;
    }
    const uint32_t kind = pick(100);
    if (kind < 12) {  // Mic-E (the first destination character never leaves the emergency code)
      line += '>';
      for (int i = 0; i < 6; ++i) line += char((i > 0 && pick(2) ? '0' : 'P') + pick(i == 0 ? 9 : i == 2 ? 6 : 10));
      line += paths[pick(6)];
      line += ':';
      line += pick(4) ? '`' : '\'';
      line += char(28 + 10 + pick(80));
      line += char(28 + pick(60));
      line += char(28 + pick(100));
      line += char(28 + pick(20));
      line += char(28 + pick(40));
      line += char(28 + pick(100));
      line += pick(2) ? '>' : 'j';
      line += '/';
      if (pick(3) == 0) line += "Enroute home";
      out.push_back(std::move(line));
      continue;
    }
    line += ">KELM";
    line += paths[pick(6)];
    line += ':';
    if (kind < 30) {  // plain position with course and speed
      line += pick(2) ? '!' : '=';
      position(line, '/', symbols[pick(10)]);
      digits(line, 3);
      line += '/';
      digits(line, 3);
      line += " mobile ";
      digits(line, 2);
    } else if (kind < 40) {  // time-stamped position
      line += pick(2) ? '@' : '/';
      digits(line, 6);
      line += pick(4) ? 'z' : 'h';
      position(line, pick(3) ? '/' : '\\', symbols[pick(10)]);
      line += "PHG5132 Home";
    } else if (kind < 50) {  // weather
      line += '@';
      digits(line, 6);
      line += 'z';
      position(line, '/', '_');
      digits(line, 3);
      line += '/';
      digits(line, 3);
      line += 'g';
      digits(line, 3);
      line += "t0";
      digits(line, 2);
      line += "r000p000P000h";
      digits(line, 2);
      line += 'b';
      digits(line, 5);
    } else if (kind < 60) {  // compressed
      line += pick(2) ? '!' : '=';
      line += "/5";
      for (int i = 0; i < 7; ++i) line += char(33 + pick(91));
      line += '>';
      line += char(33 + pick(90));
      line += char(33 + pick(91));
      line += char(33 + pick(64));
      line += "Tracker";
    } else if (kind < 68) {  // objects and items
      std::string name = "OBJ";
      name += std::to_string(pick(calls));
      if (pick(3)) {
        line += ';';
        line += name;
        line.append(9 - std::min<size_t>(9, name.size()), ' ');
        line += pick(20) ? '*' : '_';
        digits(line, 6);
        line += 'z';
      } else {
        line += ')';
        line += name;
        line += '!';
      }
      position(line, '/', symbols[pick(10)]);
      line += "Event";
    } else if (kind < 80) {  // status
      line += ">Net tonight at ";
      digits(line, 1);
      line += " pm, QRV ";
      digits(line, 3);
    } else if (kind < 88) {  // a message to another station, now and then an acknowledgement
      line += ':';
      std::string to = CallOf(pick(calls));
      to.resize(9, ' ');
      line += to;
      line += ':';
      if (pick(5) == 0) {
        line += "ack";
        digits(line, 2);
      } else {
        line += "See you at the hamfest {";
        digits(line, 2);
      }
    } else if (kind < 94) {  // telemetry
      line += "T#";
      digits(line, 3);
      for (int i = 0; i < 5; ++i) {
        line += ',';
        digits(line, 3);
      }
      line += ",01101001";
    } else {  // a beacon text
      line += "Club beacon ";
      digits(line, 1);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace kelm::bench
