#pragma once

#include <QStyledItemDelegate>

class QUndoStack;

namespace zelt {

// Draws the history list's undone steps (those after the current one) grey and in italics, so
// that what the map holds now stands apart from what a redo would bring back.
class UndoneStepsDelegate : public QStyledItemDelegate {
 public:
  UndoneStepsDelegate(const QUndoStack& stack, QObject* parent);

  // Public so that a test can read the style a row gets.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  // Whether a row of the list (row 0 is the start) is a step that was undone.
  [[nodiscard]] bool undone(int row) const;

 private:
  const QUndoStack& m_stack;
};

}  // namespace zelt
