/*
 * Writes backups into a "backups" subfolder of the data folder. Curves go out as a map file built
 * through SaveDataToFile; parameters go out through an atomic write. pathFor builds a unique name
 * for each backup. m_last tracks the latest successful backup so that discard can forget it when
 * that file is removed.
 */
#include "file_backup_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "maps/zfd_writer.h"
#include "util/atomic_file.h"

namespace zelt {
namespace {
constexpr const char* kBackupFolder = "backups";
}

// The chip is written as 8 upper-case hex digits, so 0x1A2B gives "00001A2B-" followed by the time
// as yyyyMMdd-hhmmss. When the folder cannot be made, the result is empty and error holds the
// folder's path.
QString FileBackupStore::pathFor(std::uint32_t chip, const QString& suffix, QString& error) const {
  QDir folder(m_folder);
  const QString sub = QString::fromLatin1(kBackupFolder);
  if (!folder.mkpath(sub) || !folder.cd(sub)) {
    error = folder.filePath(sub);
    return {};
  }
  const QString stem =
      QStringLiteral("%1-%2").arg(QString::number(chip, 16).toUpper().rightJustified(8, QLatin1Char('0')),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
  // Two writes within one second must not replace the first backup.
  QString path = folder.filePath(stem + suffix);
  // A taken name gets "-2", then "-3" and so on, before the suffix.
  for (int n = 2; QFileInfo::exists(path); ++n) {
    path = folder.filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
  }
  return path;
}

BackupResult FileBackupStore::keepCurves(std::uint32_t chip, const CalibrationSet& curves,
                                         const ParamImage* params) {
  QString error;
  const QString path = pathFor(chip, QStringLiteral(".zfd"), error);
  // An empty path means pathFor failed; the folder path becomes the message.
  if (path.isEmpty()) return {false, {}, error.toStdString()};
  // Only what was read from the controller: parameters this run never read stay zero.
  MapImage image;
  image.calibration() = curves;
  if (params != nullptr) image.params() = *params;
  const MapSaveResult result = SaveDataToFile(image, QFile::encodeName(path).toStdString());
  if (!result.ok) return {false, {}, result.message};
  // Updated only after a successful write.
  m_last = path;
  // The path is handed out with native separators. discard converts it back so it can compare with
  // m_last.
  return {true, QDir::toNativeSeparators(path).toStdString(), {}};
}

BackupResult FileBackupStore::keepParams(std::uint32_t chip, const ParamImage& params) {
  QString error;
  const QString path = pathFor(chip, QStringLiteral(".parw"), error);
  if (path.isEmpty()) return {false, {}, error.toStdString()};
  const auto result = writeFileAtomically(QFile::encodeName(path).toStdString(), params);
  if (!result.ok) return {false, {}, result.error};
  m_last = path;
  return {true, QDir::toNativeSeparators(path).toStdString(), {}};
}

void FileBackupStore::discard(const std::string& path) {
  const QString file = QDir::fromNativeSeparators(QString::fromStdString(path));
  // Clears the last-backup record only when that very file is discarded.
  if (file == m_last) m_last.clear();
  QFile::remove(file);
}

}  // namespace zelt
