#include "link/gps_input.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace zelt {
namespace {

constexpr std::string_view kStart = "$GPRMC";
constexpr std::string_view kStop = "*";

std::optional<double> parseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

void GpsInput::feed(std::string_view text) {
  m_buffer.append(text);
  for (;;) {
    const auto start = m_buffer.find(kStart);
    if (start == std::string::npos) {
      // Keep a tail that may be the beginning of the start string.
      if (m_buffer.size() > kStart.size()) {
        m_buffer.erase(0, m_buffer.size() - kStart.size());
      }
      return;
    }
    m_buffer.erase(0, start);
    const auto stop = m_buffer.find(kStop, kStart.size());
    if (stop == std::string::npos) {
      // A sentence that grows past the buffer limit is dropped, not delivered in pieces.
      if (m_buffer.size() > kGpsBufferLimit) {
        m_buffer.erase(0, kStart.size());
        continue;
      }
      return;
    }
    const std::string packet = m_buffer.substr(kStart.size(), stop - kStart.size());
    m_buffer.erase(0, stop + kStop.size());
    if (m_enabled) {
      GPSData(packet);
    }
  }
}

void GpsInput::GPSData(std::string_view packet) {
  // Empty fields are skipped: the n-th stored field is the n-th non-empty one.
  std::size_t index = 0;
  std::size_t pos = 0;
  while (pos <= packet.size() && index < m_fields.size()) {
    const auto comma = packet.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? packet.size() : comma;
    if (end > pos) {
      m_fields[index++] = std::string(packet.substr(pos, end - pos));
    }
    if (comma == std::string_view::npos) {
      break;
    }
    pos = comma + 1;
  }

  const auto knots = parseDecimal(m_fields[6]);
  if (!knots) {
    return;  // the fields keep what was stored above
  }
  // Written and read back with "." whatever the process locale is.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, *knots * 1.852, std::chars_format::fixed, 1);
  m_fields[6] = written.ec == std::errc{} ? std::string(text, written.ptr) : std::string("0");

  if (m_fields[1] != "A") {
    for (auto& f : m_fields) {
      f.clear();
    }
  }
}

std::string GpsInput::speedText() const { return m_fields[6].empty() ? std::string("0") : m_fields[6]; }

double GpsInput::speedKmh() const { return parseDecimal(speedText()).value_or(0.0); }

}  // namespace zelt
