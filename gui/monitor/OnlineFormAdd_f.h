#pragma once

#include <QWidget>

#include "monitor/telemetry_record.h"

namespace zelt {

class AppContext;

// The extra gauges window: the two sensor voltages on dials of their own, always on top.
class TOnlineFormAdd : public QWidget {
  Q_OBJECT
 public:
  explicit TOnlineFormAdd(AppContext& app, QWidget* parent = nullptr);

  // Every record shown by the live window.
  void showRecord(const TelemetryRecord& record);
  void saveState();

 private:
  AppContext& m_app;
};

}  // namespace zelt
