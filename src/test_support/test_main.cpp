// The unit tests' main: GoogleTest's, and a change that a run refused
// (a run that must change nothing tried to) fails the test it happens in.
// A test of the refusal itself sets its own handler for a while.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform_fake.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  fake::OnRefusedChange([](const std::string& what) {
    ADD_FAILURE() << "a run that changes nothing tried to change the machine: " << what;
  });
  return RUN_ALL_TESTS();
}
