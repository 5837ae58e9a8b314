// Every test starts from a freshly initialised library with no port open.
#pragma once

#include <gtest/gtest.h>

#include "kolvane.h"

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseCom();
    InitLib();
  }
  void TearDown() override {
    CloseCom();
    ExitLib();
  }
};
