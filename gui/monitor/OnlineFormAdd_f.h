#pragma once

#include <QWidget>

#include "monitor/telemetry_record.h"

namespace zelt {

class AppContext;
class TA3nalogGauge;

// The extra gauges window: the two sensor voltages on dials of their own, always on top.
class TOnlineFormAdd : public QWidget {
  Q_OBJECT
 public:
  explicit TOnlineFormAdd(AppContext& app, QWidget* parent = nullptr);

  // Every record shown by the live window.
  void showRecord(const TelemetryRecord& record);
  void saveState();
  // TOnlineFormAdd.png.
  void saveScreenshots(const QString& folder);

  TA3nalogGauge* DADOnline = nullptr;
  TA3nalogGauge* DTOnline = nullptr;

 Q_SIGNALS:
  // The window was closed (hidden): the live window enables its "Дополнительно" again.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  AppContext& m_app;
};

}  // namespace zelt
