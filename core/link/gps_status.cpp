#include "link/gps_status.h"

#include "text/gps_texts.h"

namespace zelt {

GpsState gpsState(bool gpsOn, bool portOpen, const GpsInput& gps) {
  if (!gpsOn) return GpsState::Off;
  if (!portOpen) return GpsState::PortClosed;
  // A sentence without a fix clears every field, so status "A" stands only after a fix.
  return gps.fields()[1] == "A" ? GpsState::Fix : GpsState::NoFix;
}

std::string gpsStateText(GpsState state, const GpsInput& gps) {
  switch (state) {
    case GpsState::Off: return texts::kGpsStateOff;
    case GpsState::PortClosed: return texts::kGpsStatePortClosed;
    case GpsState::NoFix: return texts::kGpsStateNoFix;
    case GpsState::Fix: return std::string(texts::kGpsStateFix) + gps.speedText() + texts::kKmh;
  }
  return {};
}

}  // namespace zelt
