#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "link/link_fakes.h"
#include "maps/UOZForm_f.h"
#include "params/ParamsForm_f.h"
#include "shell/app_context.h"
#include "shell/startup.h"

namespace zelt::test {

// The whole program on fakes: a temporary data folder, a fake controller port, GPS port and
// watchdog that the test drives, and the seven windows created in their order.
class TestApp {
 public:
  explicit TestApp(const QString& dataFolder = QString()) {
    if (dataFolder.isEmpty()) {
      m_dir = std::make_unique<QTemporaryDir>();
      m_folder = m_dir->path();
    } else {
      m_folder = dataFolder;
    }
    auto port = std::make_unique<FakeSerialPort>();
    auto gps = std::make_unique<FakeSerialPort>();
    auto timer = std::make_unique<FakeTimer>();
    auto quiet = std::make_unique<FakeTimer>();
    this->port = port.get();
    this->gps = gps.get();
    this->timer = timer.get();
    this->quiet = quiet.get();
    StartOptions options;
    options.dataDir = m_folder;
    options.splash = false;
    m_app = std::make_unique<Application>(
        options, LinkParts{std::move(port), std::move(gps), std::move(timer), std::move(quiet)});
    // No modal question may wait for a person: OK, as a user who reads it and goes on.
    questions.clear();
    context().ParamsForm->askQuestion = [this](const QString& question) {
      questions << question;
      return true;
    };
    // The map window's messages and questions alike (a test may script them its own way).
    context().UOZForm->dialogs.message = [this](QWidget*, const QString& text) { mapMessages << text; };
    context().UOZForm->dialogs.ask = [this](QWidget*, const QString& question) {
      questions << question;
      return true;
    };
  }

  [[nodiscard]] AppContext& context() { return m_app->context(); }
  [[nodiscard]] Application& application() { return *m_app; }
  [[nodiscard]] const QString& folder() const { return m_folder; }

  // Delivers bytes from the controller as one received-bytes event; the line is quiet after it.
  void receive(const std::vector<std::uint8_t>& bytes) {
    port->feedReceived(bytes);
    context().link().ComPortRxChar(port->bytesWaiting());
    if (quiet->active) {
      context().link().bootQuietElapsed();
    }
  }
  void receiveFrame(const std::vector<std::uint8_t>& payload) { receive(frameOf(payload)); }
  // Answers a whole curve read as a controller holding `source` would: the 33 pages, then the
  // five short tables.
  void answerTableRead(const CalibrationSet& source) {
    const MainTableImage image = source.buildMainTableImage();
    for (int p = 0; p <= 32; ++p) {
      std::vector<std::uint8_t> reply = {49, static_cast<std::uint8_t>(p / 8),
                                         static_cast<std::uint8_t>((p % 8) * 2)};
      for (int j = 0; j < 64; ++j) reply.push_back(p < 32 ? image[static_cast<std::size_t>(64 * p + j)] : 0);
      receiveFrame(reply);
    }
    for (int n = 1; n <= 5; ++n) {
      std::vector<std::uint8_t> reply = {113, static_cast<std::uint8_t>(n)};
      const ShortTable table = source.buildShortTable(n);
      reply.insert(reply.end(), table.begin(), table.end());
      receiveFrame(reply);
    }
  }

  // Connects and answers the identification as a controller of version 1.7.1.25 would.
  void connectAndIdentify() {
    context().link().PortONClick();
    receiveFrame(LinkRig::identPayload());
    port->clearWritten();
  }

  FakeSerialPort* port = nullptr;
  FakeSerialPort* gps = nullptr;
  FakeTimer* timer = nullptr;
  FakeTimer* quiet = nullptr;  // the boot loader's quiet interval
  // The questions the parameters window and the map window asked (answered with OK).
  QStringList questions;
  // The messages of the map window.
  QStringList mapMessages;

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_folder;
  std::unique_ptr<Application> m_app;
};

}  // namespace zelt::test
