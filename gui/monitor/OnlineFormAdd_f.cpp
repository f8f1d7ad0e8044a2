/*
 * A fixed-size, always-on-top window with two voltage dials. showRecord moves the needles to
 * mapSensorVoltage and coolantSensorVoltage for each record it is given. The window's position is
 * restored from the "OnlineFormAdd" settings group when one was saved; otherwise it is centred on
 * the primary screen. saveState writes the position back, and closing the window emits closed.
 */
#include "OnlineFormAdd_f.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "online_captions.h"
#include "online_widgets.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"
#include "widgets/VDevice.h"

namespace zelt {
namespace {

const QString kGroup = QStringLiteral("OnlineFormAdd");

// Both dials share the face set up here; only name, caption and geometry differ.
TA3nalogGauge* makeVoltageDial(QWidget* owner, const char* name, const char* caption, QRect geometry) {
  using O = TFaceOption;
  auto* d = new TA3nalogGauge(owner);
  d->setObjectName(QString::fromUtf8(name));
  d->setGeometry(geometry);
  d->setCaption(QString::fromUtf8(caption));
  d->setCaptionD(QStringLiteral("V"));
  d->setPosScale(1);
  d->setScale(5);
  d->setIndMaximum(4);
  d->setIndMinimum(1);
  d->setPosBegin(0);
  d->setNumberMainTicks(5);
  d->setArrowColor(Qt::black);
  d->setCircleColor(Qt::blue);
  d->setFaceOptions({O::ShowMainTicks, O::ShowSubTicks, O::ShowValues, O::ShowCenter, O::ShowFrame, O::Show3D,
                     O::ShowCaption});
  d->setMinimumRepaintInterval(20);
  return d;
}

}  // namespace

TOnlineFormAdd::TOnlineFormAdd(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QString::fromUtf8(online_text::kAddCaption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(liveWindowFont());
  setFixedSize(325, 165);
  DADOnline = makeVoltageDial(this, "DADOnline", "ДАД", QRect(0, 0, 162, 165));
  DTOnline = makeVoltageDial(this, "DTOnline", "ДТ", QRect(163, 0, 162, 165));
  // Only the "/Left" key is checked as the sign that a position was saved.
  if (m_app.settings().contains(kGroup + "/Left")) {
    restoreWindowPosition(m_app.settings(), kGroup, *this);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres on the screen's available area; with no primary screen, the default position stays.
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TOnlineFormAdd::showRecord(const TelemetryRecord& record) {
  DADOnline->setPosition(record.mapSensorVoltage);
  DTOnline->setPosition(record.coolantSensorVoltage);
}

void TOnlineFormAdd::saveState() {
  saveWindowPosition(m_app.settings(), kGroup, *this);
}

void TOnlineFormAdd::saveScreenshots(const QString& folder) {
  grab().save(QDir(folder).filePath(QStringLiteral("TOnlineFormAdd.png")));
}

void TOnlineFormAdd::closeEvent(QCloseEvent* event) {
  // The close is accepted and the window hides, then closed is emitted.
  event->accept();
  Q_EMIT closed();
}

}  // namespace zelt
