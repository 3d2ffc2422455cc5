// Fuzz target for the configuration file reader: any bytes load without harm, and the file the
// station then saves reads back to the very same file (saving what was loaded is a fixed point).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/state.h"
#include "files/config.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"

namespace {

std::string gConfigPath;  // the configuration file in the fuzzer's station directory

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

void FreshStation() {
  kelm::ResetStation();
  kelm::OwnStationLine() = kelm::StationRow();
  kelm::OwnStatusLine() = "";
  if (auto* vb = kelm::platform::Virtual()) vb->tones.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(1798797600.0, 0);
  vb->tonesTakeTime = false;
  kelm::platform::InstallPlatform(std::move(vb));
  char dir[] = "/tmp/kelm-config-fuzz-XXXXXX";
  if (!mkdtemp(dir)) abort();
  kelm::platform::SetStationDir(dir);
  gConfigPath = std::string(dir) + "/CFIG821.KEL";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshStation();
  FILE* f = std::fopen(gConfigPath.c_str(), "wb");
  if (!f) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  kelm::LoadConfig();
  const std::string once = kelm::ConfigFileText();
  if (SplitLines(once).size() != 58) abort();

  FreshStation();
  kelm::ApplyConfigLines(SplitLines(once));
  if (kelm::ConfigFileText() != once) abort();
  return 0;
}
