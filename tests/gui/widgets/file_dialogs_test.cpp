/*
 * prepareFileDialog must turn a standard QFileDialog into the non-native one with
 * Russian-formatted columns and a width that fits them. The test fills a temporary folder with one
 * 3 KiB file and one subfolder, opens the dialog on it and reads cells through the dialog's proxy
 * model, as the view sees them, once the file system model has loaded the folder.
 */
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "widgets/file_dialogs.h"

namespace zelt::test {
namespace {

TEST(FileDialogs, SizesDatesAndFoldersAreRussianWhateverTheSystemLocaleAndTheColumnsFit) {
  EXPECT_EQ(QLocale().language(), QLocale::Russian);  // set at start-up, LANG or not
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logs")));
  QFile file(QDir(dir.path()).filePath(QStringLiteral("car.zfd")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 3072 bytes, so a Russian locale shows the size as 3,0 with a decimal comma and no English
  // unit.
  file.write(QByteArray(3 * 1024, 'x'));
  file.close();

  QFileDialog dialog(nullptr, QStringLiteral("Открыть"), dir.path());
  prepareFileDialog(dialog);
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QAbstractProxyModel* proxy = dialog.proxyModel();
  ASSERT_NE(proxy, nullptr);
  auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
  ASSERT_NE(files, nullptr);
  // The view shows the proxy's data, so each source index of the file system model is mapped
  // through the proxy before reading.
  const auto cell = [&](const QString& name, int column) {
    const QModelIndex source = files->index(QDir(dir.path()).filePath(name), column);
    return proxy->mapFromSource(source).data().toString();
  };
  // The model reads the folder on a worker thread.
  QTRY_VERIFY_WITH_TIMEOUT(files->index(QDir(dir.path()).filePath(QStringLiteral("car.zfd"))).isValid() &&
                               !cell(QStringLiteral("car.zfd"), 3).isEmpty(),
                           5000);
  const QString size = cell(QStringLiteral("car.zfd"), 1);
  EXPECT_FALSE(size.contains(QStringLiteral("KiB"))) << size.toStdString();
  EXPECT_TRUE(size.startsWith(QStringLiteral("3,0"))) << size.toStdString();
  EXPECT_EQ(cell(QStringLiteral("logs"), 2), QStringLiteral("Папка"));
  const QString date = cell(QStringLiteral("car.zfd"), 3);
  // The date must read as day.month.year followed by hour:minutes.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d$")).match(date).hasMatch())
      << date.toStdString();

  EXPECT_GE(dialog.width(), 800);
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(tree, nullptr);
  // Columns 1 to 3 (size, type, date) size to their contents; column 0 holds the name.
  for (int column = 1; column < 4; ++column) {
    EXPECT_EQ(tree->header()->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
  }
  EXPECT_EQ(proxy->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Имя"));
}

}  // namespace
}  // namespace zelt::test
