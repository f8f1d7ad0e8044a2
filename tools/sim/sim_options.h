#pragma once

#include <string>

#include "fault_line.h"
#include "sim_controller.h"

namespace zelt::sim {

struct SimOptions {
  SimConfig sim;
  FaultConfig faults;
  bool help = false;
  bool gps = true;
  bool fullSpeed = false;
  double latencyMs = 0;  // bytes leave in bursts this far apart, as from a USB serial adapter
  bool startInBootLoader = false;
  bool manualSilence = false;
  bool exitOnEof = false;
  double silenceAt = 0;
  double silenceFor = 0;
  std::string linkPath;
  std::string gpsLinkPath;
  std::string mapPath;
  std::string firmwareOut;
  std::string trueRunsPath;  // "-": standard error
};

bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
const char* simUsage();

}  // namespace zelt::sim
