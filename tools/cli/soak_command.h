#pragma once

#include "link_session.h"

namespace zelt::cli {

struct SoakOptions {
  double seconds = 60;
  unsigned seed = 1;
};

// Writes and reads the curves and parameters again and again for the given time, each write
// verified by reading it back, with pauses in which the telemetry must keep flowing. Prints a
// line per round and a summary; returns the exit code (0 when every round verified).
int runSoak(LinkSession& session, const SoakOptions& options);

}  // namespace zelt::cli
