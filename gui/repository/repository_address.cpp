/*
 * Reads and writes the repository service's address in the settings, trimming spaces both ways so
 * that a blank entry always stands for the built-in default.
 */
#include "repository_address.h"

#include <QSettings>

#include "shell/app_context.h"

namespace zelt {

QString repositoryAddress(AppContext& app) {
  // A stored value made only of spaces trims to empty and so also gives the default.
  const QString stored = app.settings().value(QLatin1String(kRepositoryAddressKey)).toString().trimmed();
  return stored.isEmpty() ? QString::fromLatin1(kDefaultRepositoryAddress) : stored;
}

void setRepositoryAddress(AppContext& app, const QString& address) {
  const QString text = address.trimmed();
  if (text.isEmpty()) {
    app.settings().remove(QLatin1String(kRepositoryAddressKey));
  } else {
    app.settings().setValue(QLatin1String(kRepositoryAddressKey), text);
  }
}

}  // namespace zelt
