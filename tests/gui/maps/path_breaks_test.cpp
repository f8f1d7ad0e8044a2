/*
 * Checks withPathBreaks, which puts a zero-width space after the slashes of file paths so that a
 * narrow message box can wrap a long path between folders. Slashes in text that is not a path,
 * such as "об/мин" or "1/2", are left as they are. The first test compares the marked text for
 * fixed cases. The second lays the marked text out in a box one file name wide and checks where
 * each line ends.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextLayout>

#include "maps/maps_dialogs.h"

namespace zelt::test {
namespace {

// U+200B is invisible when drawn, yet text layout may break a line at it.
constexpr QChar kZeroWidthSpace(0x200B);

TEST(PathBreaks, OnlyTheSlashesOfPathsAllowABreak) {
  struct Case {
    QString text;
    QString shown;
  };
  const QString z(kZeroWidthSpace);
  const Case cases[] = {
      {"сохранены в файле: /home/ivan/.local/share/Zelt/backup_20261213_1940.zfd",
       "сохранены в файле: /" + z + "home/" + z + "ivan/" + z + ".local/" + z + "share/" + z + "Zelt/" + z +
           "backup_20261213_1940.zfd"},
      {"/data/a.zfd\nЗаписать?", "/" + z + "data/" + z + "a.zfd\nЗаписать?"},
      {"копия (~/maps/b.zfd)", "копия (~/" + z + "maps/" + z + "b.zfd)"},
      {"6200 об/мин, 1/2 хода", "6200 об/мин, 1/2 хода"},  // not paths
      {"без пути", "без пути"},
  };
  // The source text is streamed on failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(withPathBreaks(c.text), c.shown) << c.text.toStdString();
}

TEST(PathBreaks, ANarrowBoxWrapsTheBackupPathBetweenFoldersOnly) {
  const QString path =
      QStringLiteral("/home/ivan/.local/share/Zelt Tirel/backups/curves_C0FFEE42_20261213_194055.zfd");
  const QString text = withPathBreaks(QStringLiteral("Калибровки сохранены в файле: ") + path);
  QTextLayout layout(text, QGuiApplication::font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  // The box is just as wide as the file name plus 4 pixels, so the path cannot fit on one line and
  // has to wrap.
  const int width = QFontMetrics(QGuiApplication::font())
                        .horizontalAdvance(QStringLiteral("curves_C0FFEE42_20261213_194055.zfd")) +
                    4;
  layout.beginLayout();
  QStringList lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  ASSERT_GT(lines.size(), 2);
  // Every line but the last must end either at an inserted break or at a space; a line ending
  // anywhere else would mean a folder name was cut apart.
  for (int i = 0; i + 1 < lines.size(); ++i) {
    const QString& line = lines[i];
    const bool atFolder = line.endsWith(kZeroWidthSpace);
    const bool atSpace = line.endsWith(QLatin1Char(' '));
    EXPECT_TRUE(atFolder || atSpace) << line.toStdString();
  }
  // Joining the lines and dropping the breaks must give back the unmarked text, so the marking
  // adds nothing visible.
  EXPECT_EQ(QString(lines.join(QString())).remove(kZeroWidthSpace),
            QStringLiteral("Калибровки сохранены в файле: ") + path);
}

}  // namespace
}  // namespace zelt::test
