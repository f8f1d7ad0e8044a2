#pragma once

#include <string>

namespace zelt::sim {

// One $GPRMC sentence with its checksum and line end. Speed in km/h (sent in knots).
[[nodiscard]] std::string rmcSentence(double secondsOfDay, double speedKmh, bool valid, int day = 13, int month = 12,
                                      int year = 26);

}  // namespace zelt::sim
