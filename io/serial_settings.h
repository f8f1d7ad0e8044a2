#pragma once

#include <QString>
#include <QSerialPort>

namespace zelt {

// The line settings of a serial port as the settings window stores them.
struct SerialSettings {
  QString portName = QStringLiteral("COM3");
  qint32 baudRate = 9600;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
  bool discardNull = false;
};

}  // namespace zelt
