#pragma once

#include <QWidget>

#include "link/link_observer.h"
#include "monitor/telemetry_record.h"

namespace zelt {

class AppContext;

// The calibration map window: the chart editor of the calibration set, map files, the bulk
// operations and selective loading, and the four transfer actions of the link.
class TUOZForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TUOZForm(AppContext& app, QWidget* parent = nullptr);
  ~TUOZForm() override;

  // --- called by other windows ---
  // `MaxRPMVisible` changed: the load characteristics show 27 − hidden points.
  void setHiddenTopPoints(int hidden);
  // Every telemetry or playback record: the live marker and the following of the
  // characteristic in use.
  void showLiveMarker(const TelemetryRecord& record);
  // The calibration set was replaced from outside (log playback, repository download): redraw.
  void refreshCurves();
  // The parameter actions, also run by the parameters window's buttons.
  void LoadParamsFromBlockAExecute();
  void SaveParamsToBlockAExecute();
  void saveState();

  // --- link events ---
  void onConnectedStateEntered() override;
  void onLinkLost() override;
  void onTransferProgress(int position, int maximum) override;
  void onTablesReceived() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  AppContext& m_app;
};

}  // namespace zelt
