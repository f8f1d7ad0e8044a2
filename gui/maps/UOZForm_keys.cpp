// The keys of the calibration map window's input fields, and its file shortcuts.
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "UOZForm_f.h"

namespace zelt {
namespace {

// The window's point actions answer the arrow keys wherever the focus is, and a spin box
// claims Ctrl+Z for its text even when it has nothing to undo. In an input field the arrow keys
// change the field's own value (the load curve number, the characteristic), and the history's
// undo and redo go to the window unless the field has typing of its own to take back.
class FieldKeys : public QObject {
 public:
  FieldKeys(QAction* undo, QAction* redo, QObject* parent) : QObject(parent), m_undo(undo), m_redo(redo) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
          event->accept();  // delivered to the field as a key press
          return true;
        }
        return false;
      default: break;
    }
    const QKeySequence pressed(key->keyCombination());
    const bool undo = m_undo->shortcuts().contains(pressed);
    const bool redo = m_redo->shortcuts().contains(pressed);
    if (!undo && !redo) return false;
    const auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr) edit = watched->findChild<QLineEdit*>();
    const bool ownTyping =
        edit != nullptr && !edit->isReadOnly() && (undo ? edit->isUndoAvailable() : edit->isRedoAvailable());
    if (ownTyping) return false;
    event->ignore();  // the window's shortcut takes it
    return true;
  }

 private:
  QAction* m_undo;
  QAction* m_redo;
};

}  // namespace

void TUOZForm::buildFieldKeys() {
  auto* keys = new FieldKeys(UndoA, RedoA, this);
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->window() != this) continue;  // the window's own fields, not those of its tool windows
    if (qobject_cast<QAbstractSpinBox*>(child) != nullptr || qobject_cast<QComboBox*>(child) != nullptr ||
        qobject_cast<QAbstractSlider*>(child) != nullptr || qobject_cast<QLineEdit*>(child) != nullptr) {
      child->installEventFilter(keys);
    }
  }
  // The usual file keys, beside the window's own.
  LoadDataFromFileA->setShortcuts({LoadDataFromFileA->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O)});
  SaveDataToFileA->setShortcuts({SaveDataToFileA->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S)});
}

}  // namespace zelt
