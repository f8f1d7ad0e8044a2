// A stand-in for the manager at the two moments when being killed could hurt: recording a log
// and saving a map. It runs the same writers the windows use, in a loop, and says on standard
// output what has been completed, so that a test can kill it at any moment and check the files.
//
//   zelt-kill-target log PATH   records 1, 2, 3, ... ; prints each count once it is on disk
//   zelt-kill-target map PATH   saves map A and map B in turn over PATH; prints "A" or "B" after
//                               each save. PATH.a and PATH.b receive the two maps first.
//   zelt-kill-target recovery PATH   writes the recovery file of a map whose parameter image
//                               counts 1, 2, 3, ... (its first four bytes, little-endian);
//                               prints each count once its file is in place
#include <cstdio>
#include <cstring>
#include <string>

#include "maps/map_image.h"
#include "maps/recovery_file.h"
#include "maps/zfd_writer.h"
#include "monitor/log_writer.h"

namespace {

int recordLog(const std::string& path) {
  zelt::CalibrationSet calibration;
  calibration.setValue(0, 0, 12.5);
  zelt::LogWriter writer;
  if (!writer.create(path, &calibration).ok) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return 1;
  }
  for (std::int32_t i = 1;; ++i) {
    zelt::TelemetryRecord record;
    record.engineSpeed = static_cast<float>(i);
    record.labelCount = i;
    record.timestamp = 46000.0 + i;
    if (!writer.append(record).ok) {
      std::fprintf(stderr, "cannot append to %s\n", path.c_str());
      return 1;
    }
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
}

int saveMaps(const std::string& path) {
  zelt::MapImage a;
  zelt::MapImage b;
  for (int slot = 0; slot < 64; ++slot) {
    for (int k = 0; k < 27; ++k) {
      b.calibration().setValue(slot, k, ((slot + k) % 80) * 0.5);
    }
  }
  b.params().fill(0x5A);
  if (!zelt::SaveDataToFile(a, path + ".a").ok || !zelt::SaveDataToFile(b, path + ".b").ok) {
    std::fprintf(stderr, "cannot save the reference maps\n");
    return 1;
  }
  for (bool first = true;; first = !first) {
    if (!zelt::SaveDataToFile(first ? a : b, path).ok) {
      std::fprintf(stderr, "cannot save %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", first ? "A" : "B");
    std::fflush(stdout);
  }
}

int keepRecovery(const std::string& path) {
  zelt::RecoveryState state;
  state.origin.edited();
  state.curvesUnkept = true;
  state.controllerCurves = zelt::CalibrationSet{};
  for (std::uint32_t i = 1;; ++i) {
    for (int k = 0; k < 4; ++k) state.map.params()[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(i >> (8 * k));
    state.map.calibration().setValue(1, 1, (i % 100) * 0.5);
    if (!zelt::writeRecoveryFile(path, state).ok) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%u\n", i);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "log") == 0) {
    return recordLog(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "map") == 0) {
    return saveMaps(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "recovery") == 0) {
    return keepRecovery(argv[2]);
  }
  std::fprintf(stderr, "usage: zelt-kill-target log|map|recovery PATH\n");
  return 2;
}
