// The commands that read a station directory without starting the station (see
// offline_commands.h).
#include "station/offline_commands.h"

#include <memory>
#include <optional>

#include "core/errors.h"
#include "core/setting_table.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "files/config.h"
#include "files/export.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "station/mainloop.h"

namespace kelm {

namespace {

constexpr const char* ExportUsage = "usage: kelm --export gpx|kml [--dir DIR] [FILE ...] OUT";

// The platform for a command without a terminal, put back when the command ends.
class Headless {
 public:
  // InstallPlatform hands back the platform it replaces, and `previous_` owns that one until the
  // destructor reinstalls it. As a local object this covers every return path of a command.
  Headless() : previous_(platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>())) {}
  ~Headless() { platform::InstallPlatform(std::move(previous_)); }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

 private:
  std::unique_ptr<platform::Backend> previous_;
};

// Takes the station directory the station would use (`dir`, "" the default one) and reads its
// configuration file over the built-in settings, as start-up does; nothing is created or written.
// False when the directory is not there (the settings then stay at their defaults).
bool ReadStationConfiguration(const std::string& dir, const std::string& switchText) {
  // The order matters: reset first, then the built-in values, then the file's lines over them, so
  // a setting the file does not name keeps its built-in value.
  ResetStation();
  SetBuiltInSettings();
  const std::string chosen = dir.empty() ? platform::DefaultStationDir() : dir;
  if (!platform::HostDirectoryExists(chosen) || !platform::SetStationDir(chosen)) return false;
  std::vector<std::string> lines;
  // A configuration file that cannot be read is no failure: the built-in values stand and the
  // result is still true.
  if (platform::ReadLines(ConfigFileNameOf(switchText), lines) == 0) ApplyConfigLines(lines);
  // Cleared so that an error met while reading does not stay behind as the last one.
  G.diag.LastErrorCode = 0;
  return true;
}

}  // namespace

// Arguments are checked in full before the platform is swapped, so a bad command line touches no
// station state. After that the set is gathered, turned into one document in memory, and only then
// written.
int RunExport(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  auto fail = [&](const std::string& why, int status) {
    std::fprintf(err, "kelm --export: %s\n", why.c_str());
    // A status of 2 adds the usage line, unless the message already contains it, as it does when
    // there are no arguments.
    if (status == 2 && why.find("usage") == std::string::npos) std::fprintf(err, "%s\n", ExportUsage);
    return status;
  };
  if (args.empty()) return fail(ExportUsage, 2);
  const std::optional<ExportFormat> format = ExportFormatNamed(args[0]);
  if (!format) return fail("the format is gpx or kml, not \"" + args[0] + "\"", 2);
  std::string dir;
  std::vector<std::string> names;
  // File names and OUT are collected in one list, and the last one is OUT. With "gpx --dir D a b
  // out.gpx" the list is a, b, out.gpx; out.gpx is taken off and a and b are exported.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dir") {
      if (i + 1 >= args.size()) return fail("--dir needs a value", 2);
      // Steps over the value, so that it is not read as a file name on the next turn.
      dir = args[++i];
    } else if (a.rfind("--dir=", 0) == 0) {
      // "--dir=" is six characters long, so "--dir=/x" gives "/x".
      dir = a.substr(6);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" has size 1 and passes as a name, which is how standard output is chosen.
      return fail("unknown option " + a, 2);
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) return fail("no output file named (OUT, or - for standard output)", 2);
  const std::string outName = names.back();
  names.pop_back();

  Headless headless;
  // The result counts only when no files are named; named files are exported without a station
  // directory as well.
  const bool haveDir = ReadStationConfiguration(dir, "");
  ExportSet set;
  if (names.empty()) {
    if (!haveDir)
      return fail("no station directory " + (dir.empty() ? platform::DefaultStationDir() : dir) +
                      " (name one with --dir, or the files to export)",
                  2);
    set = StationDirectoryExport();
  } else {
    for (std::string& n : names) n = platform::AbsoluteHostPath(n);
    if (const std::string why = ExportFromFiles(names, set); !why.empty()) return fail(why, 2);
  }
  const std::string document = ExportDocument(set, *format, std::string("kelm ") + KELM_VERSION);
  if (outName == "-") {
    // The flush is checked too, because buffered output may fail only when it is really written.
    if (std::fwrite(document.data(), 1, document.size(), out) != document.size() || std::fflush(out) != 0)
      return fail("cannot write the output", 1);
    return 0;
  }
  const std::string path = platform::AbsoluteHostPath(outName);
  if (const int e = platform::WriteFileAtomic(path, document, true); e != 0)
    return fail("cannot write " + outName + ": " + FailureText(e), 1);
  // The summary is printed only when the document went to a file; with "-" the stream carries
  // nothing but the document.
  std::fprintf(out, "%zu stations and %zu tracks written to %s\n", set.stations.size(), set.tracks.size(),
               outName.c_str());
  return 0;
}

int RunSettingsList(const std::string& dir, const std::string& switchText,
                    const std::vector<std::pair<std::string, std::string>>& sets, std::FILE* out, std::FILE* err) {
  Headless headless;
  const bool haveDir = ReadStationConfiguration(dir, switchText);
  const std::string config = ConfigFileNameOf(switchText).substr(1);
  const bool haveConfig = haveDir && platform::FileExists(config);
  // The pairs are applied in order to the settings in memory, so a later one for the same name
  // wins. The first refusal ends the command before any listing is printed.
  for (const auto& [name, value] : sets) {
    std::string problem;
    if (!SetSettingByName(name, value, &problem)) {
      // A known setting's value is echoed through ShownValue, the form that masks secrets; an
      // unknown name has no definition, so its value appears as typed.
      const SettingDef* def = FindSetting(name);
      std::fprintf(err, "kelm: --set %s=%s: %s\n", name.c_str(), (def ? ShownValue(*def, value) : value).c_str(),
                   problem.c_str());
      return 2;
    }
  }
  const std::string where = haveConfig ? platform::StationDir() + "/" + config
                                       : std::string("no configuration file yet: the built-in values");
  const std::string text = "# Every setting: Name=value (" + where + (sets.empty() ? "" : ", with --set") +
                           "), its values and where the configuration file keeps it, what it does.\n" +
                           SettingsListText(G.set);
  std::fputs(text.c_str(), out);
  return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace kelm
