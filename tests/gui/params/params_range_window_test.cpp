// Values outside the fields' ranges in the parameters window, speeds shown as they are stored,
// and the pressure sensor set-up against an unpack.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "maps/UOZForm_f.h"
#include "params/ParamsForm_f.h"
#include "params/param_pack.h"
#include "params/params_test_support.h"
#include "support/test_app.h"

namespace zelt::test {
namespace {

class ParamsRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.showMessage = [](const QString&) {};
    form.askQuestion = [this](const QString& q) {
      questions << q;
      details << form.questionDetails;
      return answer;
    };
  }
  LimitedSpinEdit* field(ParamField f) { return form.valueField(f); }
  ParamImage& image() { return app.context().map().params(); }

  // An image a controller may hold: 0 teeth, period codes of 1 for both engine speeds, the
  // other fields as the window's design values give them.
  static ParamImage outOfRangeImage() {
    ParamImage in{};
    ParamValues design;
    PackEEPROM(design, in);
    in[0] = 4;
    in[11] = 0;
    setWord(in, 4, 1);
    setWord(in, 6, 1);
    return in;
  }
  void receiveParams(const ParamImage& in) {
    form.LoadParams_B->click();
    app.receiveFrame(paramsReplyPayload(in));
  }
  int writes() {
    int n = 0;
    for (const auto& w : app.port->writes) n += w.size() > 5 && w[5] == 32;
    return n;
  }

  TestApp app;
  TParamsForm& form = *app.context().ParamsForm;
  QStringList questions;
  QStringList details;
  bool answer = false;
};

TEST_F(ParamsRangeTest, FieldsShowWhatTheControllerHoldsAndMarkWhatLiesOutside) {
  app.connectAndIdentify();
  receiveParams(outOfRangeImage());
  EXPECT_EQ(field(ParamField::MaxRPM)->exactValue(), 10'000'000);
  EXPECT_EQ(field(ParamField::DPKVTotal)->exactValue(), 0);
  for (ParamField f : {ParamField::MaxRPM, ParamField::RPMHH, ParamField::DPKVTotal}) {
    EXPECT_TRUE(field(f)->outOfRangeMarked()) << paramFieldInfo(f).name;
  }
  EXPECT_EQ(field(ParamField::MaxRPM)->toolTip(),
            QStringLiteral("Значение вне допустимого диапазона: от 400 до 13000"));
  EXPECT_NE(field(ParamField::MaxRPM)->findChild<QLineEdit*>()->palette().color(QPalette::Base),
            field(ParamField::Oktan)->findChild<QLineEdit*>()->palette().color(QPalette::Base));
  EXPECT_FALSE(field(ParamField::Oktan)->outOfRangeMarked());
  EXPECT_TRUE(field(ParamField::Oktan)->toolTip().isEmpty());
}

TEST_F(ParamsRangeTest, SavingAsksAboutTheFieldsOutsideAndCancelWritesNothing) {
  app.connectAndIdentify();
  receiveParams(outOfRangeImage());
  ASSERT_TRUE(showActive(form));
  typeInto(field(ParamField::Oktan), QStringLiteral("2"));  // the only change the user makes
  app.port->clearWritten();
  form.SaveParams_B->click();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("Максимальные обороты: 10000000 (от 400 до 13000)")))
      << questions[0].toStdString();
  EXPECT_TRUE(questions[0].contains(QStringLiteral("Зубов на диске ДПКВ: 0 (от 2 до 254)")));
  EXPECT_TRUE(questions[0].contains(QStringLiteral("Обороты холостого хода")));
  // What will change against what the controller holds: the one field the user typed, listed
  // behind "Подробнее".
  EXPECT_TRUE(questions[0].contains(QStringLiteral("Полей, отличающихся от параметров блока: 1")))
      << questions[0].toStdString();
  ASSERT_EQ(details.size(), 1);
  EXPECT_EQ(details[0].count(QLatin1Char('\n')), 1) << details[0].toStdString();
  EXPECT_TRUE(details[0].contains(QStringLiteral("-> 2"))) << details[0].toStdString();
  EXPECT_TRUE(form.questionDetails.isEmpty());
  EXPECT_TRUE(app.port->writes.empty());

  answer = true;  // as they are, on the user's word
  form.SaveParams_B->click();
  ASSERT_EQ(writes(), 1);
  EXPECT_EQ(word(image(), 6), 1);
  EXPECT_EQ(image()[2], 4);  // the octane corrector, 2° in half degrees
}

TEST_F(ParamsRangeTest, LeavingAFieldUntouchedKeepsItsValueAndEditingCropsIt) {
  app.connectAndIdentify();
  receiveParams(outOfRangeImage());
  ASSERT_TRUE(showActive(form));
  LimitedSpinEdit* teeth = field(ParamField::DPKVTotal);
  teeth->setFocus(Qt::TabFocusReason);
  field(ParamField::Oktan)->setFocus(Qt::TabFocusReason);  // passing through changes nothing
  EXPECT_EQ(teeth->exactValue(), 0);
  EXPECT_EQ(form.values().DPKVTotal, 0);
  typeInto(teeth, QStringLiteral("300"));
  EXPECT_EQ(teeth->exactValue(), 254);
  EXPECT_FALSE(teeth->outOfRangeMarked());
  EXPECT_TRUE(teeth->toolTip().isEmpty());
}

TEST_F(ParamsRangeTest, ASpeedShowsWhatItWillBeStoredAsWhenTheUserLeavesIt) {
  ASSERT_TRUE(showActive(form));
  LimitedSpinEdit* max = field(ParamField::MaxRPM);
  typeInto(max, QStringLiteral("6500"), false);
  EXPECT_EQ(max->exactValue(), 6500);  // typing is left alone
  field(ParamField::Oktan)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(max->exactValue(), 6501);
  EXPECT_EQ(form.values().MaxRPM, 6501);
  form.PackEEPROM();
  form.UnPackEEPROM();
  EXPECT_EQ(max->exactValue(), 6501);  // what is shown is what was stored
  typeInto(field(ParamField::RPMHH), QStringLiteral("850"));
  EXPECT_EQ(field(ParamField::RPMHH)->exactValue(), 850);
}

TEST_F(ParamsRangeTest, ACroppedOrRecodedValueSaysWhyInTheStatusLineWithoutABox) {
  QStringList boxes;
  form.showMessage = [&boxes](const QString& text) { boxes << text; };
  ASSERT_TRUE(showActive(form));
  typeInto(field(ParamField::Oktan), QStringLiteral("-50"));
  const QString cropped = form.StatusBar->currentMessage();
  EXPECT_TRUE(cropped.contains(QStringLiteral("вне пределов (от -16"))) << cropped.toStdString();
  EXPECT_TRUE(cropped.contains(QStringLiteral("до 16"))) << cropped.toStdString();
  EXPECT_TRUE(cropped.contains(QStringLiteral("взято -16"))) << cropped.toStdString();

  typeInto(field(ParamField::MaxRPM), QStringLiteral("6200"));
  EXPECT_EQ(field(ParamField::MaxRPM)->exactValue(), 6203);
  EXPECT_EQ(form.StatusBar->currentMessage(), QStringLiteral("будет 6203 об/мин: блок хранит период"));

  form.StatusBar->clearMessage();
  typeInto(field(ParamField::RPMHH), QStringLiteral("2500"));  // stored as typed: nothing to say
  EXPECT_TRUE(form.StatusBar->currentMessage().isEmpty());
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ParamsRangeTest, TheMeasuredPressureValuesSurviveAnUnpackWhileTheSetUpRuns) {
  app.connectAndIdentify();
  form.AutoCalibrDAD->click();
  TelemetryRecord record;
  record.modeByte = 0;  // stopped: the initial voltage follows the sensor
  record.mapSensorVoltage = 4.25;
  form.autoCalibrHandover(record);
  ASSERT_EQ(form.values().DADNU, 4.25);

  // A reconnection that reads the parameters, then a map loaded with its parameters.
  ParamImage in = outOfRangeImage();
  setWord(in, 20, 500);
  app.context().link().ReadParams();
  app.receiveFrame(paramsReplyPayload(in));
  EXPECT_EQ(form.values().DADNU, 4.25);
  EXPECT_EQ(form.values().DADOffset1, 0);
  EXPECT_EQ(form.values().DADOffset16, 0);
  EXPECT_EQ(field(ParamField::DADNU)->exactValue(), 4.25);
  EXPECT_EQ(form.values().MaxRPM, 10'000'000);  // the rest is the controller's
  image() = in;
  form.UnPackEEPROM();
  EXPECT_EQ(form.values().DADNU, 4.25);

  form.AutoCalibrDAD->click();  // cleared: the next unpack takes the image's values again
  form.UnPackEEPROM();
  EXPECT_NEAR(form.values().DADNU, 500 * 5.0 / 1024, 1e-9);
}

}  // namespace
}  // namespace zelt::test
