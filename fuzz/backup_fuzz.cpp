// Fuzz target for the backup file reader: any bytes load without harm and within the tables, and
// the backup the station then writes loads back whole (no line skipped, the same counts).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "files/backup.h"
#include "files/file_state.h"
#include "files/persistence.h"
#include "messaging/message_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"

namespace {

std::string gBackupPath;  // BAKS/BACKUP.BK in the fuzzer's station directory

// Mode "wb" truncates, so nothing of a longer earlier input stays behind, and the bytes go out
// untranslated.
void Write(const std::string& content) {
  FILE* f = std::fopen(gBackupPath.c_str(), "wb");
  if (!f) abort();
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

// Runs before both loads, so the second starts from the same own-station rows as the first and
// their counts can be compared.
void FreshStation() {
  kelm::ResetStation();
  kelm::G.dec.StatusLines[0] = "N0MY      211400 >own status";
  kelm::G.dec.StationLine[0] = "N0MY      @211400z3940.00N/10450.00W-Own station";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(1798797600.0, 0);
  vb->tonesTakeTime = false;
  kelm::platform::InstallPlatform(std::move(vb));
  // A writable array, because mkdtemp replaces the X's in place.
  char dir[] = "/tmp/kelm-backup-fuzz-XXXXXX";
  if (!mkdtemp(dir)) abort();
  kelm::platform::SetStationDir(dir);
  const std::string baks = std::string(dir) + "/BAKS";
  std::filesystem::create_directories(baks);
  gBackupPath = baks + "/BACKUP.BK";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelm;
  FreshStation();
  Write(std::string(reinterpret_cast<const char*>(data), size));
  ReloadBackup("BACKUP.BK");
  // References into G, not copies: after the second load they show the new state.
  const auto& d = G.dec;
  const auto& m = G.msg;
  if (d.StationTop < 0 || d.StationTop > MaxStationTop || d.StatusTop < 0 || d.StatusTop > MaxStatusEntry ||
      d.ChronoCount < 0 || d.ChronoCount > MaxChrono || m.IncomingCount + m.OutgoingCount > MaxMessages ||
      m.TrafficNewest < 0 || m.TrafficNewest > MaxMessages)
    abort();
  const std::string saved = BackupFileText();
  // Plain ints keep the first load's counts, which the reset below would otherwise take away; the
  // text above must be built before it too.
  const int stations = d.StationTop, status = d.StatusTop, chrono = d.ChronoCount;
  const int messages = m.IncomingCount + m.OutgoingCount;

  FreshStation();
  Write(saved);
  ReloadBackup("BACKUP.BK");
  // Skipped lines count only here, since arbitrary input may well hold bad ones but the station's
  // own text may not. Counts are compared, not row contents: 3 stations saved and 2 loaded back
  // aborts.
  if (G.files.LastSkippedLines != 0 || d.StationTop != stations || d.StatusTop != status ||
      d.ChronoCount != chrono || m.IncomingCount + m.OutgoingCount != messages)
    abort();
  return 0;
}
