// Typing the forced angle works as in any spin box; only a finished, changed value reaches
// the link.
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

#include "setting_form_fixture.h"

namespace zelt::test {
namespace {

TEST_F(SettingFormTest, TypingTheForcedAngleKeepsTheTextUntilItIsFinished) {
  app->connectAndIdentify();
  form->setActivePage(QStringLiteral("BeginSetting"));
  form->activateWindow();
  QApplication::setActiveWindow(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QDoubleSpinBox* field = form->HandAngleValue;
  QLineEdit* edit = field->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  const QString decimal = field->locale().decimalPoint();

  field->setFocus(Qt::TabFocusReason);
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("12") + decimal);
  EXPECT_EQ(edit->text(), QStringLiteral("12") + decimal);  // not rewritten to "12,0"
  EXPECT_EQ(link().panel().handAngleValue, 0);              // nothing finished yet
  link().setTestCylNum(2);                                  // the panel is told again while the user types
  EXPECT_EQ(edit->text(), QStringLiteral("12") + decimal);
  QTest::keyClicks(field, QStringLiteral("5"));
  EXPECT_EQ(link().panel().handAngleValue, 0);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(link().panel().handAngleValue, 12.5);
  EXPECT_EQ(edit->text(), QStringLiteral("12") + decimal + QStringLiteral("5"));

  app->port->clearWritten();
  form->HandAngle->click();
  EXPECT_EQ(sentPayloads(), (std::vector<std::vector<std::uint8_t>>{{160, 2, 25}}));  // 12.5°, not 12°
}

}  // namespace
}  // namespace zelt::test
