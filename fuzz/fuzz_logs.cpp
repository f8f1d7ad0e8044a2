// The log and oscillogram readers and the paused rebuild, on a file made of the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "monitor/log_playback.h"
#include "monitor/oscillogram_playback.h"
#include "monitor/oscillogram_reader.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = zelt::fuzz::scratchPath("zelt-fuzz-log");
  if (!zelt::fuzz::writeScratch(path, data, size)) return 0;

  zelt::CalibrationSet calibration;
  zelt::OnlineData online;
  zelt::LogPlayback playback;
  // Only a file that start accepts is stepped. The harness plays three packets, pauses, moves the
  // slider to the middle, and then rebuilds both at count(), one past the last packet, and at 0,
  // to hit both ends.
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
    // At most 64 samples are read, whatever count the file claims.
    for (std::int64_t i = 0; i < reader.sampleCount() && i < 64; ++i) {
      (void)reader.readSample(i, sample);
    }
  }
  return 0;
}
