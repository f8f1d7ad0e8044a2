// The settings window's GPS part: the receiver's port, its setup and the status line.
#include <QFormLayout>
#include <QHBoxLayout>
#include <QTimer>

#include "SettingForm_f.h"
#include "link/gps_status.h"
#include "port_setup_dialog.h"
#include "text/link_texts.h"
#include "settings_captions.h"
#include "shell/app_context.h"
#include "text/gps_texts.h"

namespace zelt {
namespace {

constexpr int kGpsStateRefreshMs = 500;

}  // namespace

void TSettingForm::addGpsControls(QWidget* page, QBoxLayout* layout) {
  GpsPortName = new QLabel(page);
  GpsPortName->setObjectName(QStringLiteral("GpsPortName"));
  GpsPortSetting = new QPushButton(QString::fromUtf8(texts::kGpsPortSetting), page);
  GpsPortSetting->setObjectName(QStringLiteral("GpsPortSetting"));
  GpsStateText = new QLabel(page);
  GpsStateText->setObjectName(QStringLiteral("GpsState"));
  GpsStateText->setWordWrap(true);

  auto* port = new QHBoxLayout;
  port->addWidget(new QLabel(QString::fromUtf8(texts::kGpsPortCaption), page));
  port->addWidget(GpsPortName, 1);
  port->addWidget(GpsPortSetting);
  layout->addLayout(port);
  layout->addWidget(GpsStateText);

  connect(GpsPortSetting, &QPushButton::clicked, this, &TSettingForm::GpsPortSettingClick);
  // The port opens and closes with the connection and sentences come at their own pace: a
  // look twice a second costs nothing and needs no event from the link.
  auto* refresh = new QTimer(this);
  connect(refresh, &QTimer::timeout, this, [this] {
    if (isVisible()) showGpsState();
  });
  refresh->start(kGpsStateRefreshMs);
  showGpsState();
}

void TSettingForm::showGpsState() {
  if (GpsStateText == nullptr) return;
  const GpsInput& gps = m_app.link().gps();
  // The link's own switch: the demo reads the simulator's receiver without ticking the box.
  const zelt::GpsState state = gpsState(gps.enabled(), m_app.gpsPort().isOpen(), gps);
  const QString text = QString::fromStdString(gpsStateText(state, gps));
  if (GpsStateText->text() != text) GpsStateText->setText(text);
  const QString port = m_app.effectiveGpsPortName();
  GpsPortName->setText(portExists(port) ? port : port + QString::fromUtf8(texts::kPortMissing));
}

void TSettingForm::GpsPortSettingClick() {
  SerialSettings settings = m_app.gpsSettings();
  settings.portName = m_app.effectiveGpsPortName();
  if (runPortSetup && runPortSetup(settings)) {
    applyGpsPortSetup(settings);
  }
  showPortNames();
  showGpsState();
}

void TSettingForm::applyGpsPortSetup(SerialSettings settings) {
  const QString stored = m_app.gpsSettings().portName;
  const QString effective = m_app.effectiveGpsPortName();
  if (effective != stored) {
    if (settings.portName == effective) {
      // The port of this run (the demo's simulator) is kept, and never becomes the stored one.
      settings.portName = stored;
    } else {
      // The user picked a receiver of their own: it replaces the port of this run.
      const QString port = m_app.effectivePortName();
      m_app.setPortOverride(port == m_app.portSettings().portName ? QString() : port, QString());
    }
  }
  m_app.setGpsSettings(settings);
  // An open receiver port takes the new settings when it opens again, which the link does by
  // itself while connected.
  if (m_app.gpsPort().isOpen()) {
    m_app.gpsPort().close();
    m_app.link().keepGpsOpen();
  }
}

}  // namespace zelt
