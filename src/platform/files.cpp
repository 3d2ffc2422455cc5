// Station directory, DOS name resolution and safe file writes (see files.h).
#include "platform/files.h"

#include "platform/terminal_draw.h"
#include "text/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kelm::platform {

namespace fs = std::filesystem;

namespace {

std::string gStationDir = ".";

struct WriteFault {
  WriteStep step = WriteStep::Create;
  int countdown = 0;        // atomic writes until the fault fires, 0 none
  bool fromThenOn = false;  // keeps firing once it fired
} gWriteFault;

// True when the fault set for this write hits `step`; counts the write at its first step.
bool FaultAt(WriteStep step, bool& counted, bool& armed) {
  if (!counted) {
    counted = true;
    if (gWriteFault.countdown > 0 && --gWriteFault.countdown == 0) {
      armed = true;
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

// Removes the temporaries of `path` that processes no longer running left behind.
void RemoveStaleTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(e->d_name + prefix.size(), &end, 10);
    if (pid <= 0 || !end || *end != '\0') continue;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink((dir + "/" + e->d_name).c_str());
  }
  ::closedir(d);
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
    case EROFS:
    case EACCES:
    case EPERM: return ErrReadOnly;
    default: return ErrDeviceIo;
  }
}

// Copies the skeleton into a new station directory, leaving out dot files (repository metadata).
bool CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  bool ok = !ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (e.is_directory(ec))
      ok = CopyTree(e.path(), to / name) && ok;
    else
      fs::copy_file(e.path(), to / name, fs::copy_options::skip_existing, ec), ok = ok && !ec;
  }
  return ok;
}

}  // namespace

bool SetStationDir(const std::string& dir, const std::string& skeleton) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  if (ec) return false;
  fs::create_directories(p, ec);
  if (!skeleton.empty() && MatchEntry(p.string(), "SYSTEM") == "SYSTEM" && !fs::exists(p / "SYSTEM"))
    CopyTree(skeleton, p);
  gStationDir = p.lexically_normal().string();
  while (gStationDir.size() > 1 && gStationDir.back() == '/') gStationDir.pop_back();
  return fs::is_directory(p);
}

const std::string& StationDir() { return gStationDir; }

std::string FindSkeletonDir() {
  std::error_code ec;
  auto holdsData = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p / "SYSTEM", ec); };
  if (const char* env = std::getenv("KELM_DATA_DIR"); env && *env && holdsData(env)) return env;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const fs::path dir = exe.parent_path(), up = dir.parent_path();
  for (const fs::path& cand : {dir / "data", up / "share/kelm", up / "share/kelm/data", up / "data"})
    if (holdsData(cand)) return cand.lexically_normal().string();
  return "";
}

std::string DefaultStationDir() {
  std::error_code ec;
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
  for (char c : name)
    if (c == '\0') return "";
  std::string base = gStationDir;
  if (operatorTyped && name[0] == '/') base = "";
  // A drive letter ("C:") names the station directory's drive: dropped.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
  std::string path = base;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string raw = text::Trim(std::string_view(name).substr(pos, slash - pos));
    std::string part = raw == ".." ? raw : CleanComponent(raw);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!operatorTyped) return "";  // a name never climbs out of the station directory
      const size_t up = path.rfind('/');
      path = up == std::string::npos || up == 0 ? "/" : path.substr(0, up);
      continue;
    }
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
    return err == ENOSPC || err == EDQUOT ? ErrDiskFull : ErrDeviceIo;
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
  gWriteFault = {step, nth > 0 ? nth : 1, fromThenOn};
}
void ClearWriteFaults() {
  gWriteFault = {};
}

std::string VisibleControls(std::string_view text, bool keepLineEnds) {
  std::string out(text);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (keepLineEnds && (c == '\r' || c == '\n')) continue;
    if (c < 32 || (c >= 127 && c < 160)) ch = PcCharToAscii(c);
  }
  return out;
}

}  // namespace kelm::platform
