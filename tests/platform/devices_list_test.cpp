// The serial devices the new-user setup offers: the stable names under serial/by-id when there are
// any, else the USB serial and modem devices, sorted and limited; nothing else of the directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace kelm::platform {
namespace {

namespace fs = std::filesystem;

struct DevDir {
  fs::path root = fs::path(::testing::TempDir()) / ("kelm_dev_" + std::to_string(::getpid()));
  DevDir() {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~DevDir() { fs::remove_all(root); }
  void Make(const std::string& name) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "";
  }
  std::string Path(const std::string& name) const { return (root / name).string(); }
};

TEST(SerialDevicesPresent, StableNamesFirstElseUsbAndModemDevices) {
  DevDir d;
  for (const char* n : {"ttyS0", "ttyUSB1", "ttyACM0", "ttyUSB0", "tty1", "null"}) d.Make(n);
  EXPECT_EQ(SerialDevicesPresent(d.root.string()),
            (std::vector<std::string>{d.Path("ttyACM0"), d.Path("ttyUSB0"), d.Path("ttyUSB1")}));
  EXPECT_EQ(SerialDevicesPresent(d.root.string(), 2).size(), 2u);
  d.Make("serial/by-id/usb-Pico-if00");
  d.Make("serial/by-id/usb-FTDI_TNC-if00");
  EXPECT_EQ(SerialDevicesPresent(d.root.string()),
            (std::vector<std::string>{d.Path("serial/by-id/usb-FTDI_TNC-if00"), d.Path("serial/by-id/usb-Pico-if00")}));
  EXPECT_TRUE(PathPresent(d.Path("ttyUSB0")));
  EXPECT_FALSE(PathPresent(d.Path("ttyUSB9")));
  EXPECT_TRUE(SerialDevicesPresent(d.Path("nothing-here")).empty());
}

}  // namespace
}  // namespace kelm::platform
