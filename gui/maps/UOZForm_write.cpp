// The transfers of the calibration map window and the guard before every write: nothing is
// written that was never filled, and what the controller held is kept in a backup first.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <utility>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/zfd_writer.h"
#include "maps_captions.h"
#include "params/ParamsForm_f.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/shell_texts.h"
#include "util/atomic_file.h"

namespace zelt {

void TUOZForm::LoadTableFromBlockAExecute() {
  m_app.link().ReadTable();
  updateTransferActions();
}

void TUOZForm::LoadParamsFromBlockAExecute() {
  m_app.link().ReadParams();
  updateTransferActions();
}

void TUOZForm::SaveTableToBlockAExecute() {
  ControllerLink& link = m_app.link();
  const std::uint32_t chip = link.chipId();
  const WriteDecision decision = decideCurveWrite(
      m_app.curveOrigin(), m_holdings, chip, link.transferRunning() || m_pendingWrite != PendingWrite::None);
  switch (decision.step) {
    case WriteStep::Refuse: dialogs.message(this, mapsText(decision.message)); return;
    case WriteStep::ReadBackupFirst:
      // What the controller holds goes into the backup only; the map in memory stays.
      m_pendingWrite = PendingWrite::Curves;
      m_pendingChip = chip;
      link.ReadTable(ReadTarget::Backup);
      updateTransferActions();
      return;
    case WriteStep::BackUpAndWrite: finishCurveWrite(); return;
  }
}

void TUOZForm::SaveParamsToBlockAExecute() {
  ControllerLink& link = m_app.link();
  const std::uint32_t chip = link.chipId();
  const WriteDecision decision =
      decideParamsWrite(m_holdings, chip, link.transferRunning() || m_pendingWrite != PendingWrite::None);
  if (decision.step == WriteStep::Refuse) {
    dialogs.message(this, mapsText(decision.message));
    return;
  }
  if (m_app.ParamsForm != nullptr && !m_app.ParamsForm->confirmOutOfRangeFields()) {
    return;
  }
  if (decision.step == WriteStep::ReadBackupFirst) {
    m_pendingWrite = PendingWrite::Params;
    m_pendingChip = chip;
    link.ReadParams(ReadTarget::Backup);
    updateTransferActions();
    return;
  }
  finishParamsWrite();
}

void TUOZForm::finishCurveWrite() {
  ControllerLink& link = m_app.link();
  const std::uint32_t chip = link.chipId();
  const CalibrationSet* held = m_holdings.curves(chip);
  if (held == nullptr) {
    return;
  }
  MapImage backup = m_app.map();
  backup.calibration() = *held;
  if (const ParamImage* params = m_holdings.params(chip)) {
    backup.params() = *params;
  }
  QString error;
  QString where;
  if (writeBackup(backup, error)) {
    where = QDir::toNativeSeparators(m_lastBackup);
  } else if (!dialogs.ask(this, QString::fromUtf8(captions::kBackupFailedQuestion).arg(error))) {
    return;
  } else {
    where = QString::fromUtf8(captions::kNoBackup);
  }
  const QString question =
      QString::fromStdString(curveWriteQuestion(m_app.curveOrigin(), chip, where.toStdString()));
  if (!dialogs.ask(this, question)) {
    return;
  }
  // Until the controller acknowledges the end, what it holds is unknown.
  m_holdings.curvesUnknown(chip);
  m_curvesBeingWritten = m_app.map().calibration();
  m_writeChip = chip;
  link.WriteTable();
  m_history->markController();
  updateTransferActions();
}

void TUOZForm::finishParamsWrite() {
  ControllerLink& link = m_app.link();
  const std::uint32_t chip = link.chipId();
  if (const ParamImage* held = m_holdings.params(chip)) {
    QString error;
    if (!writeParamsBackup(*held, error) &&
        !dialogs.ask(this, QString::fromUtf8(captions::kParamsBackupFailedQuestion).arg(error))) {
      return;
    }
  }
  link.WriteParams();
  // The image sent (packed by the write) is what the controller holds once it acknowledges.
  m_holdings.paramsUnknown(chip);
  m_paramsBeingWritten = m_app.map().params();
  m_writeChip = chip;
  updateTransferActions();
}

void TUOZForm::onTablesReceived() {
  // What this controller holds now: the backup taken before the next write to it.
  m_holdings.curvesKnown(m_app.link().chipId(), m_app.map().calibration());
  m_app.curveOrigin().readFromController(m_app.link().chipId());
  showCharacteristic(0);
  m_history->record(mapsText(text::kStepReadController));
  m_history->markController();
  m_history->setLastControllerRead(m_app.map());
  updateTransferActions();
}

void TUOZForm::onParametersReceived() {
  m_holdings.paramsKnown(m_app.link().chipId(), m_app.map().params());
  updateTransferActions();
}

void TUOZForm::onBackupReceived() {
  const PendingWrite pending = std::exchange(m_pendingWrite, PendingWrite::None);
  ControllerLink& link = m_app.link();
  if (pending == PendingWrite::None || link.chipId() != m_pendingChip) {
    updateTransferActions();
    return;
  }
  if (pending == PendingWrite::Curves) {
    m_holdings.curvesKnown(m_pendingChip, link.backupCurves());
    finishCurveWrite();
  } else {
    m_holdings.paramsKnown(m_pendingChip, link.backupParams());
    finishParamsWrite();
  }
  updateTransferActions();
}

void TUOZForm::onTablesWritten() {
  if (m_curvesBeingWritten) {
    m_holdings.curvesKnown(m_writeChip, *m_curvesBeingWritten);
    m_curvesBeingWritten.reset();
  }
  updateTransferActions();
  showStatus(QString::fromUtf8(shell_text::kCurvesWritten));
}

void TUOZForm::onParamsWritten() {
  showStatus(QString::fromUtf8(shell_text::kParamsWritten));
}

void TUOZForm::showStatus(const QString& text) {
  StatusBar->showMessage(text, shell_text::kStatusMessageMs);
}

void TUOZForm::onTelemetry(std::span<const std::uint8_t> /*infoPacket*/) {
  // Telemetry is taken only between transfers: a parameter write has been acknowledged.
  if (m_paramsBeingWritten && !m_app.link().transferRunning()) {
    m_holdings.paramsKnown(m_writeChip, *m_paramsBeingWritten);
    m_paramsBeingWritten.reset();
  }
  if (!SaveParamsToBlockA->isEnabled() || !SaveTableToBlockA->isEnabled()) {
    updateTransferActions();
  }
}

QString TUOZForm::backupPath(const QString& suffix, QString& error) {
  QDir folder(m_app.dataFolder());
  const QString sub = QString::fromLatin1(captions::kBackupFolder);
  if (!folder.mkpath(sub) || !folder.cd(sub)) {
    error = folder.filePath(sub);
    return {};
  }
  const QString stem = QStringLiteral("%1-%2").arg(
      QString::number(m_app.link().chipId(), 16).toUpper().rightJustified(8, QLatin1Char('0')),
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
  // Two writes within one second must not replace the first backup.
  QString path = folder.filePath(stem + suffix);
  for (int n = 2; QFileInfo::exists(path); ++n) {
    path = folder.filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
  }
  return path;
}

bool TUOZForm::writeBackup(const MapImage& image, QString& error) {
  const QString path = backupPath(QStringLiteral(".zfd"), error);
  if (path.isEmpty()) {
    return false;
  }
  const MapSaveResult result = SaveDataToFile(image, QFile::encodeName(path).toStdString());
  if (!result.ok) {
    error = QString::fromStdString(result.message);
    return false;
  }
  m_lastBackup = path;
  return true;
}

bool TUOZForm::writeParamsBackup(const ParamImage& image, QString& error) {
  const QString path = backupPath(QStringLiteral(".parw"), error);
  if (path.isEmpty()) {
    return false;
  }
  const auto result = writeFileAtomically(QFile::encodeName(path).toStdString(), image);
  if (!result.ok) {
    error = QString::fromStdString(result.error);
    return false;
  }
  m_lastBackup = path;
  return true;
}

}  // namespace zelt
