// Golden files for tests: a picture (a screen, a written file) compared whole with the file kept
// in the tree; with KELM_UPDATE_GOLDEN set in the environment the file is written anew instead,
// after a deliberate change, and nothing is compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kelm::testing {

// The path of golden file `name` in the tests' folder `folder` (for example "pages/golden").
inline std::string GoldenFile(const std::string& folder, const std::string& name) {
  return std::string(KELM_TEST_DATA_DIR) + "/../" + folder + "/" + name;
}

// Compares `picture` with the golden file at `path` (or writes it, see above); a difference fails
// the test showing what the picture is now, with `what` saying which picture it is.
inline void ExpectGolden(const std::string& path, const std::string& picture, const std::string& what = "the screen") {
  if (std::getenv("KELM_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << picture;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(picture, golden.str()) << what << " now:\n" << picture;
}

}  // namespace kelm::testing
