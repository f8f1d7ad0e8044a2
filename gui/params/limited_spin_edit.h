#pragma once

#include <QDoubleSpinBox>
#include <functional>

namespace zelt {

// A value field that crops the user's input to its limits when the user leaves it, and only
// then. A value set by the program is kept exactly as given, even outside the limits or finer
// than the shown decimals: an image read from the controller may hold 10 000 000 rpm or
// 4.4970703125 V, and showing such a value must not change what the next pack writes. Only the
// user's own edits and arrow steps replace the value.
class LimitedSpinEdit : public QDoubleSpinBox {
  Q_OBJECT
 public:
  explicit LimitedSpinEdit(QWidget* parent = nullptr);

  void setLimits(double minimum, double maximum);
  [[nodiscard]] double minimumLimit() const { return m_min; }
  [[nodiscard]] double maximumLimit() const { return m_max; }

  // The value as set or edited, not rounded to the shown decimals.
  [[nodiscard]] double exactValue() const { return m_exact; }
  // Shows a value set by the program; `userChanged` is not emitted.
  void setExactValue(double value);

  // What leaving the field does: takes the typed text and, when the user changed the value,
  // crops it to the limits and shows what it will be stored as. A value the program set and
  // the user did not touch stays as it is, however far outside the limits.
  void limitValue();
  // What a value comes back as from the stored form (a speed through its period code); none:
  // the value itself.
  void setStoredForm(std::function<double(double)> storedForm) { m_storedForm = std::move(storedForm); }
  // Marks a value outside the field's range: a colour and the range as the tip; off: neither.
  void setOutOfRangeMark(bool on, const QString& tip);
  [[nodiscard]] bool outOfRangeMarked() const { return m_marked; }
  // Runs `limitValue` on the field of `window` that has the focus, if any: an action that reads
  // the values while the user is still typing takes them as if the user had left the field.
  static void limitFocusedField(QWidget* window);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // The user changed the value: typing, an arrow step, or the crop on leaving.
  void userChanged(double value);
  // Leaving the field replaced the user's `typed` value by what will be stored (cropped to the
  // limits, or a speed through its period code); `userChanged` follows with the new value.
  void inputLimited(double typed);

 protected:
  void stepBy(int steps) override;
  [[nodiscard]] StepEnabled stepEnabled() const override;

 private:
  void onValueChanged(double value);
  void display(double value);

  double m_min = 0;
  double m_max = 0;
  double m_exact = 0;
  bool m_showing = false;
  bool m_userEdited = false;  // the user changed the value since the program last set it
  bool m_marked = false;
  std::function<double(double)> m_storedForm;
};

}  // namespace zelt
