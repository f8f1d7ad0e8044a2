#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zelt {

// The serial port as the link sees it. The owner calls the link's received-bytes handler
// when bytes arrive.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the configured port; false when the system refuses.
  virtual bool open() = 0;
  // Closes the port after the bytes already written have left: a command written just
  // before a close must still reach the controller.
  virtual void close() = 0;
  [[nodiscard]] virtual bool isOpen() const = 0;
  // Drops received bytes that were not read yet. The output side is never purged, so a
  // command written a moment earlier is not thrown away.
  virtual void purgeInput() = 0;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // Reads at most `max` bytes; returns the count read.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t max) = 0;
  [[nodiscard]] virtual std::size_t bytesWaiting() const = 0;
  [[nodiscard]] virtual std::string name() const = 0;
};

// A repeating timer; the owner calls the link's timer handler each time it fires.
class Timer {
 public:
  virtual ~Timer() = default;
  // (Re)starts the interval from now.
  virtual void start(int milliseconds) = 0;
  virtual void stop() = 0;
  [[nodiscard]] virtual bool isActive() const = 0;
};

}  // namespace zelt
