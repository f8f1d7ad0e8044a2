/*
 * Builds the real MapsDialogs: each std::function member gets a lambda that opens a modal
 * QMessageBox, QFileDialog or QInputDialog and turns its outcome into a plain value (a bool, a
 * path, an index or nothing). The helpers turn a '|'-separated filter list into Qt name filters,
 * put zero-width spaces after the slashes of paths so message boxes can wrap them, and read the
 * locale's decimal separator. The ask lambda holds a copy of the details pointer and reads the
 * string only when it runs, so whatever the window writes there before calling ask appears behind
 * the details button.
 */
#include "maps_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>

#include "text/maps_texts.h"
#include "widgets/file_dialogs.h"

namespace zelt {

// Keeps the even-indexed parts (the descriptions) and drops the pattern after each; a trailing
// description with no pattern after it is dropped too, e.g. "A (*.a)|*.a|B" gives just "A (*.a)".
QStringList qtNameFilters(std::string_view vclFilter) {
  // The descriptions already name their patterns, which is all Qt needs.
  const QStringList parts = mapsText(vclFilter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    filters << parts[i];
  }
  return filters;
}

QString withPathBreaks(const QString& text) {
  // Group 1 is what must come before a path (line start, whitespace or an opening parenthesis) and
  // is copied unchanged; group 2 is the path itself, from "/" or "~/" to the end of its line.
  static const QRegularExpression path(QStringLiteral("(^|\\s|\\()(~?/[^\\n]*)"));
  QString out;
  qsizetype done = 0;
  auto match = path.globalMatch(text);
  while (match.hasNext()) {
    const QRegularExpressionMatch m = match.next();
    const qsizetype start = m.capturedStart(2);
    // Copies the text between the previous path and this one, group 1 included.
    out += text.mid(done, start - done);
    QString word = m.captured(2);
    // E.g. "~/maps/a" gets a zero-width space after each of its two slashes.
    word.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    out += word;
    done = m.capturedEnd(2);
  }
  out += text.mid(done);
  return out;
}

char systemDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // Only the first character of the locale's decimal point is used; an empty one, or one with no
  // Latin-1 form (toLatin1 gives 0), falls back to '.'.
  const char c = point.isEmpty() ? '.' : point.at(0).toLatin1();
  return c != 0 ? c : '.';
}

MapsDialogs standardMapsDialogs() {
  MapsDialogs d;
  d.ask = [details = d.details](QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, mapsText(kMapsQuestionTitle), withPathBreaks(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Cancel is the default, so pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::Cancel);
    // An empty details string leaves the box without a details button.
    if (!details->isEmpty()) box.setDetailedText(*details);
    return box.exec() == QMessageBox::Ok;
  };
  d.message = [](QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), withPathBreaks(text), QMessageBox::Ok);
  };
  d.openFileName = [](QWidget* parent, OpenFileRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // filterIndex is 1-based; an index out of range leaves the dialog's own default filter chosen.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size()) {
      dialog.selectNameFilter(request.filters[request.filterIndex - 1]);
    }
    // Cancel, or acceptance without a file, gives an empty string and leaves filterIndex
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return QString();
    }
    // The filter the person ended on is written back 1-based, e.g. the second filter gives 2; a
    // selected filter not found in the list keeps the old index.
    const int chosen = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0) {
      request.filterIndex = chosen + 1;
    }
    return dialog.selectedFiles().constFirst();
  };
  d.saveFileName = [](QWidget* parent, const SaveFileRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    prepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return QString();
    }
    return dialog.selectedFiles().constFirst();
  };
  d.chooseItem = [](QWidget* parent, const QString& title, const QString& prompt, const QStringList& items) {
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, prompt, items, 0, false, &ok);
    // The list is not editable, so the chosen text is one of the items; indexOf gives its first
    // occurrence, so duplicate lines map to the first one. Cancel gives -1.
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
  };
  return d;
}

}  // namespace zelt
