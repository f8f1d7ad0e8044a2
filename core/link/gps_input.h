#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zelt {

inline constexpr int kGpsFieldCount = 14;
inline constexpr std::size_t kGpsBufferLimit = 256;

// Recommended-minimum sentences ($GPRMC) from a GPS receiver: the sentence splitter and the
// fields of the last sentence, with the speed converted from knots to km/h.
class GpsInput {
 public:
  // Sentences are processed only while enabled (the "Сигнал GPS" box).
  void setEnabled(bool enabled) { m_enabled = enabled; }
  [[nodiscard]] bool enabled() const { return m_enabled; }

  // Collects received text; every piece between "$GPRMC" and "*" is one packet.
  void feed(std::string_view text);

  // Processes one packet (the text between "$GPRMC" and "*").
  void GPSData(std::string_view packet);

  [[nodiscard]] const std::array<std::string, kGpsFieldCount>& fields() const { return m_fields; }
  // Field 6, the speed in km/h as text with one decimal; empty reads as "0".
  [[nodiscard]] std::string speedText() const;
  [[nodiscard]] double speedKmh() const;

 private:
  bool m_enabled = false;
  std::string m_buffer;
  std::array<std::string, kGpsFieldCount> m_fields{};
};

}  // namespace zelt
