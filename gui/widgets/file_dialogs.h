#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace zelt {

// Every file dialog of the program goes through here, so that each looks the same whatever the
// desktop and the environment: Qt's own dialog (not the desktop's), sizes, dates and the folder
// type in Russian as the rest of the program, and a first size at which the columns fit.
void prepareFileDialog(QFileDialog& dialog);

// The usual one-call forms, on a prepared dialog. Empty (or an empty list): cancelled.
[[nodiscard]] QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter);
[[nodiscard]] QStringList openFileNames(QWidget* parent, const QString& title, const QString& folder,
                                        const QString& filter);
[[nodiscard]] QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter);

}  // namespace zelt
