// Throughput of the receive path (window, frame search, dispatch) on a stream of telemetry
// frames mixed with noise, delivered in chunks of 1, 8 and 96 bytes. A 921600-baud line
// carries about 92 KB/s; the path should sustain at least a hundred times that.
#include <benchmark/benchmark.h>

#include <deque>
#include <random>

#include "link/controller_link.h"

namespace {

using namespace zelt;

// Replays the stream in a loop. Each read fills every requested byte and wraps to the start at the
// end, so the link never runs out of input. It keeps a reference, so the stream must outlive the
// port; here the stream is a static.
class StreamPort : public SerialPort {
 public:
  explicit StreamPort(const Bytes& stream) : m_stream(stream) {}
  bool open() override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
  void purgeInput() override {}
  void write(std::span<const std::uint8_t>) override {}
  std::size_t read(std::uint8_t* buffer, std::size_t max) override {
    std::size_t n = 0;
    while (n < max) {
      buffer[n++] = m_stream[m_pos];
      m_pos = (m_pos + 1) % m_stream.size();
    }
    return n;
  }
  // This reports the whole stream's length wherever the read position is, so there is always data
  // waiting.
  std::size_t bytesWaiting() const override { return m_stream.size(); }
  std::string name() const override { return "stream"; }

 private:
  const Bytes& m_stream;
  std::size_t m_pos = 0;
};

// Never starts and is never active, so no timeout fires during the run.
class NullTimer : public Timer {
 public:
  void start(int) override {}
  void stop() override {}
  bool isActive() const override { return false; }
};

// Counts the telemetry frames the link dispatches, which shows that frames are still found among
// the noise.
class Counter : public LinkObserver {
 public:
  void onTelemetry(std::span<const std::uint8_t>) override { ++frames; }
  std::size_t frames = 0;
};

// Builds 2000 frames from a fixed seed, so every run gets the same bytes. Each payload is a 1
// followed by 19 random bytes, and each frame is followed by 0 to 7 random noise bytes.
Bytes makeStream() {
  std::mt19937 rng(1234);
  Bytes stream;
  for (int i = 0; i < 2000; ++i) {
    Bytes payload = {1};
    for (int k = 0; k < 19; ++k) {
      payload.push_back(static_cast<std::uint8_t>(rng()));
    }
    const Bytes frame = buildFrame(payload);
    stream.insert(stream.end(), frame.begin(), frame.end());
    const int noise = static_cast<int>(rng() % 8);
    for (int k = 0; k < noise; ++k) {
      stream.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  return stream;
}

void BM_ReceivePath(benchmark::State& state) {
  static const Bytes stream = makeStream();
  StreamPort port(stream);
  NullTimer timer;
  NullTimer quiet;
  CalibrationSet calibration;
  ParamImage params{};
  ControllerLink link(port, timer, quiet, calibration, params);
  Counter counter;
  link.addObserver(&counter);
  const auto chunk = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    // Each call handles `chunk` bytes, so the argument sets how finely the stream is split.
    link.ComPortRxChar(chunk);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(chunk));
  state.counters["frames"] = static_cast<double>(counter.frames);
  // The bytes per second divided by 92160 (921600 baud at 10 bits a byte) gives the throughput in
  // multiples of that line; for example, 9,216,000 B/s reads as 100.
  state.counters["x921600baud"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                         static_cast<double>(chunk) / 92160.0,
                                                     benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReceivePath)->Arg(1)->Arg(8)->Arg(96);

}  // namespace
