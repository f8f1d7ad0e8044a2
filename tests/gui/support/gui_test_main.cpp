// The main of every GUI test program: a QApplication on the offscreen platform, then the tests.
#include <gtest/gtest.h>

#include <QApplication>

#include "shell/startup.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  zelt::initialiseApplication(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
