#pragma once

#include <QWidget>

#include "link/link_observer.h"
#include "monitor/online_data.h"

namespace zelt {

class AppContext;

// The live monitoring window: dials, history chart, lamps and counters, log recording and
// playback, and the analyzer page.
class TOnlineForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TOnlineForm(AppContext& app, QWidget* parent = nullptr);
  ~TOnlineForm() override;

  // --- called by other windows ---
  [[nodiscard]] OnlineData& online() { return m_online; }
  // Stops a running recording or playback (the stop action); nothing when idle.
  void StopAExecute();
  // Clears the charts (the clear action).
  void ClearGraphExecute();
  void saveState();

  // --- link events ---
  void onConnectStarted() override;
  void onConnectedStateEntered() override;
  void onLinkLost() override;
  void onDisconnecting() override;
  void onTelemetry(std::span<const std::uint8_t> infoPacket) override;
  void onAnalyzerBytes(std::span<const std::uint8_t> bytes) override;
  void onAnalyzerSwitched(bool on) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  AppContext& m_app;
  OnlineData m_online;
};

}  // namespace zelt
