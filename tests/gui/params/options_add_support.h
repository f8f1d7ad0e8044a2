#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "params/OptionsAdd_f.h"
#include "params_test_support.h"
#include "support/test_app.h"

namespace zelt::test {

// The whole program on fakes with the extra outputs window opened and closed as the user does.
class OptionsAddWindowTest : public ::testing::Test {
 protected:
  ParamImage& image() { return app.context().map().params(); }

  // Opens the window on the image as it is now.
  TOptionsAdd& open() {
    window = std::make_unique<TOptionsAdd>(app.context());
    EXPECT_TRUE(showActive(*window));
    return *window;
  }
  // Closes it the way the user does; closing stores.
  void close() {
    window->close();
    window.reset();
  }

  TestApp app;
  std::unique_ptr<TOptionsAdd> window;
};

}  // namespace zelt::test
