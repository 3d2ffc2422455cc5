// Command-line parsing (see command_line.h).
#include "station/command_line.h"

namespace kelm {

// Sorts the program's arguments into a CommandLine in one pass from left to right. Options with a
// value go through the value lambda, which may advance the loop index; arguments that do not begin
// with -- are collected and joined into switchText at the end. --decode and --export end the pass
// and hand on what follows them unread. The first error stops the parsing and comes back in the
// error field, which the caller has to check.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Accepts --dir=X as well as --dir X; in the second form i moves on, while a still refers to
    // the option itself. With no argument left it only sets error, and the check at the end of the
    // loop body returns.
    auto value = [&](const char* option) -> std::string {
      const std::string prefix = std::string(option) + "=";
      if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
      if (i + 1 < args.size()) return args[++i];
      cl.error = std::string(option) + " needs a value";
      return "";
    };
    if (a == "--decode") {
      cl.decode = true;
      // Options before --decode have already taken effect; a --set after it lands in decodeArgs
      // and not in cl.sets.
      cl.decodeArgs.assign(args.begin() + long(i) + 1, args.end());
      break;
    } else if (a == "--export") {
      cl.exportTracks = true;
      cl.exportArgs.assign(args.begin() + long(i) + 1, args.end());
      break;
    } else if (a == "--settings") {
      cl.settings = true;
    } else if (a == "--dir" || a.rfind("--dir=", 0) == 0) {
      cl.dir = value("--dir");
    } else if (a == "--set" || a.rfind("--set=", 0) == 0) {
      const std::string nv = value("--set");
      const size_t eq = nv.find('=');
      if (eq == std::string::npos || eq == 0)
        cl.error = "--set wants NAME=VALUE, not \"" + nv + "\"";
      else
        cl.sets.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
    } else if (a == "--wav" || a.rfind("--wav=", 0) == 0) {
      cl.wavFile = value("--wav");
    } else if (a == "--demo") {
      cl.demo = true;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a.rfind("--", 0) == 0) {
      cl.error = "unknown option " + a;
    } else {
      rest.push_back(a);
    }
    if (!cl.error.empty()) return cl;
  }
  // Reached after a break too, so /N before --decode still fills switchText; /GPS and /N become
  // "/GPS /N".
  for (const std::string& r : rest) cl.switchText += (cl.switchText.empty() ? "" : " ") + r;
  return cl;
}

std::string UsageText() {
  // Nothing ties this text to ParseCommandLine, so a changed option has to be edited in both.
  return "usage: kelm [--dir DIR] [--set NAME=VALUE]... [--demo] [--wav FILE] [/EXT | /N]\n"
         "       kelm --decode [FILE|-] [--set NAME=VALUE]... [--time YYYY-MM-DDTHH:MM:SSZ] [--step S] [--seed N]\n"
         "       kelm --settings [--dir DIR] [--set NAME=VALUE]... [/EXT]\n"
         "       kelm --export gpx|kml [--dir DIR] [FILE ...] OUT\n"
         "\n"
         "  --dir DIR         station directory (default: the current directory when it holds SYSTEM,\n"
         "                    else ~/.local/share/kelm, made from the shipped data on first run)\n"
         "  --set NAME=VALUE  set a setting by name after the configuration file is read\n"
         "  --demo            use the built-in simulated TNC when no TNC port is configured\n"
         "  --wav FILE        write the speaker's tones to a WAV file instead of a sound device\n"
         "  --decode          decode a monitor log to JSON lines (standard input when FILE is - or missing)\n"
         "  --settings        list every setting: its value, its range or form, where it is saved, what it does\n"
         "  --export FORMAT   write the stations and tracks of the station directory (or of the backup and\n"
         "                    track files named) to OUT as GPX or KML (- for standard output)\n"
         "  /EXT              use the configuration file CFIG821.EXT\n"
         "  /N                do not reload the last backup\n";
}

}  // namespace kelm
