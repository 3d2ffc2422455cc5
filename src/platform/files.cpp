// Station directory, DOS name resolution and safe file writes (see files.h).
#include "platform/files.h"

#include "platform/terminal_draw.h"
#include "text/text.h"
#include "text/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kelm::platform {

namespace fs = std::filesystem;

namespace {

// Maps DOS-style names onto the station directory and does the program's file reading, writing and
// listing there. ResolveName turns a name into a path, matching each part without regard to case,
// and an empty result tells its callers that the name is unusable. SetStationDir sets the base
// directory and so belongs before any file access. Reads and writes return 0 or an error number.
// WriteFileAtomic replaces a file through a temporary one, and its steps ask FaultAt whether an
// injected fault is due.
std::string gStationDir = ".";

struct WriteFault {
  WriteStep step = WriteStep::Create;
  int countdown = 0;        // atomic writes until the fault fires, 0 none
  bool fromThenOn = false;  // keeps firing once it fired
} gWriteFault;

// True when the fault set for this write hits `step`; counts the write at its first step.
bool FaultAt(WriteStep step, bool& counted, bool& armed) {
  // `counted` and `armed` belong to one write, whose steps all pass the same pair, so the
  // countdown drops once per write and not once per step. With a countdown of 2, the first write
  // lowers it to 1 and the second arms the fault.
  if (!counted) {
    counted = true;
    if (gWriteFault.countdown > 0 && --gWriteFault.countdown == 0) {
      armed = true;
      // Back to 1, so the next write is armed as well.
      if (gWriteFault.fromThenOn) gWriteFault.countdown = 1;
    }
  }
  return armed && gWriteFault.step == step;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A DOS name component without the blanks that end its name or its extension: "CFIG821.HF " and
// "CFIG821 .HF" are "CFIG821.HF".
std::string CleanComponent(std::string_view part) {
  std::string s(part);
  // Only the last dot separates the extension, and a dot with nothing after it is dropped:
  // "README." becomes "README".
  const size_t dot = s.rfind('.');
  auto rtrim = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  if (dot == std::string::npos) return rtrim(s);
  std::string name = rtrim(s.substr(0, dot)), ext = rtrim(s.substr(dot + 1));
  return ext.empty() ? name : name + "." + ext;
}

// The entry of `dir` whose name matches `want` without regard to case; `want` itself when none.
std::string MatchEntry(const std::string& dir, const std::string& want) {
  struct stat st;
  // An exact match wins over entries that differ in case and saves reading the directory. When
  // nothing matches, the name comes back as given, so a new file gets the case it was asked for.
  if (::stat((dir + "/" + want).c_str(), &st) == 0) return want;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return want;
  std::string found = want;
  while (dirent* e = ::readdir(d)) {
    if (IEquals(e->d_name, want)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// The temporary file of an atomic write ("NAME.tmp" + process number): one in progress, or one
// that a process killed while writing left behind.
bool IsWriteTemporary(const char* name) {
  const char* t = std::strstr(name, ".tmp");
  return t && std::isdigit(static_cast<unsigned char>(t[4]));
}

// Removes the temporaries in `dir` of the files whose names start with `prefix` ("" every file)
// that processes no longer running left behind; returns how many.
int RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    const size_t t = name.rfind(".tmp");  // NAME.tmp and the writer's process number
    if (t == std::string_view::npos || name.substr(0, prefix.size()) != prefix) continue;
    if (!prefix.empty() && t != prefix.size()) continue;  // another file's temporary
    if (t + 4 == name.size() || name.find_first_not_of("0123456789", t + 4) != std::string_view::npos) continue;
    const long pid = std::strtol(e->d_name + t + 4, nullptr, 10);
    if (pid <= 0) continue;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH && ::unlink((dir + "/" + e->d_name).c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

// Removes the temporaries of `path` that processes no longer running left behind.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  RemoveStaleTemporaries(dir, path.substr(slash == std::string::npos ? 0 : slash + 1));
}

int ErrnoToError(int err) {
  switch (err) {
    case ENOENT: return ErrFileNotFound;
    case ENOTDIR: return ErrPathNotFound;
    case ENAMETOOLONG:
    case EINVAL: return ErrBadFileName;
    // A full or read-only disk is no passing glitch: retrying it only hides the cause.
    case ENOSPC:
    case EDQUOT: return ErrDiskFull;
    case EFBIG: return ErrFileTooLarge;
    case EROFS:
    case EACCES:
    case EPERM: return ErrReadOnly;
    default: return ErrDeviceIo;
  }
}

// The shipped entries below `root` (dot files left out): directories and regular files, as paths
// relative to it, parents before their contents.
void ShippedEntries(const fs::path& root, const fs::path& rel, std::vector<fs::path>& dirs, std::vector<fs::path>& files) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root / rel, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (e.is_directory(ec)) {
      dirs.push_back(rel / name);
      ShippedEntries(root, rel / name, dirs, files);
    } else if (e.is_regular_file(ec)) {
      files.push_back(rel / name);
    }
  }
}

// The path of `rel` inside the station directory `root`, each part matched without regard to case.
fs::path InStation(const fs::path& root, const fs::path& rel) {
  fs::path p = root;
  for (const auto& part : rel) p /= MatchEntry(p.string(), part.string());
  return p;
}

// Copies the bytes of `from` into a new file `to`; 0 or the errno of the step that failed.
int CopyBytes(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) err = w < 0 ? errno : ENOSPC;
      else done += w;
    }
    if (err != 0) break;
  }
  if (::close(out) != 0 && err == 0) err = errno;  // a full disk may only show when the file is closed
  ::close(in);
  return err;
}

// Copies one shipped file to `to` whole through a temporary beside it; "" or why it failed.
std::string CopyShippedFile(const fs::path& from, const fs::path& to) {
  const fs::path tmp = to.string() + ".tmp" + std::to_string(::getpid());
  int err = CopyBytes(from, tmp);
  if (err == 0 && ::rename(tmp.c_str(), to.c_str()) != 0) err = errno;
  if (err == 0) return "";
  ::unlink(tmp.c_str());
  return std::strerror(err);
}

// Moves the staged `from` into place at `to`: whole when `to` is not there, entry by entry into a
// directory that is, over a file only when that one is empty (an operator's own file stays).
std::string MoveIntoPlace(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(to, ec))) {
    fs::rename(from, to, ec);
    return ec ? ec.message() : "";
  }
  if (fs::is_directory(from, ec) && fs::is_directory(to, ec)) {
    for (const auto& e : fs::directory_iterator(from, ec))
      if (std::string why = MoveIntoPlace(e.path(), to / e.path().filename()); !why.empty()) return why;
    return "";
  }
  if (fs::is_regular_file(to, ec) && fs::file_size(to, ec) == 0 && !ec) {
    fs::rename(from, to, ec);
    return ec ? ec.message() : "";
  }
  return "";
}

constexpr const char* StagingName = ".kelm-setup";  // a first set-up under way (or one cut short)

// A first run: the shipped data is copied whole into a staging folder inside the station
// directory, then moved into place, SYSTEM last, so that a directory with SYSTEM is complete. A copy
// that fails (a full disk) leaves nothing behind; "" or why it failed.
std::string SetUpFromSkeleton(const fs::path& station, const fs::path& skeleton) {
  const fs::path staging = station / StagingName;
  std::error_code ec;
  fs::remove_all(staging, ec);
  std::vector<fs::path> dirs, files;
  ShippedEntries(skeleton, "", dirs, files);
  if (files.empty()) return "no shipped files in " + skeleton.string();
  std::string why;
  fs::create_directories(staging, ec);
  if (ec) why = "cannot make " + staging.string() + ": " + ec.message();
  for (size_t i = 0; why.empty() && i < dirs.size(); ++i)
    if (fs::create_directories(staging / dirs[i], ec); ec) why = "cannot make " + dirs[i].string() + ": " + ec.message();
  for (size_t i = 0; why.empty() && i < files.size(); ++i)
    if (std::string err = CopyShippedFile(skeleton / files[i], staging / files[i]); !err.empty())
      why = "cannot copy " + files[i].string() + ": " + err;
  if (why.empty()) {
    std::vector<fs::path> top;
    for (const auto& e : fs::directory_iterator(staging, ec)) top.push_back(e.path().filename());
    std::stable_partition(top.begin(), top.end(), [](const fs::path& n) { return n != "SYSTEM"; });
    for (size_t i = 0; why.empty() && i < top.size(); ++i)
      if (std::string err = MoveIntoPlace(staging / top[i], station / top[i]); !err.empty())
        why = "cannot move " + top[i].string() + " into place: " + err;
  }
  fs::remove_all(staging, ec);
  return why;
}

// A station directory made before: every shipped file that is missing or empty (while the shipped
// one is not) is copied again. `restored` counts them; "" or why a copy failed.
std::string RepairFromSkeleton(const fs::path& station, const fs::path& skeleton, int& restored) {
  std::error_code ec;
  fs::remove_all(station / StagingName, ec);  // a first set-up cut short after SYSTEM was in place
  std::vector<fs::path> dirs, files;
  ShippedEntries(skeleton, "", dirs, files);
  for (const fs::path& d : dirs) fs::create_directories(InStation(station, d), ec);
  for (const fs::path& f : files) {
    std::error_code e1, e2;
    const fs::path target = InStation(station, f);
    const auto have = fs::file_size(target, e1), shipped = fs::file_size(skeleton / f, e2);
    if (e2 || shipped == 0 || (!e1 && have > 0)) continue;
    if (std::string err = CopyShippedFile(skeleton / f, target); !err.empty())
      return "cannot restore " + f.string() + ": " + err;
    ++restored;
  }
  return "";
}

}  // namespace

bool SetStationDir(const std::string& dir, const std::string& skeleton, std::string* report) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  auto fail = [&](const std::string& why) {
    if (report) *report = why;
    return false;
  };
  if (report) report->clear();
  if (ec) return fail(ec.message());
  fs::create_directories(p, ec);
  gStationDir = p.lexically_normal().string();
  while (gStationDir.size() > 1 && gStationDir.back() == '/') gStationDir.pop_back();
  if (!fs::is_directory(p, ec)) return fail("not a directory");
  if (skeleton.empty() || fs::equivalent(p, skeleton, ec)) return true;
  if (MatchEntry(p.string(), "SYSTEM") == "SYSTEM" && !fs::exists(p / "SYSTEM", ec)) {
    const std::string why = SetUpFromSkeleton(p, skeleton);
    return why.empty() ? true : fail(why);
  }
  int restored = 0;
  const std::string why = RepairFromSkeleton(p, skeleton, restored);
  if (!why.empty()) return fail(why);
  if (restored > 0 && report)
    *report = "restored " + std::to_string(restored) + " shipped file" + (restored == 1 ? "" : "s") +
              " that were missing or empty";
  return true;
}

const std::string& StationDir() { return gStationDir; }

int RemoveLeftoverTemporaries() {
  int removed = RemoveStaleTemporaries(gStationDir, "");
  struct stat top {};
  if (::stat(gStationDir.c_str(), &top) != 0) return removed;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(gStationDir, ec)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != top.st_dev) continue;
    removed += RemoveStaleTemporaries(e.path().string(), "");
  }
  return removed;
}

StationDirLock::StationDirLock(const std::string& dir) {
  std::error_code ec;
  const fs::path p = fs::absolute(dir, ec).lexically_normal();
  fs::create_directories(p, ec);
  const std::string file = (p / ".kelm-lock").string();
  OwnedFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) {
    problem_ = "cannot lock it (" + file + ": " + std::strerror(errno) + ")";
    return;
  }
  // A lock of the open file itself, not of the process: it conflicts with every other holder, also
  // one in this process, and is not passed on to the programs the station starts.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd.Get(), F_OFD_SETLK, &whole) != 0) {
    const int err = errno;
    if (err != EAGAIN && err != EACCES) {  // no locks on this file system: run unguarded
      problem_ = std::string("cannot lock it (") + std::strerror(err) + ")";
      return;
    }
    refused_ = true;
    char text[32] = {};
    if (::pread(fd.Get(), text, sizeof text - 1, 0) > 0) otherPid_ = std::strtoull(text, nullptr, 10);
    problem_ = otherPid_ != 0 ? "another station (process " + std::to_string(otherPid_) + ") is running on it"
                              : "another station is running on it";
    return;
  }
  // The process id, for another start to name (the lock holds without it).
  const std::string pid = std::to_string(::getpid()) + "\n";
  [[maybe_unused]] const bool named =
      ::ftruncate(fd.Get(), 0) == 0 && ::pwrite(fd.Get(), pid.data(), pid.size(), 0) == ssize_t(pid.size());
  fd_ = std::move(fd);
}

std::string FindSkeletonDir() {
  std::error_code ec;
  auto holdsData = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p / "SYSTEM", ec); };
  if (const char* env = std::getenv("KELM_DATA_DIR"); env && *env && holdsData(env)) return env;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return SkeletonDirNear(exe.parent_path().string());
}

std::string SkeletonDirNear(const std::string& binaryDir) {
  std::error_code ec;
  const fs::path dir = binaryDir, up = dir.parent_path();
  for (const fs::path& cand : {dir / "data", up / "share/kelm", up / "share/kelm/data", up / "data"})
    if (!dir.empty() && fs::is_directory(cand / "SYSTEM", ec)) return cand.lexically_normal().string();
  return "";
}

std::string DefaultStationDir() {
  std::error_code ec;
  // A current directory that already holds SYSTEM comes before the per-user data directories.
  if (fs::is_directory(fs::current_path(ec) / "SYSTEM", ec)) return fs::current_path(ec).string();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg) return std::string(xdg) + "/kelm";
  if (home && *home) return std::string(home) + "/.local/share/kelm";
  return ".";
}

std::string ResolveName(std::string_view dosName, bool operatorTyped) {
  std::string name(dosName);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.empty()) return "";
  for (char& c : name)
    if (c == '\\') c = '/';
  // The path goes to C calls that end at the first NUL, so such a name would open something else.
  for (char c : name)
    if (c == '\0') return "";
  std::string base = gStationDir;
  // Only a name typed by the operator can be absolute. Otherwise a leading slash just yields an
  // empty part, skipped below, and "\DATA\X" lands in the station directory's DATA.
  if (operatorTyped && name[0] == '/') base = "";
  // A drive letter ("C:") names the station directory's drive: dropped.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
  std::string path = base;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string raw = text::Trim(std::string_view(name).substr(pos, slash - pos));
    // ".." bypasses the cleaning, which would take its last dot for an empty extension and return
    // ".".
    std::string part = raw == ".." ? raw : CleanComponent(raw);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!operatorTyped) return "";  // a name never climbs out of the station directory
      // Cuts the last part off, "/home/kelm" becoming "/home"; at the top the path stays "/".
      const size_t up = path.rfind('/');
      path = up == std::string::npos || up == 0 ? "/" : path.substr(0, up);
      continue;
    }
    // Matched part by part, because the next directory can be searched only under the real name of
    // this one.
    const std::string entry = MatchEntry(path.empty() ? "/" : path, part);
    path.push_back('/');
    path.append(entry);
  }
  return path;
}

int ReadFile(std::string_view dosName, std::string& content, bool operatorTyped) {
  content.clear();
  const std::string path = ResolveName(dosName, operatorTyped);
  if (path.empty()) return ErrBadFileName;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return ErrnoToError(errno);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  // The error flag has to be read before fclose ends the stream.
  const bool bad = std::ferror(f);
  std::fclose(f);
  return bad ? ErrDeviceIo : 0;
}

int ReadLines(std::string_view dosName, std::vector<std::string>& lines, bool operatorTyped) {
  lines.clear();
  std::string content;
  const int err = ReadFile(dosName, content, operatorTyped);
  if (err) return err;
  std::string line;
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    // CR, LF and CR LF each end one line, so "A\r\n\r\nB" gives "A", an empty line and "B".
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else if (c == 0x1A && i + 1 == content.size()) {
      break;  // DOS end-of-file mark
    } else {
      line.push_back(c);
    }
  }
  // A last line without a terminator still counts, while a final line end adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return 0;
}

namespace {

// Writes `content` to `tmp`, flushes it and renames it over `path`; 0 or an error number.
int ReplaceThrough(const std::string& path, const std::string& tmp, std::string_view content, bool durable = true) {
  bool counted = false, armed = false;
  if (FaultAt(WriteStep::ReadOnly, counted, armed)) return ErrReadOnly;
  if (FaultAt(WriteStep::Create, counted, armed)) return ErrDeviceIo;
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ENOENT ? ErrPathNotFound : ErrnoToError(errno);
  size_t done = 0;
  const bool diskFull = FaultAt(WriteStep::Data, counted, armed);
  const size_t room = diskFull ? content.size() / 2 : content.size();
  while (done < content.size()) {
    ssize_t w = -1;
    if (done < room)
      w = ::write(fd, content.data() + done, room - done);
    else
      errno = ENOSPC;
    if (w < 0) {
      if (errno == EINTR) continue;
      const int err = ErrnoToError(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return err;
    }
    done += size_t(w);
  }
  const bool flushFails = FaultAt(WriteStep::Flush, counted, armed);
  const bool synced = !durable || ::fsync(fd) == 0;
  const int syncErr = errno;
  const bool closed = ::close(fd) == 0;
  const int closeErr = errno;
  if (!synced || !closed || flushFails) {
    ::unlink(tmp.c_str());
    // (a full disk may show only when the data is flushed)
    const int err = flushFails ? 0 : !synced ? syncErr : closeErr;
    return err == ENOSPC || err == EDQUOT ? ErrDiskFull : err == EFBIG ? ErrFileTooLarge : ErrDeviceIo;
  }
  if (FaultAt(WriteStep::Rename, counted, armed)) {
    ::unlink(tmp.c_str());
    return ErrDeviceIo;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = ErrnoToError(errno);
    ::unlink(tmp.c_str());
    return err;
  }
  // The rename itself reaches the disk with the directory.
  const size_t slash = path.rfind('/');
  const int dirFd = ::open(slash == std::string::npos ? "." : path.substr(0, slash).c_str(), O_RDONLY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return 0;
}

}  // namespace

int WriteFileAtomic(std::string_view dosName, std::string_view content, bool operatorTyped) {
  const std::string path = ResolveName(dosName, operatorTyped);
  if (path.empty()) return ErrBadFileName;
  RemoveStaleTemporaries(path);
  return ReplaceThrough(path, path + ".tmp" + std::to_string(::getpid()), content);
}

int WriteFileAtomicVia(std::string_view dosName, std::string_view tempDosName, std::string_view content,
                       bool durable) {
  const std::string path = ResolveName(dosName), tmp = ResolveName(tempDosName);
  if (path.empty() || tmp.empty() || tmp == path) return ErrBadFileName;
  if (fs::path(path).parent_path() != fs::path(tmp).parent_path()) return ErrBadFileName;
  return ReplaceThrough(path, tmp, content, durable);
}

int AppendFile(std::string_view dosName, std::string_view content, bool operatorTyped) {
  const std::string path = ResolveName(dosName, operatorTyped);
  if (path.empty()) return ErrBadFileName;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ENOENT ? ErrPathNotFound : ErrnoToError(errno);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t w = ::write(fd, content.data() + done, content.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int err = ErrnoToError(errno);
      ::close(fd);
      return err;
    }
    done += size_t(w);
  }
  return ::close(fd) == 0 ? 0 : ErrDeviceIo;
}

bool FileExists(std::string_view dosName) {
  return HostFileExists(ResolveName(dosName));
}

bool HostFileExists(const std::string& hostPath) {
  struct stat st;
  return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostDirectoryExists(const std::string& hostPath) {
  struct stat st;
  return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AbsoluteHostPath(const std::string& hostPath) {
  if (hostPath.empty()) return "";
  std::error_code ec;
  const fs::path p = fs::absolute(hostPath, ec);
  return ec ? hostPath : p.lexically_normal().string();
}

double ModifiedEpoch(std::string_view dosName, bool operatorTyped) {
  const std::string path = ResolveName(dosName, operatorTyped);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nan("");
  return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
}

std::vector<std::string> ListFiles(std::string_view dosPattern) {
  std::vector<std::string> out;
  std::string pat(dosPattern);
  for (char& c : pat)
    if (c == '\\') c = '/';
  const size_t slash = pat.rfind('/');
  const std::string dirPart = slash == std::string::npos ? "" : pat.substr(0, slash);
  const std::string filePart = slash == std::string::npos ? pat : pat.substr(slash + 1);
  const std::string dir = dirPart.empty() ? gStationDir : ResolveName(dirPart);
  if (dir.empty()) return out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (IsWriteTemporary(e->d_name)) continue;
    if (::fnmatch(filePart.c_str(), e->d_name, FNM_CASEFOLD) == 0) out.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

void InjectWriteFault(WriteStep step, int nth, bool fromThenOn) {
  // Counts below 1 are taken as 1, the next write, since a countdown of 0 means no fault.
  gWriteFault = {step, nth > 0 ? nth : 1, fromThenOn};
}
void ClearWriteFaults() {
  gWriteFault = {};
}

std::string VisibleControls(std::string_view text, bool keepLineEnds) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (keepLineEnds && (c == '\r' || c == '\n')) continue;
    // A UTF-8 character is kept whole: the bytes 128-159 inside it are part of a character, not
    // control codes (only U+0080 to U+009F, the controls themselves, are shown as stand-ins).
    if (c >= 0xC2) {
      const text::Utf8Char u = text::Utf8At(out, i);
      if (u.length > 1 && u.cp >= 0xA0) {
        i += size_t(u.length) - 1;
        continue;
      }
    }
    if (c < 32 || (c >= 127 && c < 160)) out[i] = PcCharToAscii(c);
  }
  return out;
}

}  // namespace kelm::platform
