// "Восстановить из резервной копии": the backups a write keeps of what the controller held,
// loaded back into the map in memory as one step of the history.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/history_steps.h"
#include "maps_captions.h"
#include "params/ParamsForm_f.h"
#include "shell/app_context.h"
#include "sync/backup_catalog.h"
#include "text/history_texts.h"
#include "text/sync_texts.h"

namespace zelt {

void TUOZForm::RestoreBackupAExecute() {
  // Backups are looked for in the backup folder under the application's data folder.
  const QString folder = QDir(m_app.dataFolder()).filePath(QString::fromLatin1(captions::kBackupFolder));
  const std::vector<BackupEntry> backups = listBackups(std::filesystem::path(QFile::encodeName(folder).toStdString()));
  if (backups.empty()) {
    dialogs.message(this, mapsText(sync_text::kRestoreNoBackups));
    return;
  }
  QStringList items;
  for (const BackupEntry& entry : backups) {
    items << QString::fromStdString(describeBackup(entry));
  }
  // If no chooser function is set, -1 is used and nothing is restored.
  const int chosen = dialogs.chooseItem ? dialogs.chooseItem(this, mapsText(sync_text::kRestoreBackupCaption),
                                                             mapsText(sync_text::kRestoreBackupPrompt), items)
                                        : -1;
  // A choice outside the list, including a cancel that gives -1, restores nothing.
  if (chosen < 0 || chosen >= static_cast<int>(backups.size())) {
    return;
  }
  (void)restoreBackup(QString::fromStdString(backups[static_cast<std::size_t>(chosen)].path.string()));
}

// Returns false without a message when the path does not parse as a backup name. When the backup
// cannot be read, it shows the error and returns false.
bool TUOZForm::restoreBackup(const QString& path) {
  const auto entry = parseBackupName(std::filesystem::path(QFile::encodeName(path).toStdString()));
  if (!entry) {
    return false;
  }
  const BackupContent content = readBackup(*entry);
  if (!content.error.empty()) {
    // Nothing was taken: the map stays as it was.
    dialogs.message(this, QString::fromStdString(content.error));
    return false;
  }
  const std::string name = QFileInfo(path).fileName().toStdString();
  // The history step is opened only after a successful read, so a failed read leaves no open step.
  m_history->begin();
  // Bit mask of the parts replaced, e.g. curves and parameters give kMapPartCurves |
  // kMapPartParams.
  unsigned parts = 0;
  if (content.curves) {
    m_app.map().calibration() = *content.curves;
    m_app.curveOrigin().loadedFrom(CurveSource::File, name);
    parts |= kMapPartCurves;
  }
  if (content.params) {
    m_app.map().params() = *content.params;
    m_app.sync().paramsLoaded();
    if (m_app.ParamsForm != nullptr) {
      m_app.ParamsForm->UnPackEEPROM();
    }
    parts |= kMapPartParams;
  }
  // The editor is redrawn only when curves were replaced, after both parts are in place.
  if (content.curves) {
    refreshAfterChange();
  }
  m_history->record(QString::fromStdString(stepWith(text::kStepRestoreBackup, name)), parts);
  // Tells the user when only the curves were restored.
  if (content.curves && !content.params) {
    dialogs.message(this, mapsText(sync_text::kRestoredCurvesOnly));
  }
  return true;
}

}  // namespace zelt
