#pragma once

#include <QWidget>

#include "link/link_observer.h"

namespace zelt {

class AppContext;

// The settings window: the connection panel and the option pages; it owns the link's ports
// and publishes its options through the application context.
class TSettingForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TSettingForm(AppContext& app, QWidget* parent = nullptr);
  ~TSettingForm() override;

  void PortONClick();
  void PortOFFClick();
  void saveState();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  AppContext& m_app;
};

}  // namespace zelt
