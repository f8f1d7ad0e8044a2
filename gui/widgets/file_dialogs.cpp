/*
 * Sets up Qt's own file dialog rather than the desktop's, because only that one uses a proxy
 * model. A proxy rewrites the size, type and date columns of the detail view with the program's
 * default locale and texts. The dialog also gets a fixed first size, and the name column takes
 * whatever width the others leave. The three one-call helpers each get a prepared dialog from
 * makeDialog, set the accept and file modes, and run it modally. They return the chosen path or
 * paths, or empty on cancel, and a unique_ptr deletes the dialog on return.
 */
#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <memory>

#include "text/shell_texts.h"

namespace zelt {
namespace {

// The dialog's file model writes sizes and dates in the system's locale (English when LANG is
// unset) and calls a folder "Folder": this puts them in the program's own language instead.
class RussianFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Only the display text of a valid index, with a QFileSystemModel underneath, is rewritten. Any
  // other role or source model passes straight through, so icons and other roles stay the file
  // model's own.
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
      return QIdentityProxyModel::data(index, role);
    }
    // The file model's isDir, size and lastModified take source indexes, so the proxy index is
    // mapped first.
    const QModelIndex source = mapToSource(index);
    const QLocale locale;  // the program's default: Russian
    switch (index.column()) {
      case 1:
        if (files->isDir(source)) return QString();
        // Folders show no size. A file gets one decimal in 1024-based units written in the
        // locale's form, so 1536 bytes comes out as about 1.5 kilobytes.
        return locale.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
      case 2:
        // Only folders get the program's own type text; files keep the file model's type
        // description.
        if (files->isDir(source)) return QString::fromUtf8(shell_text::kFileTypeFolder);
        return QIdentityProxyModel::data(index, role);
      // The date column is rewritten for files and folders alike, in the locale's short format.
      case 3: return locale.toString(files->lastModified(source), QLocale::ShortFormat);
      default: return QIdentityProxyModel::data(index, role);
    }
  }
};

constexpr int kDialogWidth = 900;
constexpr int kDialogHeight = 560;

}  // namespace

void prepareFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The dialog becomes the proxy's parent and deletes it with itself.
  dialog.setProxyModel(new RussianFileColumns(&dialog));
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(kDialogWidth, kDialogHeight);
  // The name takes what the other columns leave; those are as wide as their contents.
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    // Otherwise the last column, the date, would stretch too and take width from the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 to 3 are size, type and date, the ones the proxy rewrites.
    for (int column = 1; column < 4; ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

namespace {
// The dialog is created on the heap with the caller's parent; each caller takes it into a
// unique_ptr.
QFileDialog* makeDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  auto* dialog = new QFileDialog(parent, title, folder, filter);
  prepareFileDialog(*dialog);
  return dialog;
}
}  // namespace

QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  std::unique_ptr<QFileDialog> dialog(makeDialog(parent, title, folder, filter));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // The empty check guards constFirst, which needs at least one entry.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().constFirst();
}

QStringList openFileNames(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter) {
  std::unique_ptr<QFileDialog> dialog(makeDialog(parent, title, folder, filter));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  if (dialog->exec() != QDialog::Accepted) return {};
  return dialog->selectedFiles();
}

QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  std::unique_ptr<QFileDialog> dialog(makeDialog(parent, title, folder, filter));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user type the name of a file that does not exist yet.
  dialog->setFileMode(QFileDialog::AnyFile);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().constFirst();
}

}  // namespace zelt
