// The NMEA splitter and the sentence fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link/gps_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zelt::GpsInput gps;
  gps.setEnabled(true);
  gps.feed(text);
  // The same input goes through both the streaming feed and the direct sentence parser, with the
  // input enabled first.
  gps.GPSData(text);
  (void)gps.speedKmh();
  return 0;
}
