#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "params/limited_spin_edit.h"
#include "params/param_image.h"

namespace zelt::test {

// Shows a window and makes it the active one, so that its fields take the keyboard focus.
inline bool showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowExposed(&window);
}

// Types a text into a field as the user does: focus, select what is there, type, then press Enter.
// A decimal point in `text` is typed as the field's own decimal separator.
inline void typeInto(LimitedSpinEdit* field, QString text, bool pressEnter = true) {
  field->setFocus(Qt::TabFocusReason);
  field->selectAll();
  text.replace(QLatin1Char('.'), field->locale().decimalPoint());
  QTest::keyClicks(field, text);
  if (pressEnter) QTest::keyClick(field, Qt::Key_Return);
}

inline int word(const ParamImage& image, std::size_t offset) {
  return image[offset] | (image[offset + 1] << 8);
}

inline void setWord(ParamImage& image, std::size_t offset, int value) {
  image[offset] = static_cast<std::uint8_t>(value & 0xFF);
  image[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The payload of a parameter write: command 32 and the 64 image bytes.
inline std::vector<std::uint8_t> paramsWritePayload(const ParamImage& image) {
  std::vector<std::uint8_t> payload = {32};
  payload.insert(payload.end(), image.begin(), image.end());
  return payload;
}

// The payload of the controller's parameter reply: code 17 and the 64 bytes.
inline std::vector<std::uint8_t> paramsReplyPayload(const ParamImage& image) {
  std::vector<std::uint8_t> payload = {17};
  payload.insert(payload.end(), image.begin(), image.end());
  return payload;
}

}  // namespace zelt::test
