#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "link/SettingForm_f.h"
#include "support/test_app.h"
#include "text/link_texts.h"

namespace zelt::test {

inline QString u8(const char* text) {
  return QString::fromUtf8(text);
}

// The whole program on fakes with the settings window shown, its messages and dialogs
// replaced by recorders.
class SettingFormTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // (Re)creates the program on `folder` (a fresh temporary folder when empty).
  void start(const QString& folder = QString()) {
    app.reset();
    app = std::make_unique<TestApp>(folder);
    form = app->context().SettingForm;
    hook(*form);
    form->show();
  }

  void hook(TSettingForm& f) {
    f.showMessage = [this](const QString& text) { messages << text; };
    f.runPortSetup = [this, &f](SerialSettings& settings) {
      ++portSetupShown;
      portSetupReasons << f.portSetupReason();
      if (!portSetupAnswer.isEmpty()) {
        settings.portName = portSetupAnswer;
        return true;
      }
      return false;
    };
    f.chooseFirmwareFile = [this] { return firmwareFile; };
    f.confirmFirmware = [this](const QString& text) {
      warnings << text;
      return confirmAnswer;
    };
  }

  [[nodiscard]] AppContext& context() { return app->context(); }
  [[nodiscard]] ControllerLink& link() { return app->context().link(); }

  // The payloads of the frames written since the last clear.
  [[nodiscard]] std::vector<std::vector<std::uint8_t>> sentPayloads() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& w : app->port->writes) {
      if (w.size() >= 7 && w[0] == 0x55 && w[1] == 0x00 && w[2] == 0xAA && w[3] == 0x00) {
        out.emplace_back(w.begin() + 5, w.end() - 2);
      }
    }
    return out;
  }

  [[nodiscard]] static QString connectedCaption(
      const QString& ident = QStringLiteral("1.7.1.25ChipID:46543210")) {
    return u8(texts::kSettingsCaption) + u8(texts::kFirmwareCaptionPart) + ident;
  }

  std::unique_ptr<TestApp> app;
  TSettingForm* form = nullptr;
  QStringList messages;
  int portSetupShown = 0;
  // Why each port setup dialog came up by itself (empty: the user opened it).
  QStringList portSetupReasons;
  QString portSetupAnswer;
  QString firmwareFile;
  QStringList warnings;       // the firmware warnings shown
  bool confirmAnswer = true;  // OK (true) or Cancel on the firmware warning
};

}  // namespace zelt::test
