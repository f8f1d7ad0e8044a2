#include "sim_options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace zelt::sim {
namespace {

bool toDouble(std::string_view text, double& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

bool toUnsigned(std::string_view text, unsigned long& out, int base) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

const char* simUsage() {
  return "Usage: zelt-sim [options]\n"
         "A simulated Zelt Tirel controller on a pseudo-terminal. The first line of output is the\n"
         "port to connect to, the second (\"gps PATH\") the GPS receiver's port.\n"
         "\n"
         "Controller:\n"
         "  --baud N             line speed used to pace the output (default 9600)\n"
         "  --full-speed         do not pace the output\n"
         "  --latency-ms N       hand the output over in bursts N ms apart, as a USB serial\n"
         "                       adapter does (default 0: a few bytes at a time)\n"
         "  --firmware-version T firmware version text (default 1.7.1.25)\n"
         "  --spare HEX          the two spare identification bytes (default 0000)\n"
         "  --chip-id HEX        chip identifier (default 46543210, edition digit 4)\n"
         "  --telemetry-hz F     telemetry frames a second (default: from the baud rate)\n"
         "  --map FILE.zfd       load curves and parameters from FILE (instead of the factory\n"
         "                       map), save them there when written\n"
         "  --link PATH          also make PATH a symbolic link to the port; a simulator started\n"
         "                       later with the same PATH takes it over (an adapter that resets)\n"
         "  --gps-link PATH      the same for the GPS port\n"
         "  --no-gps             no GPS port\n"
         "  --seed N             seed of the engine model and of the faults (default 1)\n"
         "Boot loader:\n"
         "  --boot               start in the boot loader\n"
         "  --firmware-out FILE  save received firmware to FILE\n"
         "  --bad-block N        receive block N damaged once (answered with E)\n"
         "  --boot-verify-r      ask every block with R first, then take it with K\n"
         "  --ignore-boot-enter  stay in the program when BootEnter comes (the boot loader is\n"
         "                       never entered, telemetry goes on)\n"
         "Faults (rates from 0 to 1):\n"
         "  --noise R            random bytes before a frame\n"
         "  --corrupt R          a checksum bit flipped\n"
         "  --drop R             a byte of a frame lost (per byte)\n"
         "  --duplicate R        a reply sent twice\n"
         "  --delay R            a reply held back until after the next command\n"
         "  --silence-at S       go silent S seconds after start ...\n"
         "  --silence-for D      ... for D seconds (a pulled cable)\n"
         "Standard input takes the commands: silence, resume, quit, and count, which prints\n"
         "\"telemetry-sent N\" on standard output: the telemetry frames handed to the port so far\n"
         "(also printed to standard error at the end).\n"
         "  --exit-on-eof        end when standard input closes (the starting program is gone)\n";
}

bool parseSimOptions(int argc, char** argv, SimOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](double& out, double lo, double hi) -> bool {
      std::string_view text;
      if (!value(text)) return false;
      if (!toDouble(text, out) || out < lo || out > hi) {
        error = std::string(arg) + ": bad value " + std::string(text);
        return false;
      }
      return true;
    };
    std::string_view text;
    double d = 0;
    unsigned long u = 0;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--baud") {
      if (!number(d, 300, 4000000)) return false;
      o.sim.baud = static_cast<int>(d);
    } else if (arg == "--full-speed") {
      o.fullSpeed = true;
    } else if (arg == "--latency-ms") {
      if (!number(o.latencyMs, 0, 1000)) return false;
    } else if (arg == "--firmware-version") {
      if (!value(text)) return false;
      o.sim.version = std::string(text);
    } else if (arg == "--spare") {
      if (!value(text)) return false;
      if (text.size() != 4 || !toUnsigned(text, u, 16)) {
        error = "--spare takes 4 hexadecimal digits";
        return false;
      }
      o.sim.spare = {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    } else if (arg == "--chip-id") {
      if (!value(text)) return false;
      if (text.empty() || text.size() > 8 || !toUnsigned(text, u, 16)) {
        error = "--chip-id takes up to 8 hexadecimal digits";
        return false;
      }
      o.sim.chipId = static_cast<std::uint32_t>(u);
    } else if (arg == "--telemetry-hz") {
      if (!number(o.sim.telemetryHz, 0.1, 1000)) return false;
    } else if (arg == "--map") {
      if (!value(text)) return false;
      o.mapPath = std::string(text);
    } else if (arg == "--link") {
      if (!value(text)) return false;
      o.linkPath = std::string(text);
    } else if (arg == "--gps-link") {
      if (!value(text)) return false;
      o.gpsLinkPath = std::string(text);
    } else if (arg == "--exit-on-eof") {
      o.exitOnEof = true;
    } else if (arg == "--no-gps") {
      o.gps = false;
    } else if (arg == "--seed") {
      if (!number(d, 0, 4294967295.0)) return false;
      o.sim.seed = static_cast<unsigned>(d);
      o.faults.seed = static_cast<unsigned>(d);
    } else if (arg == "--boot") {
      o.startInBootLoader = true;
    } else if (arg == "--firmware-out") {
      if (!value(text)) return false;
      o.firmwareOut = std::string(text);
    } else if (arg == "--bad-block") {
      if (!number(d, 0, 1e6)) return false;
      o.sim.badBlock = static_cast<int>(d);
    } else if (arg == "--boot-verify-r") {
      o.sim.bootVerifyWithR = true;
    } else if (arg == "--ignore-boot-enter") {
      o.sim.ignoreBootEnter = true;
    } else if (arg == "--noise") {
      if (!number(o.faults.noise, 0, 1)) return false;
    } else if (arg == "--corrupt") {
      if (!number(o.faults.corrupt, 0, 1)) return false;
    } else if (arg == "--drop") {
      if (!number(o.faults.drop, 0, 1)) return false;
    } else if (arg == "--duplicate") {
      if (!number(o.faults.duplicate, 0, 1)) return false;
    } else if (arg == "--delay") {
      if (!number(o.faults.delay, 0, 1)) return false;
    } else if (arg == "--silence-at") {
      if (!number(o.silenceAt, 0, 1e9)) return false;
    } else if (arg == "--silence-for") {
      if (!number(o.silenceFor, 0, 1e9)) return false;
    } else {
      error = "unknown option " + std::string(arg) + " (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace zelt::sim
