// The station directory and file names. The program runs in its station directory; DOS names such
// as "SYSTEM\CHARS.SYS" or "\CFIG821.KEL" resolve inside it ("\" becomes "/", matched without
// regard to case, blanks at the end of a name or its extension dropped). A name never leaves the
// station directory unless the operator typed an absolute path. Files are written to a temporary
// name and renamed over the old one. Called by: every subsystem that reads or writes a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/error_numbers.h"
#include "platform/posix.h"

namespace kelm::platform {

// The file layer reports the error numbers of platform/error_numbers.h.

// Sets the station directory (made absolute) and creates it. With a skeleton (a copy of data/): a
// directory without SYSTEM is filled from it, whole or not at all (a first run on a full disk leaves
// no broken station behind); one made before gets back every shipped file that is missing or empty.
// False, with the reason in `report`, when the directory cannot be used or the copy failed; else
// `report` tells the files restored ("" none).
bool SetStationDir(const std::string& dir, const std::string& skeleton = "", std::string* report = nullptr);
const std::string& StationDir();
// One station per station directory: the directory held by a running station, through an advisory
// lock on a file in it (".kelm-lock", which also names the holder's process id). The system lets
// the lock go when the process ends, however it ends, so a station that was killed leaves nothing
// that blocks the next start. Made before the directory is filled; held for as long as it lives.
class StationDirLock {
 public:
  // Takes the lock of `dir` (made when it is not there).
  explicit StationDirLock(const std::string& dir);
  // False when another running station holds the directory.
  bool Held() const { return !refused_; }
  // The other station's process id when it could be read (0 when not).
  unsigned long long OtherPid() const { return otherPid_; }
  // Why the directory is refused, or why it could not be locked while it is used all the same
  // (a file system without locks); "" when it is held.
  const std::string& Problem() const { return problem_; }

 private:
  OwnedFd fd_;
  bool refused_ = false;
  unsigned long long otherPid_ = 0;
  std::string problem_;
};

// Picks the station directory as the program does when --dir is not given: the current directory
// when it holds SYSTEM, else the per-user data directory (created from `skeleton`).
std::string DefaultStationDir();
// Where the shipped data/ skeleton is: $KELM_DATA_DIR when it names one, else found from the
// running binary: data/ beside it, ../share/kelm (or ../share/kelm/data) of an installed binary,
// or the source tree's data/ next to the build directory of an uninstalled build. "" when none.
std::string FindSkeletonDir();
// The skeleton found from a binary in `binaryDir` alone, in the order above; "" when none.
std::string SkeletonDirNear(const std::string& binaryDir);

// Removes the temporaries that writes cut short left behind (a station killed while it saved) in
// the station directory and its folders: those of processes no longer running. Folders on another
// file system (a share mounted there) and links are left alone. Returns how many were removed.
int RemoveLeftoverTemporaries();

// The host path of a DOS name. `operatorTyped` allows an absolute path the operator entered.
// Returns "" for a name that cannot be mapped (empty, or escaping the station directory).
std::string ResolveName(std::string_view dosName, bool operatorTyped = false);

// Reads a whole text file as lines (CR LF, LF or CR ends a line). Returns 0 or an error number.
int ReadLines(std::string_view dosName, std::vector<std::string>& lines, bool operatorTyped = false);
// Reads a whole file. Returns 0 or an error number.
int ReadFile(std::string_view dosName, std::string& content, bool operatorTyped = false);
// Replaces a file atomically with `content` (temporary file, fsync, rename). 0 or an error number.
int WriteFileAtomic(std::string_view dosName, std::string_view content, bool operatorTyped = false);
// The same through a named temporary file (`tempDosName`), which must lie in the same directory
// as the file it replaces (else error 64). A temporary file left by a crash is overwritten.
// `durable` false skips the flush to the disk (readers still see the old file or the new one,
// never half of one): for files rewritten every few seconds, whose loss in a crash costs nothing.
int WriteFileAtomicVia(std::string_view dosName, std::string_view tempDosName, std::string_view content,
                       bool durable = true);
// Appends to a file (logs). 0 or an error number.
int AppendFile(std::string_view dosName, std::string_view content, bool operatorTyped = false);
bool FileExists(std::string_view dosName);
// True when `hostPath` (a path of this machine, not a DOS name) is a regular file.
bool HostFileExists(const std::string& hostPath);
// True when `hostPath` is a directory.
bool HostDirectoryExists(const std::string& hostPath);
// A path given on the command line made absolute against the current directory ("" stays "").
std::string AbsoluteHostPath(const std::string& hostPath);
// When the file of a DOS name was last modified, seconds since the epoch; NaN when it is not there.
double ModifiedEpoch(std::string_view dosName, bool operatorTyped = false);
// Names of files matching a DOS pattern ("BAKS\*.BK"), sorted.
std::vector<std::string> ListFiles(std::string_view dosPattern);

// Text heard on the air made safe to keep in a file: every control character (below 32, 127 and
// 128-159, which a terminal obeys when the file is shown) becomes the visible stand-in the screen
// shows for it; a UTF-8 character (other than a control) keeps its bytes. CR and LF stay when
// `keepLineEnds`.
std::string VisibleControls(std::string_view text, bool keepLineEnds = false);

// ---- Fault injection for tests --------------------------------------------------------------
// The steps of an atomic write that a fault can hit: creating the temporary file, writing its data
// (a full disk: half the data goes out first), flushing it to the disk, renaming it over the old file.
// ReadOnly: the temporary file cannot be created because the disk or directory is read-only.
enum class WriteStep { Create, Data, Flush, Rename, ReadOnly };
// The `nth` atomic write from now (1 the next) fails at `step`, as does every later one when
// `fromThenOn`. The failing write cleans up its temporary file and reports error 57, disk full
// (61) when the fault hits the data, read-only (70) for ReadOnly.
void InjectWriteFault(WriteStep step, int nth = 1, bool fromThenOn = false);
void ClearWriteFaults();

}  // namespace kelm::platform
