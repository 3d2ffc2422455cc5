// The command line: Unix options first (--dir, --set, --demo, --decode, --export, --settings, --help,
// --version), then whatever remains is the station's own "/" switch text, passed on unchanged. Called by: main().
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelm {

struct CommandLine {
  std::string dir;                                        // --dir: the station directory, "" default
  std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE, in order
  bool demo = false;                                      // --demo: simulated TNC when none is configured
  std::string wavFile;                                    // --wav: tones go to this WAV file
  bool decode = false;                                    // --decode: batch decoder
  std::vector<std::string> decodeArgs;                    // everything after --decode
  bool exportTracks = false;                              // --export: stations and tracks to GPX or KML
  std::vector<std::string> exportArgs;                    // everything after --export
  bool settings = false;                                  // --settings: list every setting
  bool help = false, version = false;                     // --help, --version
  std::string switchText;                                 // the rest, joined by blanks ("/GPS", "/N")
  std::string error;                                      // a message for a malformed command line
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The --help text.
std::string UsageText();

}  // namespace kelm
