/*
 * Saves screenshots of each page of the live window and of the extra window, then checks that all
 * four expected PNG files exist.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

TEST(OnlineScreenshots, OnePicturePerPageAndOneOfTheExtraWindow) {
  TestApp app;
  QTemporaryDir out;
  // ZELT_SCREENSHOT_DIR keeps the pictures after the run; without it they go to a temporary folder
  // removed with the test.
  const QString folder = qEnvironmentVariableIsSet("ZELT_SCREENSHOT_DIR")
                             ? qEnvironmentVariable("ZELT_SCREENSHOT_DIR")
                             : out.path();
  TOnlineForm* form = app.context().OnlineForm;
  app.context().OnlineFormAdd->saveScreenshots(folder);
  form->saveScreenshots(folder);
  for (const char* name : {"TOnlineForm-Pribor.png", "TOnlineForm-Extras.png", "TOnlineForm-Analisator.png",
                           "TOnlineFormAdd.png"}) {
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
  }
}

}  // namespace
}  // namespace zelt::test
