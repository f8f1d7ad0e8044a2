/*
 * Stress-tests a connected controller in rounds until the time runs out or a round fails. Each
 * round reads the parameters, changes two bytes, writes them and reads them back; then it does the
 * same with every load curve and the first temperature point; finally it waits one second and
 * expects telemetry. The values come from a std::mt19937 seeded from SoakOptions, so one seed
 * gives the same draws with the same standard library. The telemetry hook counts packets for the
 * whole run.
 */
#include "soak_command.h"

#include <QElapsedTimer>
#include <cstdio>
#include <random>

#include "commands.h"
#include "wire_compare.h"

namespace zelt::cli {
namespace {

// Indices into the parameter image; the drawn ranges of -32..32 and -60..60 half degrees match the
// degree ranges given.
constexpr std::size_t kOctaneByte = 2;         // signed half degrees, -16..16 degrees
constexpr std::size_t kZeroCorrectionByte = 14;  // signed half degrees, -30..30 degrees

// A calibration set with every load curve and the temperature curve's first point changed.
void randomiseCurves(CalibrationSet& set, std::mt19937& rng) {
  // Draws 0..100 half-degree steps, so values run from 0 to 50 degrees in steps of 0.5; a draw of
  // 37 gives 18.5.
  std::uniform_int_distribution<int> halfDegrees(0, 100);
  for (int slot = 0; slot < 64; ++slot) {
    for (int k = 0; k < 27; ++k) {
      set.setValue(slot, k, halfDegrees(rng) * 0.5);
    }
  }
  // Draws -20..20, which gives -10 to 10 degrees in steps of 0.5.
  set.setValue(kTemperatureSlot, 0, std::uniform_int_distribution<int>(-20, 20)(rng) * 0.5);
}

void randomiseParams(ParamImage& params, std::mt19937& rng) {
  // The cast stores negative draws in two's complement, so -3 becomes 253.
  params[kOctaneByte] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(-32, 32)(rng));
  params[kZeroCorrectionByte] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(-60, 60)(rng));
}

}  // namespace

int runSoak(LinkSession& session, const SoakOptions& options) {
  std::mt19937 rng(options.seed);
  long telemetry = 0;
  long badTelemetry = 0;
  session.telemetryHook = [&](std::span<const std::uint8_t> packet) {
    ++telemetry;
    // Packets shorter than 19 bytes fail the run only once, at the end, not the round in which
    // they arrive.
    if (packet.size() < 19) {
      ++badTelemetry;
    }
  };
  QElapsedTimer clock;
  clock.start();
  auto elapsed = [&] { return static_cast<double>(clock.elapsed()) / 1000.0; };

  if (!session.connectAndIdentify()) {
    return fail(session.error());
  }
  auto& link = session.link();
  int rounds = 0;
  int curveWrites = 0;
  int paramWrites = 0;
  int failures = 0;
  auto failRound = [&](const std::string& what) {
    std::fprintf(stderr, "круг %d: %s\n", rounds, what.c_str());
    ++failures;
  };

  // A failed comparison lets its round finish and then stops the loop; a link error breaks out at
  // once.
  while (elapsed() < options.seconds && failures == 0) {
    ++rounds;
    // Parameters: read, change two, write, read back.
    if (!session.readParams()) {
      failRound(session.error());
      break;
    }
    // The copy keeps the expected values. It is stored back into the session map because the link
    // was built over that map's params, which WriteParams sends.
    ParamImage params = session.map().params();
    randomiseParams(params, rng);
    session.map().params() = params;
    link.WriteParams();
    // A write counts as finished when expectedReply() is back at 1. The following read replaces
    // session.map().params() with what the controller holds.
    if (!session.runUntil([&] { return link.expectedReply() == 1; }, "записи параметров") ||
        !session.readParams()) {
      failRound(session.error());
      break;
    }
    ++paramWrites;
    if (parameterDifferences(params, session.map().params()) > 0) {
      failRound("считанные параметры отличаются от записанных");
    }

    // Curves: read, change all, write, read back.
    if (!session.readTables()) {
      failRound(session.error());
      break;
    }
    randomiseCurves(session.map().calibration(), rng);
    // The wire image is taken before the write, because readTables overwrites the calibration with
    // the values read back.
    const WireImage sent = wireImageOf(session.map().calibration());
    link.WriteTable();
    if (!session.runUntil([&] { return link.expectedReply() == 1; }, "записи калибровок") ||
        !session.readTables()) {
      failRound(session.error());
      break;
    }
    ++curveWrites;
    if (curveDifferences(sent, wireImageOf(session.map().calibration())) > 0) {
      failRound("считанные калибровки отличаются от записанных");
    }

    // The live display: a second with no transfer must bring telemetry.
    const long before = telemetry;
    QElapsedTimer pause;
    pause.start();
    (void)session.runUntil([&] { return pause.elapsed() >= 1000; }, "паузы");
    if (telemetry - before == 0) {
      failRound("секунду нет телеметрии");
    }
    std::fprintf(stderr, "круг %d на %.0f с: проверено; записей в паузе %ld; несовпадений %d\n", rounds,
                 elapsed(), telemetry - before, link.mismatchCount());
  }
  // All short packets together add a single failure.
  if (badTelemetry > 0) {
    std::fprintf(stderr, "коротких записей телеметрии: %ld\n", badTelemetry);
    ++failures;
  }
  std::printf("кругов %d, записей параметров %d, записей калибровок %d, записей телеметрии %ld, сбоев %d, %.0f с\n",
              rounds, paramWrites, curveWrites, telemetry, failures, elapsed());
  return failures == 0 ? 0 : 1;
}

}  // namespace zelt::cli
