#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>

#include "io/serial_settings.h"

namespace zelt {

// The line settings of a serial port: the port picked from those present or typed by hand
// (pseudo-terminals are never listed), baud rate, data bits, parity, stop bits.
class PortSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PortSetupDialog(const SerialSettings& settings, QWidget* parent = nullptr);

  // The settings as edited; fields the dialog does not show keep their value.
  [[nodiscard]] SerialSettings settings() const;

  QComboBox* PortName = nullptr;
  QComboBox* BaudRate = nullptr;
  QComboBox* DataBits = nullptr;
  QComboBox* Parity = nullptr;
  QComboBox* StopBits = nullptr;
  QDialogButtonBox* Buttons = nullptr;

 private:
  void updateAcceptable();
  [[nodiscard]] qint32 baudRate() const;

  SerialSettings m_settings;
};

}  // namespace zelt
