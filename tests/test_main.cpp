// Test program entry: the static library has no loader hooks, so the tests
// load and unload it themselves around the whole run.
#include <gtest/gtest.h>

#include "service/library.h"

namespace {

class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(tvr::AttachLibrary()) << "library initialisation failed"; }
  void TearDown() override { tvr::DetachLibrary(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
  return RUN_ALL_TESTS();
}
