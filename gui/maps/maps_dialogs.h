#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string_view>

class QWidget;

namespace zelt {

// What the open dialog of map files starts with and what it gives back.
struct OpenFileRequest {
  QString title;
  QString folder;
  QStringList filters;  // Qt name filters, in the order of the original filter list
  int filterIndex = 1;  // 1-based, the chosen filter afterwards
  QString defaultSuffix;
};

struct SaveFileRequest {
  QString title;
  QString folder;
  QStringList filters;
  QString defaultSuffix;
};

// The modal questions, messages and file dialogs of the maps windows. The windows call only
// these, so a test replaces them and runs without a person at the screen.
struct MapsDialogs {
  // A question with OK and Cancel and the caption "Внимание."; true for OK.
  std::function<bool(QWidget* parent, const QString& text)> ask;
  // A list the next `ask` shows behind its details button ("Подробнее": what a write will
  // change), set by the window just before it asks; an `ask` of a test may ignore it.
  std::shared_ptr<QString> details = std::make_shared<QString>();
  // A message with one OK button.
  std::function<void(QWidget* parent, const QString& text)> message;
  // The chosen existing file, or empty when cancelled; may change the request's filter index.
  std::function<QString(QWidget* parent, OpenFileRequest& request)> openFileName;
  // The chosen file to write, or empty when cancelled.
  std::function<QString(QWidget* parent, const SaveFileRequest& request)> saveFileName;
  // One line of a list chosen (its index), or -1 when cancelled.
  std::function<int(QWidget* parent, const QString& title, const QString& prompt, const QStringList& items)>
      chooseItem;
};

// The real dialogs: QMessageBox and QFileDialog.
[[nodiscard]] MapsDialogs standardMapsDialogs();

// "Описание (*.x)|*.x|..." into Qt's name filters ("Описание (*.x)", ...).
[[nodiscard]] QStringList qtNameFilters(std::string_view vclFilter);

// `text` with a line break allowed after each "/" of the file paths in it (a zero-width space),
// so that a box wraps a long path between folders and never inside a name. Other slashes
// ("об/мин") are left alone: a path starts with "/" or "~/" after a space and runs to the end
// of its line (folder names may hold spaces).
[[nodiscard]] QString withPathBreaks(const QString& text);

// The program's decimal separator (its default locale is Russian whatever the environment),
// for numbers the core formats.
[[nodiscard]] char systemDecimalSeparator();

inline QString mapsText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace zelt
