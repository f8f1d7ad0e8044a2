/*
 * Simulates the controller end of the link. receive either feeds bytes to the boot-loader state
 * machine or collects them for parseFrames, which cuts checksummed frames and hands them to
 * handleCommand. tick advances the engine model. It then runs one of three things: boot-loader
 * timeouts, the analyzer stream in service mode 6, or paced telemetry frames. Replies and raw
 * bytes leave through the FaultLine. Parameters and tables start at factory values, and each write
 * command fires onDataWritten.
 */
#include "sim_controller.h"

#include <algorithm>
#include <cmath>

#include "factory_map.h"
#include "link/frame.h"

namespace zelt::sim {
namespace {

constexpr std::uint8_t kIdentBytes[4] = {0x1E, 0x95, 0x0F, 0x01};
// Past this size only the last 16 input bytes are kept.
constexpr std::size_t kInputLimit = 1024;

}  // namespace

SimController::SimController(SimConfig config, FaultConfig faults, FaultLine::Writer writer)
    : m_config(std::move(config)), m_line(faults, std::move(writer)), m_engine(m_config.seed) {
  // A believable engine before anything was written (a map file given to the program replaces it).
  m_params = factoryParams();
  m_calibration = factoryCalibration();
}

// At 9600 baud a frame takes 260/9600 ≈ 0.027 s, so three frame times are 0.081 s, or about 12
// frames a second. At 38400 baud three frame times are 0.020 s, which is raised to the 0.05 s
// floor. Rates under 300 baud count as 300.
double SimController::telemetryPeriod() const {
  if (m_config.telemetryHz > 0) {
    return 1.0 / m_config.telemetryHz;
  }
  // A 26-byte frame every three frame times, but no faster than 20 a second.
  const double frameTime = 26.0 * 10.0 / std::max(300, m_config.baud);
  return std::max(0.05, 3.0 * frameTime);
}

// This is 0.3 s plus twice the time 65 bytes take at 10 bits each. At 9600 baud that is 0.3 +
// 1300/9600 ≈ 0.435 s.
double SimController::blockTimeout() const {
  return 0.3 + 2.0 * 65.0 * 10.0 / std::max(300, m_config.baud);
}

void SimController::raw(std::initializer_list<std::uint8_t> bytes) {
  m_line.send(OutKind::Raw, Bytes(bytes));
}

void SimController::reply(std::initializer_list<std::uint8_t> head, std::span<const std::uint8_t> tail) {
  Bytes payload(head);
  payload.insert(payload.end(), tail.begin(), tail.end());
  m_line.send(OutKind::Reply, buildFrame(payload));
}

void SimController::receive(std::span<const std::uint8_t> bytes, double now) {
  // Inside the boot loader no frames are parsed: each byte goes to the loader's handshake.
  if (m_boot != Boot::Off) {
    for (std::uint8_t b : bytes) {
      bootByte(b, now);
    }
    return;
  }
  m_input.insert(m_input.end(), bytes.begin(), bytes.end());
  parseFrames();
  if (m_input.size() > kInputLimit) {
    m_input.erase(m_input.begin(), m_input.end() - 16);
  }
  (void)now;
}

// Layout as read here: the header, a length byte at offset 4, then length−2 payload bytes, then a
// 16-bit little-endian sum of the length byte and payload. For example, length 3 gives an 8-byte
// frame with a one-byte payload at offset 5 and the sum at offsets 6–7.
void SimController::parseFrames() {
  for (;;) {
    const auto it = std::search(m_input.begin(), m_input.end(), kFrameHeader.begin(), kFrameHeader.end());
    if (it == m_input.end()) {
      // Keeps only the last three bytes, which may be the start of a header still arriving.
      if (m_input.size() > 3) {
        m_input.erase(m_input.begin(), m_input.end() - 3);
      }
      return;
    }
    m_input.erase(m_input.begin(), it);
    if (m_input.size() < 5) {
      return;
    }
    const std::size_t length = m_input[4];
    // A bad length or sum drops one byte, and the search restarts at the next header.
    if (length < 2 || length > 80) {
      m_input.erase(m_input.begin());
      continue;
    }
    const std::size_t total = length + 5;
    if (m_input.size() < total) {
      return;
    }
    unsigned sum = 0;
    for (std::size_t i = 4; i < length + 3; ++i) {
      sum += m_input[i];
    }
    const unsigned given = m_input[length + 3] | (m_input[length + 4] << 8);
    if (sum != given) {
      m_input.erase(m_input.begin());
      continue;
    }
    const Bytes payload(m_input.begin() + 5, m_input.begin() + static_cast<std::ptrdiff_t>(length + 3));
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(total));
    // Length 2 carries an empty payload: the frame is consumed but answered with nothing.
    if (!payload.empty()) {
      handleCommand(payload);
      // A command that started the boot loader discards the rest of the input, so later bytes
      // reach only bootByte.
      if (m_boot != Boot::Off) {
        m_input.clear();
        return;
      }
    }
  }
}

void SimController::handleCommand(std::span<const std::uint8_t> p) {
  ++m_commands;
  // Releasing held replies first puts a delayed reply on the line ahead of the answer to this
  // command.
  m_line.commandReceived();
  // Arguments past the payload's end read as 0.
  auto arg = [&](std::size_t i) -> std::uint8_t { return i < p.size() ? p[i] : 0; };
  switch (p[0]) {
    case 16: reply({17}, m_params); break;
    case 32:
      // A short payload overwrites only the leading bytes; the rest of the image keeps its values.
      std::copy_n(p.begin() + 1, std::min<std::size_t>(p.size() - 1, m_params.size()), m_params.begin());
      reply({33});
      if (onDataWritten) onDataWritten();
      break;
    case 48: {
      // Page = arg1·8 + arg2/2. For example, arg1 3 and arg2 5 give page 26, bytes 1664–1727 of
      // the main table image. Pages 32 and above are answered with 64 zero bytes.
      const int page = arg(1) * 8 + arg(2) / 2;
      std::array<std::uint8_t, 64> bytes{};
      if (page < 32) {
        const auto image = m_calibration.buildMainTableImage();
        std::copy_n(image.begin() + page * 64, 64, bytes.begin());
      }
      reply({49, arg(1), arg(2)}, bytes);
      break;
    }
    case 64: {
      const int page = arg(1) * 8 + arg(2) / 2;
      // Writes rebuild the whole image, overlay up to 64 bytes and apply it back. An out-of-range
      // page is still acknowledged and still fires onDataWritten.
      if (page < 32 && p.size() >= 3) {
        auto image = m_calibration.buildMainTableImage();
        std::copy_n(p.begin() + 3, std::min<std::size_t>(p.size() - 3, 64), image.begin() + page * 64);
        m_calibration.applyMainTableImage(image);
      }
      reply({65});
      if (onDataWritten) onDataWritten();
      break;
    }
    case 112: {
      const int table = arg(1);
      const ShortTable bytes = m_calibration.buildShortTable(table);
      reply({113, static_cast<std::uint8_t>(table)}, bytes);
      break;
    }
    case 128: {
      const int table = arg(1);
      // All four tables are rebuilt so that applyShortTables gets the other three unchanged.
      if (table >= 1 && table <= 4 && p.size() >= 2) {
        ShortTables tables{};
        for (int t = 1; t <= 4; ++t) {
          tables[static_cast<std::size_t>(t - 1)] = m_calibration.buildShortTable(t);
        }
        auto& target = tables[static_cast<std::size_t>(table - 1)];
        std::copy_n(p.begin() + 2, std::min<std::size_t>(p.size() - 2, target.size()), target.begin());
        m_calibration.applyShortTables(tables);
      }
      reply({129});
      if (onDataWritten) onDataWritten();
      break;
    }
    case 160:
      // Mode and argument are read by tick: mode 6 switches to the analyzer stream, and any other
      // mode goes to infoPacket.
      m_mode = arg(1);
      m_modeArg = arg(2);
      reply({161});
      break;
    case 240: {
      // The identification reply holds the version text, the two spare bytes and the chip id in
      // little-endian order.
      Bytes tail(m_config.version.begin(), m_config.version.end());
      tail.insert(tail.end(), m_config.spare.begin(), m_config.spare.end());
      for (int i = 0; i < 4; ++i) {
        tail.push_back(static_cast<std::uint8_t>(m_config.chipId >> (8 * i)));
      }
      reply({241}, tail);
      break;
    }
    case 254: {
      const std::uint32_t id = static_cast<std::uint32_t>(arg(1)) | static_cast<std::uint32_t>(arg(2)) << 8 |
                               static_cast<std::uint32_t>(arg(3)) << 16 |
                               static_cast<std::uint32_t>(arg(4)) << 24;
      // A matching id enters the boot loader without any reply. Before the first tick, time 0 is
      // used.
      if (id == m_config.chipId && !m_config.ignoreBootEnter) {
        enterBootLoader(m_lastTick < 0 ? 0 : m_lastTick);
      }
      break;
    }
    default: break;  // unknown commands get no answer
  }
}

void SimController::enterBootLoader(double now) {
  m_boot = Boot::SendB;
  // The first 'B' goes out from tick once this deadline has passed.
  m_bootDeadline = now + 0.1;  // give the manager time to reopen its port
  m_firmware.clear();
  m_block.clear();
  m_blocksTaken = 0;
  m_input.clear();
}

// The handshake works like this. tick sends 'B' every 0.5 s until a 'Q' arrives. Each 'Q' then
// gets one identification byte, up to four. The fifth 'Q' gets 'R' or 'K', asking for the first
// block. Other bytes are ignored until block reception starts.
void SimController::bootByte(std::uint8_t byte, double now) {
  switch (m_boot) {
    case Boot::SendB:
      if (byte == 'Q') {
        m_boot = Boot::Ident;
        m_identSent = 1;
        raw({kIdentBytes[0]});
        m_bootDeadline = now + 2.0;
      }
      break;
    case Boot::Ident:
      if (byte == 'Q') {
        if (m_identSent < 4) {
          raw({kIdentBytes[m_identSent++]});
        } else {
          m_boot = Boot::AwaitBlock;
          m_block.clear();
          m_askedWithR = m_config.bootVerifyWithR;
          raw({static_cast<std::uint8_t>(m_askedWithR ? 'R' : 'K')});
        }
        m_bootDeadline = now + blockTimeout();
      }
      break;
    case Boot::AwaitBlock:
      m_block.push_back(byte);
      m_bootDeadline = now + blockTimeout();
      if (m_block.size() == 65) {
        finishBlock(now);
      }
      break;
    case Boot::Failed:
    case Boot::Off: break;
  }
}

void SimController::finishBlock(double now) {
  Bytes block = m_block;
  m_block.clear();
  // The configured block is damaged once, and only on a 'K' pass. XOR with 0xFF changes a byte b
  // by 255−2b, which is odd, so the sum always fails.
  if (!m_badBlockDone && m_blocksTaken == m_config.badBlock && !m_askedWithR) {
    m_badBlockDone = true;
    block[10] ^= 0xFF;  // damaged on the line
  }
  std::uint8_t sum = 0;
  // The block is 64 data bytes followed by their 8-bit sum modulo 256.
  for (int i = 0; i < 64; ++i) {
    sum = static_cast<std::uint8_t>(sum + block[static_cast<std::size_t>(i)]);
  }
  if (sum != block[64]) {
    raw({'E'});
    m_boot = Boot::Failed;
    // After the restart delay, tick begins again from 'B' with the firmware collected so far
    // discarded.
    m_bootDeadline = now + m_config.bootRestartDelay;
    return;
  }
  if (m_askedWithR) {
    // The block was only looked at; take it for real with "K".
    m_askedWithR = false;
    raw({'K'});
    m_bootDeadline = now + blockTimeout();
    return;
  }
  m_firmware.insert(m_firmware.end(), block.begin(), block.begin() + 64);
  ++m_blocksTaken;
  m_askedWithR = m_config.bootVerifyWithR;
  raw({static_cast<std::uint8_t>(m_askedWithR ? 'R' : 'K')});
  m_bootDeadline = now + blockTimeout();
}

void SimController::tick(double now) {
  // The step is clamped to 0–1 s and is 0 on the first tick, so a stalled loop never advances the
  // engine by more than a second.
  const double dt = m_lastTick < 0 ? 0.0 : std::clamp(now - m_lastTick, 0.0, 1.0);
  m_lastTick = now;
  m_engine.step(dt);

  if (m_boot != Boot::Off) {
    if (now < m_bootDeadline) {
      return;
    }
    switch (m_boot) {
      case Boot::SendB:
        raw({'B'});
        m_bootDeadline = now + 0.5;
        break;
      case Boot::Ident:
        m_boot = Boot::SendB;  // the manager stopped answering: start again
        break;
      // A trailing partial block is appended without any checksum. The controller then answers
      // 'F', returns to mode 0 and keeps telemetry quiet for 0.5 s.
      case Boot::AwaitBlock:
        // Nothing more comes: what arrived is the final part without a checksum.
        m_firmware.insert(m_firmware.end(), m_block.begin(), m_block.end());
        m_block.clear();
        raw({'F'});
        m_boot = Boot::Off;
        m_mode = 0;
        m_quietUntil = now + 0.5;
        if (onFirmwareReceived) onFirmwareReceived(m_firmware);
        break;
      case Boot::Failed:
        // The old deadline has already passed, so the next tick sends 'B' at once.
        m_boot = Boot::SendB;
        m_firmware.clear();
        m_blocksTaken = 0;
        break;
      case Boot::Off: break;
    }
    return;
  }

  if (m_mode == 6) {
    // Credit grows by rate·dt, capped at 256 bytes, and each whole unit yields one sample. At 9600
    // baud the rate is 480 bytes/s, so a 2 ms tick gives about one sample. Telemetry is suppressed
    // in this mode.
    const double rate = m_config.analyzerBytesPerSecond > 0 ? m_config.analyzerBytesPerSecond
                                                            : std::max(300, m_config.baud) / 20.0;
    m_analyzerCredit = std::min(m_analyzerCredit + rate * dt, 256.0);
    Bytes samples;
    const double step = 1.0 / rate;
    while (m_analyzerCredit >= 1.0) {
      samples.push_back(m_engine.analyzerSample(step));
      m_analyzerCredit -= 1.0;
    }
    if (!samples.empty()) {
      m_line.send(OutKind::Raw, samples);
    }
    return;
  }

  if (now >= m_nextTelemetry && now >= m_quietUntil && !m_transmitterBusy) {
    const auto packet = m_engine.infoPacket(m_calibration, m_mode, m_modeArg);
    Bytes payload = {1};
    payload.insert(payload.end(), packet.begin(), packet.end());
    m_line.send(OutKind::Telemetry, buildFrame(payload));
    if (onTelemetrySent) onTelemetrySent();
    // On time, the next slot is one period after the previous slot, so tick jitter does not
    // accumulate. Late, it resets to now instead of sending a catch-up burst.
    m_nextTelemetry = std::max(now, m_nextTelemetry + telemetryPeriod());
    if (m_nextTelemetry < now) {
      m_nextTelemetry = now + telemetryPeriod();
    }
  }
}

}  // namespace zelt::sim
