/*
 * Picks the data folder: the given path, else the program's folder when it is writable, else the
 * per-user application data location, and creates it.
 */
#include "data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelt {

QString resolveDataFolder(const QString& requested) {
  QString folder = requested;
  if (folder.isEmpty()) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QFileInfo info(programFolder);
    folder = (info.isDir() && info.isWritable()) ? programFolder
                                                 : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  }
  QDir().mkpath(folder);
  // A relative request is made absolute against the current working directory.
  return QDir(folder).absolutePath();
}

}  // namespace zelt
