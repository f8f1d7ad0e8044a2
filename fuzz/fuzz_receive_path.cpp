// The receive path in every link state: the first bytes pick a state and a chunk size, the rest
// arrives as received chunks, framed, raw, or as boot-loader requests.
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/controller_link.h"

namespace {

class Port : public zelt::SerialPort {
 public:
  bool open() override { return m_open = true; }
  void close() override { m_open = false; }
  bool isOpen() const override { return m_open; }
  void purgeInput() override {}
  void write(std::span<const std::uint8_t>) override {}
  std::size_t read(std::uint8_t*, std::size_t) override { return 0; }
  std::size_t bytesWaiting() const override { return 0; }
  std::string name() const override { return "fuzz"; }

 private:
  bool m_open = false;
};

class Timer : public zelt::Timer {
 public:
  void start(int) override {}
  void stop() override {}
  bool isActive() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  Port port;
  Timer timer;
  Timer quiet;
  zelt::CalibrationSet calibration;
  zelt::ParamImage params{};
  zelt::ControllerLink link(port, timer, quiet, calibration, params);
  link.setManagerVersion("1.7.1.1314");
  link.setReadDataAfterConnect((data[0] & 0x80) != 0);
  link.PortONClick();
  switch (data[0] & 7) {
    case 1: link.ReadTable(); break;
    case 2: link.WriteTable(); break;
    case 3: link.ReadParams(); break;
    case 4: link.setOscill(true); break;
    case 5: {
      const std::uint8_t firmware[150] = {1, 2, 3};  // a short final part, too
      link.startFirmwareUpdate(firmware);
      break;
    }
    case 6: link.sendHexText("FF"); break;
    default: break;
  }
  const std::size_t chunk = 1 + data[1] % 96;
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  for (std::size_t i = 0; i < rest.size(); i += chunk) {
    link.DataRecived(rest.subspan(i, std::min(chunk, rest.size() - i)));
    if ((rest[i] & 0x3F) == 0x3F) {
      link.TimerConnectTimer();
    }
    // The line falls quiet now and then: a boot-loader byte held back counts.
    if ((rest[i] & 0x0F) == 0x05) {
      link.bootQuietElapsed();
    }
  }
  return 0;
}
