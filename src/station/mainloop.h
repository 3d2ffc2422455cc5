// Start-up, the main loop and its housekeeping tick. ProgramStart() runs the start-up sequence and
// then the loop; MainLoop() runs passes until the quit command. One pass polls the TNC port, the
// mouse and the keyboard, the aux port and the street output; Housekeeping() runs the clock-driven
// work of every subsystem every 4.5 to 5.5 s. Called by: main(), the test harness.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelm {

// What the command line asks of start-up besides the switch text.
struct StartOptions {
  // --set NAME=VALUE pairs, applied over the configuration file (names already checked).
  std::vector<std::pair<std::string, std::string>> sets;
  // --demo: with no TNC port configured, the simulated TNC serves; with no configuration file, a
  // demo station is set up instead of asking the new-user questions.
  bool demo = false;
};

// Built-in defaults, the configuration file name and the backup-reload flag from the command line.
void LoadDefaults(const std::string& commandLine, std::string& cfgNameOut, bool& reloadBackupOut);
// The configuration file a "/" switch text picks (\CFIG821.KEL; "/GPS" picks \CFIG821.GPS); with
// `reloadBackup`, also whether the last backup is reloaded ("/N": not).
std::string ConfigFileNameOf(const std::string& commandLine, bool* reloadBackup = nullptr);
// The settings whose built-in values start-up sets before the configuration file is read (the map
// list, the aliases, the device kind, the named digipeater paths).
void SetBuiltInSettings();
// The start-up sequence up to the first pass (no loop); `commandLine` is the "/" switch text.
void StartStation(const std::string& commandLine, const StartOptions& options = {});
// True when --demo will serve with the built-in simulated TNC (the command line names no TNC port).
bool DemoTncWillServe(const StartOptions& options);
// Start-up, then the loop until the quit command.
void ProgramStart(const std::string& commandLine, const StartOptions& options = {});
// Passes until G.files.QuitRequested; a restart from the error handler starts a fresh pass.
void MainLoop();
// One pass of the loop (the harness drives passes directly).
void MainLoopPass();
// The periodic tick.
void Housekeeping();

}  // namespace kelm
