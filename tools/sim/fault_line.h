#pragma once

#include <functional>
#include <random>
#include <vector>

#include "util/bytes.h"

namespace zelt::sim {

// Rates are probabilities: per frame for noise, corruption, duplication and delay; per byte
// for drops. The seed makes a failing run repeatable.
struct FaultConfig {
  double noise = 0;      // 1..8 random bytes before a frame
  double corrupt = 0;    // one checksum bit flipped
  double drop = 0;       // a byte of a frame lost
  double duplicate = 0;  // a reply sent twice
  double delay = 0;      // a reply held back until after the next command
  unsigned seed = 1;
};

enum class OutKind { Reply, Telemetry, Raw };

// The line from the simulated controller to the manager, with the faults a noisy car gives.
class FaultLine {
 public:
  using Writer = std::function<void(const Bytes&)>;
  FaultLine(FaultConfig config, Writer writer);

  void send(OutKind kind, const Bytes& bytes);
  // A command arrived from the manager: replies held back go out now.
  void commandReceived();

  [[nodiscard]] const FaultConfig& config() const { return m_config; }

 private:
  bool roll(double rate);
  void sendFrame(const Bytes& frame);

  FaultConfig m_config;
  Writer m_writer;
  std::mt19937 m_rng;
  std::vector<Bytes> m_delayed;
};

}  // namespace zelt::sim
