#include "history_view_delegate.h"

#include <QPalette>
#include <QUndoStack>

namespace zelt {

UndoneStepsDelegate::UndoneStepsDelegate(const QUndoStack& stack, QObject* parent)
    : QStyledItemDelegate(parent), m_stack(stack) {}

bool UndoneStepsDelegate::undone(int row) const {
  // The list's row n is the state after n steps; the stack's index is the number of steps done.
  return row > m_stack.index();
}

void UndoneStepsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!undone(index.row())) return;
  option->font.setItalic(true);
  const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
  option->palette.setColor(QPalette::Text, grey);
  option->palette.setColor(QPalette::HighlightedText, grey);
}

}  // namespace zelt
