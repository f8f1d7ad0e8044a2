/*
 * Builds an NMEA $GPRMC line with a fixed latitude, a longitude that drifts with speed, and the
 * given validity flag and date.
 */
#include "gps_sim.h"

#include <cmath>
#include <cstdio>

namespace zelt::sim {

std::string rmcSentence(double secondsOfDay, double speedKmh, bool valid, int day, int month, int year) {
  const int total = static_cast<int>(secondsOfDay) % 86400;
  char body[160];
  const double knots = speedKmh / 1.852;
  // A slow drift east of Moscow so the position moves with the speed.
  const double east = 3737.456 + std::fmod(secondsOfDay * speedKmh / 3600.0, 10.0);
  std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,%c,5545.123,N,%08.3f,E,%05.1f,084.4,%02d%02d%02d,,,A",
                total / 3600, total / 60 % 60, total % 60, valid ? 'A' : 'V', east, knots, day, month, year);
  // The checksum is the XOR of every character between '$' and '*', written as two hex digits.
  unsigned checksum = 0;
  for (const char* c = body; *c != '\0'; ++c) {
    checksum ^= static_cast<unsigned char>(*c);
  }
  char line[200];
  std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, checksum);
  return line;
}

}  // namespace zelt::sim
