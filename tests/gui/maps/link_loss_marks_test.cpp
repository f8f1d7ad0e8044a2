// Losing the link shows where the tuner looks: "Нет связи" in the map window and in the
// parameters window until the link is back, a read cut short says so, and a read that ended
// says so too.
#include <gtest/gtest.h>

#include <QAction>
#include <QStatusBar>

#include "maps_gui_support.h"
#include "params/ParamsForm_f.h"
#include "params/params_test_support.h"
#include "text/link_state_texts.h"
#include "text/shell_texts.h"
#include "text/sync_texts.h"
#include "widgets/no_link_mark.h"

namespace zelt::test {
namespace {

// Builds the string from an explicit length, because a string_view need not end in a null.
QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Shows the parameters window beside the map window, so the visibility of both marks can be
// checked.
class LinkLossMarks : public MapWindowTest {
 protected:
  LinkLossMarks() {
    params = app.context().ParamsForm;
    params->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(params));
  }
  // The mark of each window, and whether it is on view.
  std::vector<std::pair<const char*, NoLinkMark*>> marks() const {
    return {{"map window", form->NoLinkLabel}, {"parameters window", params->NoLinkLabel}};
  }
  // Checks both windows for the given state; the mark's text is checked whether it is shown or
  // hidden.
  void expectMarks(bool shown, const char* when) {
    for (const auto& [window, mark] : marks()) {
      ASSERT_NE(mark, nullptr) << window;
      EXPECT_EQ(mark->isVisible(), shown) << window << ", " << when;
      EXPECT_EQ(mark->text(), QString::fromUtf8(texts::kNoLink)) << window;
    }
  }
  // The line silent over the watchdog's time.
  void loseLink() { app.context().link().TimerConnectTimer(); }

  TParamsForm* params = nullptr;
};

// The mark is shown before connecting, hidden once identified, shown when the watchdog fires,
// hidden after a fresh identify reply, and shown again after the port is closed.
TEST_F(LinkLossMarks, NoLinkShowsInTheMapAndParametersWindowsUntilTheLinkIsBack) {
  expectMarks(true, "before connecting");
  app.connectAndIdentify();
  expectMarks(false, "connected");
  loseLink();
  expectMarks(true, "link lost");
  app.receiveFrame(LinkRig::identPayload());  // the controller answers the watchdog again
  ASSERT_TRUE(app.context().link().identified());
  expectMarks(false, "back");
  app.context().link().PortOFFClick();
  expectMarks(true, "disconnected");
}

// Twelve table pages are answered before the link is lost. Each reply carries page p as p / 8 and
// (p % 8) × 2 (p = 9 gives 1 and 2), followed by the 64 bytes at offset 64 × p. The partial read
// must not reach the map: its image and the editor keep 17.5, and the status bar does not report a
// finished read.
TEST_F(LinkLossMarks, ACurveReadCutShortSaysSoAndLeavesTheCurvesInMemory) {
  app.connectAndIdentify();
  fillSlot(0, 17.5);
  const Bytes before = app.context().map().image();
  form->LoadTableFromBlockA->trigger();
  CalibrationSet controller;
  for (int i = 0; i < kPointCount; ++i) controller.setValue(0, i, 30.0);
  const MainTableImage image = controller.buildMainTableImage();
  for (int p = 0; p < 12; ++p) {
    std::vector<std::uint8_t> reply = {49, static_cast<std::uint8_t>(p / 8),
                                       static_cast<std::uint8_t>((p % 8) * 2)};
    for (int j = 0; j < 64; ++j) reply.push_back(image[static_cast<std::size_t>(64 * p + j)]);
    app.receiveFrame(reply);
  }
  loseLink();
  QCoreApplication::processEvents();  // the message comes from the event loop
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_EQ(script.messages.front(), qtext(sync_text::kCurvesReadCut));
  EXPECT_TRUE(script.messages.front().startsWith(QStringLiteral("Чтение прервано")));
  EXPECT_EQ(app.context().map().image(), before);
  EXPECT_EQ(form->editor().value(0), 17.5);
  EXPECT_NE(form->StatusBar->currentMessage(), QString::fromUtf8(shell_text::kCurvesRead));
}

// The parameter read is cut before any reply arrives, so exactly one cut message is expected and
// no finished read is reported.
TEST_F(LinkLossMarks, AParameterReadCutShortSaysSoAndNoReadIsSaidToHaveEnded) {
  app.connectAndIdentify();
  params->LoadParams_BClick();
  loseLink();
  QCoreApplication::processEvents();
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_EQ(script.messages.front(), qtext(sync_text::kParamsReadCut));
  EXPECT_NE(params->StatusBar->currentMessage(), QString::fromUtf8(shell_text::kParamsRead));
}

// Finished reads are reported in the status bar with no message box, and a parameter read appears
// in both windows. Byte 2 of the parameter image is changed so the reply differs from the map
// already held.
TEST_F(LinkLossMarks, AReadThatEndedSaysSoAsAWriteDoes) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  CalibrationSet controller;
  for (int i = 0; i < kPointCount; ++i) controller.setValue(0, i, 30.0);
  answerTableRead(controller);
  EXPECT_EQ(form->StatusBar->currentMessage(), QString::fromUtf8(shell_text::kCurvesRead));

  ParamImage image = app.context().map().params();
  image[2] = static_cast<std::uint8_t>(image[2] + 1);
  params->LoadParams_BClick();
  app.receiveFrame(paramsReplyPayload(image));
  EXPECT_EQ(params->StatusBar->currentMessage(), QString::fromUtf8(shell_text::kParamsRead));
  EXPECT_EQ(form->StatusBar->currentMessage(), QString::fromUtf8(shell_text::kParamsRead));
  EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
}  // namespace zelt::test
