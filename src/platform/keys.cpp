// Key texts of the PC keyboard (see keys.h).
#include "platform/keys.h"

namespace kelm::platform {

// Encodes extended keys as a NUL followed by the scan code, and decodes them again.
std::string ExtKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode & 0xFF); }

int ScanOf(std::string_view key) {
  // Unsigned, or code 132 could come back negative.
  return key.size() == 2 && key[0] == '\0' ? static_cast<unsigned char>(key[1]) : 0;
}

std::string AltKey(char letter) {
  static const char kRow[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
  static const int kScan[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                              33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  const char up = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
  // Both tables share one index: 'a' becomes 'A', index 10, scan code 30.
  for (int i = 0; i < 26; ++i)
    if (kRow[i] == up) return ExtKey(kScan[i]);
  return "";
}

}  // namespace kelm::platform
