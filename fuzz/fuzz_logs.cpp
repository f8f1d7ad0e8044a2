// The log and oscillogram readers and the paused rebuild, on a file made of the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/log_playback.h"
#include "monitor/oscillogram_playback.h"
#include "monitor/oscillogram_reader.h"

namespace {

// Never destroyed, so the clean-up at exit can still read it.
const std::string& scratchPath() {
  static const std::string* const path = [] {
    auto* p = new std::string("/tmp/zelt-fuzz-log-" + std::to_string(::getpid()));
    std::atexit([] { (void)std::remove(scratchPath().c_str()); });
    return p;
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratchPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return 0;
  }
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  zelt::CalibrationSet calibration;
  zelt::OnlineData online;
  zelt::LogPlayback playback;
  if (playback.start(path, calibration).ok) {
    for (int i = 0; i < 3; ++i) {
      (void)playback.playStep(online);
    }
    (void)playback.PauseAExecute();
    (void)playback.PacketSliderChangedValue(playback.count() / 2, online);
    (void)playback.rebuildAt(playback.count(), online);
    (void)playback.rebuildAt(0, online);
    playback.stop(calibration);
  }
  zelt::OscillogramReader reader;
  if (reader.open(path).ok) {
    std::uint8_t sample = 0;
    for (std::int64_t i = 0; i < reader.sampleCount() && i < 64; ++i) {
      (void)reader.readSample(i, sample);
    }
  }
  return 0;
}
