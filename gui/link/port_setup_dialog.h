#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QList>

#include "io/serial_settings.h"

namespace zelt {

// A serial port as the dialog offers it: the name to open and what the system says it is.
struct PortChoice {
  QString name;
  QString description;
  bool operator==(const PortChoice&) const = default;
};

// The ports to offer: each of `systemPorts` (location, description) under its name in
// `byIdFolder` where that folder has a link to it (such a name survives a replug of a USB
// adapter), those first, then the rest in the system's order.
[[nodiscard]] QList<PortChoice> portChoices(const QList<PortChoice>& systemPorts, const QString& byIdFolder);
// False for a bare port name with no device of that name on this system, such as the first
// start's "COM3" outside Windows; a path counts as present (an adapter may be unplugged now).
[[nodiscard]] bool portExists(const QString& name);

// The serial ports this system has (pseudo-terminals are never among them).
[[nodiscard]] QList<PortChoice> systemPortChoices();

// The line settings of a serial port: the port picked from those present or typed by hand
// (pseudo-terminals are never listed), baud rate, data bits, parity, stop bits.
class PortSetupDialog : public QDialog {
  Q_OBJECT
 public:
  // `ports`: the ports to offer, the system's when null. The stored port is selected when it
  // is offered; a stored path stays as typed (an adapter may be unplugged just now); any other
  // name (the first start's "COM3" outside Windows) gives way to the first port offered.
  explicit PortSetupDialog(const SerialSettings& settings, QWidget* parent = nullptr,
                           const QList<PortChoice>* ports = nullptr);

  // The settings as edited; fields the dialog does not show keep their value.
  [[nodiscard]] SerialSettings settings() const;

  QComboBox* PortName = nullptr;
  QComboBox* BaudRate = nullptr;
  QComboBox* DataBits = nullptr;
  QComboBox* Parity = nullptr;
  QComboBox* StopBits = nullptr;
  QDialogButtonBox* Buttons = nullptr;
  // Why the dialog came up by itself (the port would not open), above the fields; hidden
  // when the user opened the dialog.
  QLabel* Reason = nullptr;
  void setReason(const QString& text);

 private:
  void updateAcceptable();
  [[nodiscard]] qint32 baudRate() const;

  SerialSettings m_settings;
};

}  // namespace zelt
