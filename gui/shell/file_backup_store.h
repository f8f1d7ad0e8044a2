#pragma once

#include <QString>

#include "sync/controller_sync.h"

namespace zelt {

// Backups of what a controller held, in the "backups" folder of the data folder: the curves as a
// map file (.zfd), the parameter image as its 64 bytes (.parw); the name holds the chip
// identifier and the time.
class FileBackupStore : public BackupStore {
 public:
  explicit FileBackupStore(QString dataFolder) : m_folder(std::move(dataFolder)) {}

  BackupResult keepCurves(std::uint32_t chip, const CalibrationSet& curves, const ParamImage* params) override;
  BackupResult keepParams(std::uint32_t chip, const ParamImage& params) override;
  void discard(const std::string& path) override;

  // The backup kept last (for the windows and tests).
  [[nodiscard]] const QString& lastBackup() const { return m_last; }

 private:
  [[nodiscard]] QString pathFor(std::uint32_t chip, const QString& suffix, QString& error) const;

  QString m_folder;
  QString m_last;
};

}  // namespace zelt
