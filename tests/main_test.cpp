#include <gtest/gtest.h>

#include "platform/system.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // No test may open a real message box.
  SetMessageBoxMode(MessageBoxMode::Record);
  return RUN_ALL_TESTS();
}
