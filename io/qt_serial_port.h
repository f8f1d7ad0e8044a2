#pragma once

#include <QObject>
#include <QSerialPort>
#include <functional>

#include "io/serial_settings.h"
#include "link/ports.h"

namespace zelt {

// The link's serial port on Qt SerialPort. Received bytes are announced through `onReceived`
// on the UI thread; the owner passes them to the link. A read or resource error (a pulled
// USB adapter, the far end of a pseudo-terminal gone) closes the port once and is announced
// through `onClosedUnderneath` from the event loop (never from inside a read or write the
// link is making); the error never repeats at full speed.
class QtSerialPort : public QObject, public SerialPort {
  Q_OBJECT
 public:
  explicit QtSerialPort(QObject* parent = nullptr);
  ~QtSerialPort() override;

  void setSettings(const SerialSettings& settings) { m_settings = settings; }
  [[nodiscard]] const SerialSettings& settings() const { return m_settings; }

  bool open() override;
  void close() override;
  [[nodiscard]] bool isOpen() const override;
  void purgeInput() override;
  void write(std::span<const std::uint8_t> bytes) override;
  std::size_t read(std::uint8_t* buffer, std::size_t max) override;
  [[nodiscard]] std::size_t bytesWaiting() const override;
  [[nodiscard]] std::string name() const override;

  [[nodiscard]] QString lastError() const { return m_lastError; }

  // Called on the UI thread while bytes wait to be read.
  std::function<void()> onReceived;
  // Called on the UI thread after the port closed by itself on an error.
  std::function<void()> onClosedUnderneath;

 private:
  // Whether the line hung up underneath (adapter gone, other end closed).
  [[nodiscard]] bool hungUp() const;
  void announce();

  QSerialPort m_port;
  SerialSettings m_settings;
  QString m_lastError;
  bool m_announcePending = false;
};

}  // namespace zelt
