#pragma once

#include <QWidget>

#include "link/link_observer.h"
#include "monitor/telemetry_record.h"

namespace zelt {

class AppContext;

// The parameters window: the parameter image in engineering units.
class TParamsForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TParamsForm(AppContext& app, QWidget* parent = nullptr);
  ~TParamsForm() override;

  // --- called by other windows ---
  // The window's values into the map image's parameter image (before every write or save).
  void PackEEPROM();
  // The parameter image into the window's values (after a read or a load).
  void UnPackEEPROM();
  // Every decoded telemetry record, for the pressure sensor auto set-up.
  void autoCalibrHandover(const TelemetryRecord& record);
  void saveState();

  // --- link events ---
  void onPackParameters() override;
  void onParametersReceived() override;
  void onConnectedStateEntered() override;
  void onLinkLost() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  AppContext& m_app;
};

}  // namespace zelt
