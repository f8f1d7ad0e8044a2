#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QWidget>

namespace zelt {

std::unique_ptr<QSettings> openSettingsFile(const QString& dataFolder) {
  const QString path = QDir(dataFolder).filePath(kSettingsFileName);
  {
    QSettings existing(path, QSettings::IniFormat);
    const QString version = existing.value("Main/Version", "0").toString();
    if (version == kSettingsVersion) {
      return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
  }
  QFile::remove(path);
  auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
  settings->setValue("Main/Version", kSettingsVersion);
  settings->sync();
  return settings;
}

void saveWindowPosition(QSettings& settings, const QString& group, const QWidget& window) {
  settings.setValue(group + "/Left", window.x());
  settings.setValue(group + "/Top", window.y());
}

void restoreWindowPosition(QSettings& settings, const QString& group, QWidget& window) {
  if (settings.contains(group + "/Left") && settings.contains(group + "/Top")) {
    window.move(settings.value(group + "/Left").toInt(), settings.value(group + "/Top").toInt());
  }
}

}  // namespace zelt
