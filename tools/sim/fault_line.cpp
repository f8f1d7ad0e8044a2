/*
 * Passes the simulated controller's output to the writer with the faults of FaultConfig drawn from
 * a seeded Mersenne Twister. Raw bytes pass untouched. Telemetry can get noise, corruption and
 * drops. Replies can also be duplicated or held back until commandReceived.
 */
#include "fault_line.h"

namespace zelt::sim {

FaultLine::FaultLine(FaultConfig config, Writer writer)
    : m_config(config), m_writer(std::move(writer)), m_rng(config.seed) {}

// A zero rate returns before drawing, so a fault that is switched off does not shift the random
// sequence the other faults see.
bool FaultLine::roll(double rate) {
  if (rate <= 0) {
    return false;
  }
  return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < rate;
}

void FaultLine::sendFrame(const Bytes& frame) {
  Bytes out;
  if (roll(m_config.noise)) {
    const int n = std::uniform_int_distribution<int>(1, 8)(m_rng);
    for (int i = 0; i < n; ++i) {
      out.push_back(static_cast<std::uint8_t>(m_rng()));
    }
  }
  Bytes body = frame;
  if (body.size() >= 2 && roll(m_config.corrupt)) {
    body[body.size() - 2] ^= 0x01;
  }
  for (std::uint8_t b : body) {
    if (!roll(m_config.drop)) {
      out.push_back(b);
    }
  }
  m_writer(out);
}

void FaultLine::send(OutKind kind, const Bytes& bytes) {
  if (kind == OutKind::Raw) {
    m_writer(bytes);
    return;
  }
  if (kind == OutKind::Reply && roll(m_config.delay)) {
    m_delayed.push_back(bytes);
    return;
  }
  sendFrame(bytes);
  if (kind == OutKind::Reply && roll(m_config.duplicate)) {
    sendFrame(bytes);
  }
}

void FaultLine::commandReceived() {
  // Held frames go out through sendFrame, so they can still get noise, corruption or drops, but
  // they are never held again or duplicated.
  auto held = std::move(m_delayed);
  m_delayed.clear();
  for (const auto& frame : held) {
    sendFrame(frame);
  }
}

}  // namespace zelt::sim
