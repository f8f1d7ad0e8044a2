// Map files, the windows for one task, and the transfers of the calibration map window.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "LoadUOZ_f.h"
#include "UOZFormAdd_f.h"
#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/zfd_writer.h"
#include "maps_captions.h"
#include "params/ParamsForm_f.h"
#include "repository/Repozit_f.h"
#include "shell/app_context.h"
#include "text/maps_texts.h"

namespace zelt {

void TUOZForm::SaveDataToFileAExecute() {
  SaveFileRequest request;
  request.title = mapsText(kMapSaveDialogTitle);
  request.folder = m_saveFolder;
  request.filters = qtNameFilters(kMapSaveDialogFilter);
  request.defaultSuffix = QStringLiteral("zfd");
  const QString name = dialogs.saveFileName(this, request);
  if (name.isEmpty()) {
    return;
  }
  m_saveFolder = QFileInfo(name).absolutePath();
  // The file carries what the parameters window shows.
  if (m_app.ParamsForm != nullptr) {
    m_app.ParamsForm->PackEEPROM();
  }
  const MapSaveResult result = SaveDataToFile(m_app.map(), QFile::encodeName(name).toStdString());
  if (result.ok) m_history->markSaved();
  dialogs.message(this, QString::fromStdString(result.message));
}

void TUOZForm::LoadDataFromFileAExecute() {
  OpenFileRequest request;
  request.title = mapsText(kMapOpenDialogTitle);
  request.folder = m_openFolder;
  request.filters = qtNameFilters(kMapOpenDialogFilter);
  request.filterIndex = m_openFilterIndex;
  request.defaultSuffix = QStringLiteral("zfd");
  const QString name = dialogs.openFileName(this, request);
  if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size()) {
    m_openFilterIndex = request.filterIndex;
  }
  if (name.isEmpty()) {
    return;
  }
  m_openFolder = QFileInfo(name).absolutePath();
  TLoadUOZ load(m_app, name, this);
  load.dialogs = dialogs;
  runModal(load);
}

void TUOZForm::AddDataClick() {
  TUOZFormAdd add(m_app, m_editor.characteristic(), m_editor.hiddenTopPoints(), this);
  add.dialogs = dialogs;
  runModal(add);
}

void TUOZForm::RepozitAExecute() {
  if (openRepository) {
    openRepository();
  } else {
    TRepozit::showRepository(m_app, this);
  }
}

void TUOZForm::LoadTableFromBlockAExecute() {
  m_app.link().ReadTable();
}

void TUOZForm::SaveTableToBlockAExecute() {
  const std::uint32_t chip = m_app.link().chipId();
  const auto read = m_readImages.find(chip);
  if (read != m_readImages.end()) {
    QString error;
    if (!writeBackup(read->second, error) &&
        !dialogs.ask(this, QString::fromUtf8(captions::kBackupFailedQuestion).arg(error))) {
      return;
    }
  }
  m_app.link().WriteTable();
  m_history->markController();
  // From now on the controller is taken to hold what was sent; the next write backs that up.
  m_readImages.insert_or_assign(chip, m_app.map());
}

bool TUOZForm::writeBackup(const MapImage& image, QString& error) {
  QDir folder(m_app.dataFolder());
  const QString sub = QString::fromLatin1(captions::kBackupFolder);
  if (!folder.mkpath(sub) || !folder.cd(sub)) {
    error = folder.filePath(sub);
    return false;
  }
  const QString stem = QStringLiteral("%1-%2").arg(
      QString::number(m_app.link().chipId(), 16).toUpper().rightJustified(8, QLatin1Char('0')),
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
  // Two writes within one second must not replace the first backup.
  QString path = folder.filePath(stem + QStringLiteral(".zfd"));
  for (int n = 2; QFileInfo::exists(path); ++n) {
    path = folder.filePath(stem + QStringLiteral("-%1.zfd").arg(n));
  }
  const MapSaveResult result = SaveDataToFile(image, QFile::encodeName(path).toStdString());
  if (!result.ok) {
    error = QString::fromStdString(result.message);
    return false;
  }
  m_lastBackup = path;
  return true;
}

}  // namespace zelt
