// The batch decoder's front (see batch_decode_cli.h).
#include "station/batch_decode_cli.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "decode/batch_decode.h"
#include "platform/line_input.h"
#include "platform/posix.h"

namespace kelm {

namespace {

// Turns the batch decoder's arguments into one run of DecodeLines and an exit status.
// RunBatchDecode has ParseOptions fill an Options, and stops on a bad option or for the usage text
// before opening any input. It then copies the options into a BatchSetup and gives DecodeLines two
// callbacks, one pulling lines from the opened input, one writing records to the output stream.
// Afterwards it asks for a read error and flushes, so a late failure still reaches the status.
struct Options {
  std::vector<std::pair<std::string, std::string>> sets;
  double epoch = -1;  // -1: now
  double step = 0;
  unsigned long long seed = 1;
  std::string file = "-";
  bool help = false;  // --help: print the usage and decode nothing
};

constexpr const char* BatchDecodeUsage =
    "usage: kelmdecode [FILE|-] [--set NAME=VALUE]... [--time YYYY-MM-DDTHH:MM:SSZ] [--step S] [--seed N]\n"
    "       (the same as kelm --decode)\n"
    "Decodes monitor lines (FROM>TO,PATH:payload), one per line, from FILE or standard input, through\n"
    "the station's receive path, and writes one JSON record per line to standard output.\n"
    "  --set NAME=VALUE  a setting for the decoder (MyCall, TimeZone, ...)\n"
    "  --time T          the UTC time of the first line (default: now)\n"
    "  --step S          seconds between two lines (default 0)\n"
    "  --seed N          the random source's seed (default 1)\n";

// Reads «YYYY-MM-DDTHH:MM:SSZ» as seconds since the epoch.
bool ParseUtc(const std::string& s, double& epoch) {
  int y, mo, d, h, mi, se;
  char z = 0;
  // All seven conversions must succeed, and the length of 20 then rejects what sscanf lets
  // through: text after the Z, or short fields as in 2024-1-2T03:04:05Z, which has 18 characters.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &z) != 7 || z != 'Z' ||
      s.size() != 20)
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60 || y < 1970) return false;
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = se;
  epoch = double(timegm(&tm));
  return true;
}

bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod must stop at the very end, so "5x" fails; an empty string would pass that test and is
  // refused separately. isfinite turns away "inf", "nan" and an overflow such as 1e999.
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// Reads the options; "" or an error message.
std::string ParseOptions(int argc, char** argv, Options& o) {
  bool haveFile = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the text after the first = when there is one, else the next argument, and moves i past
    // it so that the loop does not read it as a FILE.
    auto value = [&](std::string& v) {
      const size_t eq = a.find('=');
      if (eq != std::string::npos && a.rfind("--", 0) == 0 && a.find('=') < a.size()) {
        v = a.substr(eq + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    const std::string opt = a.substr(0, a.find('='));
    std::string v;
    if (opt == "--set") {
      if (a.find('=') == std::string::npos) {
        if (i + 1 >= argc) return "--set needs NAME=VALUE";
        v = argv[++i];
      } else {
        v = a.substr(a.find('=') + 1);
      }
      // The first = ends the name, so A=B=C sets A to "B=C"; A= gives an empty value and =B is
      // refused.
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) return "--set needs NAME=VALUE, not \"" + v + "\"";
      o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (opt == "--time") {
      if (!value(v) || !ParseUtc(v, o.epoch)) return "--time needs YYYY-MM-DDTHH:MM:SSZ";
    } else if (opt == "--step") {
      if (!value(v) || !ParseNumber(v, o.step) || o.step < 0) return "--step needs a number of seconds";
    } else if (opt == "--seed") {
      double s = 0;
      // The seed is read as a floating-point number, so 1e3 means 1000, while 1.5 differs from its
      // floor and is refused.
      if (!value(v) || !ParseNumber(v, s) || s < 0 || s != std::floor(s))
        return "--seed needs a whole number";
      o.seed = static_cast<unsigned long long>(s);
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "-" || a.rfind("-", 0) != 0) {
      // haveFile is kept apart from o.file because "-" is both the default and a FILE that may be
      // given.
      if (haveFile) return "only one FILE may be given";
      o.file = a;
      haveFile = true;
    } else {
      return "unknown option " + a;
    }
  }
  return "";
}

}  // namespace

int RunBatchDecode(int argc, char** argv, const char* program) {
  return RunBatchDecode(argc, argv, stdout, stderr, program);
}

int RunBatchDecode(int argc, char** argv, std::FILE* out, std::FILE* err, const char* program) {
  Options o;
  const std::string problem = ParseOptions(argc, argv, o);
  if (!problem.empty()) {
    std::fprintf(err, "%s: %s\n", program, problem.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(BatchDecodeUsage, out);
    return 0;
  }
  platform::LineInput in;
  std::string why;
  if (!in.Open(o.file, why)) {
    std::fprintf(err, "%s: cannot read %s: %s\n", program, o.file.c_str(), why.c_str());
    return 2;
  }
  BatchSetup setup;
  setup.sets = o.sets;
  // The -1 cannot clash with a given time: ParseUtc refuses years before 1970, so what it yields
  // is 0 or more.
  setup.startEpoch = o.epoch >= 0 ? o.epoch : platform::RealEpochNow();
  setup.step = o.step;
  setup.seed = o.seed;
  const LineSource next = [&in](std::string& line) { return in.Next(line); };
  const RecordSink sink = [out](std::string_view records) {
    return std::fwrite(records.data(), 1, records.size(), out) == records.size();
  };
  std::string error;
  int status = DecodeLines(setup, next, sink, error);
  if (status == 2) {
    std::fprintf(err, "%s: %s\n", program, error.c_str());
    return 2;
  }
  if (const std::string readError = in.ReadError(); !readError.empty()) {
    std::fprintf(err, "%s: error reading %s: %s\n", program, o.file.c_str(), readError.c_str());
    status = 2;
  }
  // A write error of buffered records may show up only at this flush; a status already set is
  // kept, so a read error's 2 is not replaced by 1.
  if (std::fflush(out) != 0) status = status ? status : 1;
  if (status == 1) std::fprintf(err, "%s: cannot write the output\n", program);
  return status;
}

}  // namespace kelm
