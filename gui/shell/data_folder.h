#pragma once

#include <QString>

namespace zelt {

// The folder of the settings file, "parw" and the repository's temporary files: the given
// folder when there is one, else the program's own folder when it is writable (a portable
// install), else the per-user application data folder. The folder is created if missing.
[[nodiscard]] QString resolveDataFolder(const QString& requested);

}  // namespace zelt
