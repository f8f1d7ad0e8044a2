#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/controller_link.h"
#include "link/link_observer.h"
#include "link/ports.h"

namespace zelt::test {

// Records every byte written, delivers bytes on demand, and can refuse to open.
class FakeSerialPort : public SerialPort {
 public:
  bool open() override {
    ++opens;
    if (refuseOpen) {
      return false;
    }
    m_open = true;
    return true;
  }
  void close() override {
    ++closes;
    m_open = false;
  }
  [[nodiscard]] bool isOpen() const override { return m_open; }
  void purgeInput() override {
    ++purges;
    m_incoming.clear();
  }
  void write(std::span<const std::uint8_t> bytes) override {
    m_written.insert(m_written.end(), bytes.begin(), bytes.end());
    writes.emplace_back(bytes.begin(), bytes.end());
  }
  std::size_t read(std::uint8_t* buffer, std::size_t max) override {
    std::size_t n = 0;
    while (n < max && !m_incoming.empty()) {
      buffer[n++] = m_incoming.front();
      m_incoming.pop_front();
    }
    return n;
  }
  [[nodiscard]] std::size_t bytesWaiting() const override { return m_incoming.size(); }
  [[nodiscard]] std::string name() const override { return "/dev/fake"; }

  void feedReceived(const std::vector<std::uint8_t>& bytes) { m_incoming.insert(m_incoming.end(), bytes.begin(), bytes.end()); }
  [[nodiscard]] const std::vector<std::uint8_t>& writtenData() const { return m_written; }
  void clearWritten() {
    m_written.clear();
    writes.clear();
  }
  void setOpen(bool open) { m_open = open; }

  bool refuseOpen = false;
  int opens = 0;
  int closes = 0;
  int purges = 0;
  std::vector<std::vector<std::uint8_t>> writes;

 private:
  bool m_open = false;
  std::vector<std::uint8_t> m_written;
  std::deque<std::uint8_t> m_incoming;
};

class FakeTimer : public Timer {
 public:
  void start(int milliseconds) override {
    active = true;
    interval = milliseconds;
    ++starts;
  }
  void stop() override { active = false; }
  [[nodiscard]] bool isActive() const override { return active; }

  bool active = false;
  int interval = 0;
  int starts = 0;
};

// Keeps every event in order as a short text, for tests that check the order of steps.
class RecordingObserver : public LinkObserver {
 public:
  void onSendLogLine(std::string_view line) override { logLines.emplace_back(line); }
  void onMessage(std::string_view text) override {
    messages.emplace_back(text);
    events.push_back("message");
  }
  void onPortOpenFailed() override { events.push_back("portOpenFailed"); }
  void onConnectStarted() override { events.push_back("connectStarted"); }
  void onIdentified(std::string_view identText) override {
    idents.emplace_back(identText);
    events.push_back("identified");
  }
  void onConnectedStateEntered() override { events.push_back("connected"); }
  void onLinkLost() override { events.push_back("linkLost"); }
  void onDisconnecting() override { events.push_back("disconnecting"); }
  void onTransferProgress(int position, int maximum) override {
    progress.push_back(position);
    progressMax = maximum;
  }
  void onFirmwareProgress(int position, int maximum) override {
    firmwareProgress.push_back(position);
    firmwareProgressMax = maximum;
  }
  void onPackParameters() override { events.push_back("pack"); }
  void onParametersReceived() override { events.push_back("paramsReceived"); }
  void onTablesReceived() override { events.push_back("tablesReceived"); }
  void onTelemetry(std::span<const std::uint8_t> packet) override { telemetry.emplace_back(packet.begin(), packet.end()); }
  void onAnalyzerBytes(std::span<const std::uint8_t> bytes) override { analyzer.emplace_back(bytes.begin(), bytes.end()); }
  void onAnalyzerSwitched(bool on) override { events.push_back(on ? "analyzerOn" : "analyzerOff"); }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::vector<std::string> idents;
  std::vector<std::string> logLines;
  std::vector<int> progress;
  int progressMax = 0;
  std::vector<int> firmwareProgress;
  int firmwareProgressMax = 0;
  std::vector<std::vector<std::uint8_t>> telemetry;
  std::vector<std::vector<std::uint8_t>> analyzer;
};

// The test's own frame builder, written apart from the one under test.
inline std::vector<std::uint8_t> frameOf(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> f = {0x55, 0x00, 0xAA, 0x00, static_cast<std::uint8_t>(payload.size() + 2)};
  unsigned sum = f[4];
  for (auto b : payload) {
    f.push_back(b);
    sum += b;
  }
  f.push_back(static_cast<std::uint8_t>(sum % 256));
  f.push_back(static_cast<std::uint8_t>(sum / 256));
  return f;
}

// A link on fakes, with helpers to deliver bytes as received-bytes events.
struct LinkRig {
  FakeSerialPort port;
  FakeTimer timer;
  FakeTimer quiet;  // the boot loader's quiet interval
  CalibrationSet calibration;
  ParamImage params{};
  ControllerLink link{port, timer, quiet, calibration, params};
  RecordingObserver events;

  LinkRig() {
    link.addObserver(&events);
    link.setManagerVersion("1.7.1.1314");
  }

  // Delivers the bytes in events of `chunk` bytes each, each followed by a quiet line.
  void receive(const std::vector<std::uint8_t>& bytes, std::size_t chunk = 96) {
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
      const std::size_t end = std::min(bytes.size(), i + chunk);
      port.feedReceived(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                                  bytes.begin() + static_cast<std::ptrdiff_t>(end)));
      link.ComPortRxChar(port.bytesWaiting());
      passQuietInterval();
    }
  }
  // Delivers the chunks one event each, the next arriving before the quiet interval is over;
  // the line is quiet after the last.
  void receiveBurst(const std::vector<std::vector<std::uint8_t>>& chunks) {
    for (const auto& c : chunks) {
      port.feedReceived(c);
      link.ComPortRxChar(port.bytesWaiting());
    }
    passQuietInterval();
  }
  // The quiet interval passes without a byte.
  void passQuietInterval() {
    if (quiet.active) {
      EXPECT_EQ(quiet.interval, kBootQuietMs);
      link.bootQuietElapsed();
    }
  }
  void receiveFrame(const std::vector<std::uint8_t>& payload) { receive(frameOf(payload)); }

  // Identification reply of version text 1.7.1.25 and chip identifier bytes 10 32 54 46.
  static std::vector<std::uint8_t> identPayload(const std::string& version = "1.7.1.25",
                                                std::vector<std::uint8_t> chip = {0x10, 0x32, 0x54, 0x46}) {
    std::vector<std::uint8_t> p;
    p.reserve(version.size() + 7);
    p.push_back(241);
    for (char c : version) {
      p.push_back(static_cast<std::uint8_t>(c));
    }
    p.push_back(0);
    p.push_back(0);
    p.insert(p.end(), chip.begin(), chip.end());
    return p;
  }

  // Connects and identifies; the written bytes are cleared afterwards.
  void connectAndIdentify() {
    link.PortONClick();
    receiveFrame(identPayload());
    port.clearWritten();
  }

  // The payloads of the frames written since the last clear (bare bytes are not frames).
  [[nodiscard]] std::vector<std::vector<std::uint8_t>> sentPayloads() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& w : port.writes) {
      if (w.size() >= 7 && w[0] == 0x55 && w[1] == 0x00 && w[2] == 0xAA && w[3] == 0x00) {
        out.emplace_back(w.begin() + 5, w.end() - 2);
      }
    }
    return out;
  }
};

}  // namespace zelt::test
