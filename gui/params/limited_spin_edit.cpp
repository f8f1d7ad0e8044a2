#include "limited_spin_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

// The range the widget itself accepts: wide enough for any value an image can give (a period
// code of 0 reads as 10 000 000 rpm). The field's own limits are applied on leaving.
constexpr double kWideRange = 1e9;

}  // namespace

LimitedSpinEdit::LimitedSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
  QDoubleSpinBox::setRange(-kWideRange, kWideRange);
  setAccelerated(true);
  connect(this, &QDoubleSpinBox::valueChanged, this, &LimitedSpinEdit::onValueChanged);
  connect(this, &QAbstractSpinBox::editingFinished, this, &LimitedSpinEdit::limitValue);
}

void LimitedSpinEdit::setLimits(double minimum, double maximum) {
  m_min = minimum;
  m_max = std::max(minimum, maximum);
  updateGeometry();
  update();
}

void LimitedSpinEdit::setExactValue(double value) {
  m_exact = value;
  m_userEdited = false;
  display(value);
}

void LimitedSpinEdit::setOutOfRangeMark(bool on, const QString& tip) {
  m_marked = on;
  setToolTip(tip);
  // The text field inside takes the colour, so the arrows keep the style's look.
  if (on) {
    QPalette palette = lineEdit()->palette();
    palette.setColor(QPalette::Base, QColor(255, 200, 200));
    lineEdit()->setPalette(palette);
  } else {
    lineEdit()->setPalette(QPalette());
  }
}

void LimitedSpinEdit::display(double value) {
  m_showing = true;
  setValue(value);
  m_showing = false;
}

void LimitedSpinEdit::onValueChanged(double value) {
  if (m_showing) return;
  m_exact = value;
  m_userEdited = true;
  Q_EMIT userChanged(m_exact);
}

void LimitedSpinEdit::limitValue() {
  interpretText();  // a typed text not yet taken; an invalid one leaves the value as it was
  if (!m_userEdited || !std::isfinite(m_exact)) return;
  m_userEdited = false;
  double limited = std::clamp(m_exact, m_min, m_max);
  if (m_storedForm) limited = m_storedForm(limited);
  if (limited == m_exact) return;
  const double typed = m_exact;
  setExactValue(limited);
  Q_EMIT inputLimited(typed);
  Q_EMIT userChanged(m_exact);
}

void LimitedSpinEdit::limitFocusedField(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || window == nullptr || !window->isAncestorOf(focus)) return;
  auto* field = qobject_cast<LimitedSpinEdit*>(focus);
  if (field == nullptr) field = qobject_cast<LimitedSpinEdit*>(focus->parentWidget());
  if (field != nullptr) field->limitValue();
}

void LimitedSpinEdit::stepBy(int steps) {
  const double stepped = std::clamp(m_exact + steps * singleStep(), m_min, m_max);
  if (stepped == m_exact) return;
  setExactValue(stepped);
  m_userEdited = true;  // leaving the field shows what the stepped value is stored as
  Q_EMIT userChanged(m_exact);
}

QAbstractSpinBox::StepEnabled LimitedSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  StepEnabled enabled = StepNone;
  if (m_exact < m_max) enabled |= StepUpEnabled;
  if (m_exact > m_min) enabled |= StepDownEnabled;
  return enabled;
}

// Sized for the limits rather than for the widget's wide internal range.
QSize LimitedSpinEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics fm(fontMetrics());
  const int textWidth =
      std::max({fm.horizontalAdvance(textFromValue(m_min)), fm.horizontalAdvance(textFromValue(m_max)),
                fm.horizontalAdvance(QStringLiteral("00000"))}) +
      fm.horizontalAdvance(QLatin1Char(' ')) * 2;
  const int height = lineEdit()->sizeHint().height();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(textWidth, height), this);
}

QSize LimitedSpinEdit::minimumSizeHint() const {
  return sizeHint();
}

}  // namespace zelt
