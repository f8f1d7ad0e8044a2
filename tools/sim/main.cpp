// zelt-sim: a simulated Zelt Tirel controller on a pseudo-terminal, with a GPS receiver on a
// second one. Prints the controller port path on its first line and the GPS port on its second.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include "gps_sim.h"
#include "sim_controller.h"
#include "sim_options.h"
#include "sim_storage.h"
#include "util/atomic_file.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
  g_stop = 1;
}

struct Pty {
  int master = -1;
  int slave = -1;
  std::string path;
};

bool openPty(Pty& pty) {
  char name[256] = {};
  if (::openpty(&pty.master, &pty.slave, name, nullptr, nullptr) != 0) {
    return false;
  }
  termios tio{};
  if (::tcgetattr(pty.slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(pty.slave, TCSANOW, &tio);
  }
  ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  pty.path = name;
  return true;
}

// Writes what the pacing allows; drops output the far end does not take. Returns the count
// written.
std::size_t writeSome(int fd, std::deque<std::uint8_t>& queue, std::size_t allowance) {
  std::uint8_t buf[4096];
  const std::size_t n = std::min({queue.size(), allowance, sizeof buf});
  if (n == 0) {
    return 0;
  }
  std::copy_n(queue.begin(), n, buf);
  const ssize_t written = ::write(fd, buf, n);
  if (written > 0) {
    queue.erase(queue.begin(), queue.begin() + written);
    return static_cast<std::size_t>(written);
  }
  if (written < 0 && errno != EAGAIN && errno != EINTR) {
    queue.clear();
  }
  return 0;
}

// Points `link` at `target`, replacing the link a simulator before us left (one that ended, or
// was killed and could not remove it). The new link is made beside it and renamed over it, so
// the name never points nowhere while a manager looks for it. Anything at `link` that is not a
// symbolic link is left alone.
bool takeOverLink(const std::string& link, const std::string& target, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto status = fs::symlink_status(link, ec);
  if (!ec && fs::exists(status) && !fs::is_symlink(status)) {
    error = "он уже есть и это не символическая ссылка";
    return false;
  }
  const std::string temporary = link + ".new-" + std::to_string(::getpid());
  fs::remove(temporary, ec);
  fs::create_symlink(target, temporary, ec);
  if (!ec) {
    fs::rename(temporary, link, ec);
  }
  if (ec) {
    fs::remove(temporary, ec);
    error = ec.message();
    return false;
  }
  return true;
}

// Removes `link` only while it still points at our port: a simulator started after us may
// have taken the name over already.
void releaseLink(const std::string& link, const std::string& target) {
  std::error_code ec;
  if (std::filesystem::read_symlink(link, ec) == target && !ec) {
    std::filesystem::remove(link, ec);
  }
}

double secondsOfDayNow() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// "run 0-100 8.123 10:15:03.456": the run and the local time it started.
void printTrueRun(std::FILE* out, const zelt::sim::EngineModel::TrueRun& run,
                  std::chrono::system_clock::time_point modelZero) {
  const auto at = modelZero + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                  std::chrono::duration<double>(run.start));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  const std::time_t whole = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  ::localtime_r(&whole, &local);
  std::fprintf(out, "run %s %.3f %02d:%02d:%02d.%03d\n", run.kind, run.seconds, local.tm_hour, local.tm_min,
               local.tm_sec, static_cast<int>(ms % 1000));
  std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelt;
  using namespace zelt::sim;

  SimOptions options;
  std::string error;
  if (!parseSimOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zelt-sim: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(simUsage(), stdout);
    return 0;
  }

  Pty port;
  Pty gps;
  if (!openPty(port) || (options.gps && !openPty(gps))) {
    std::fprintf(stderr, "zelt-sim: не открывается псевдотерминал: %s\n", std::strerror(errno));
    return 1;
  }
  if (!options.linkPath.empty()) {
    std::string linkError;
    if (!takeOverLink(options.linkPath, port.path, linkError)) {
      std::fprintf(stderr, "zelt-sim: не создаётся %s: %s\n", options.linkPath.c_str(), linkError.c_str());
    }
  }
  if (options.gps && !options.gpsLinkPath.empty()) {
    std::string linkError;
    if (!takeOverLink(options.gpsLinkPath, gps.path, linkError)) {
      std::fprintf(stderr, "zelt-sim: не создаётся %s: %s\n", options.gpsLinkPath.c_str(), linkError.c_str());
    }
  }

  std::deque<std::uint8_t> out;
  bool silent = false;
  // Telemetry frames are counted when their last byte has been handed to the port: the stream
  // offsets at which queued frames end, against the bytes written so far.
  std::uint64_t queuedBytes = 0;
  std::uint64_t writtenBytes = 0;
  std::deque<std::uint64_t> telemetryEnds;
  std::uint64_t telemetrySent = 0;
  SimController sim(options.sim, options.faults, [&](const Bytes& bytes) {
    if (!silent) {
      out.insert(out.end(), bytes.begin(), bytes.end());
      queuedBytes += bytes.size();
    }
  });
  sim.onTelemetrySent = [&] {
    if (!silent) {
      telemetryEnds.push_back(queuedBytes);
    }
  };
  auto countWritten = [&](std::size_t n) {
    writtenBytes += n;
    while (!telemetryEnds.empty() && telemetryEnds.front() <= writtenBytes) {
      telemetryEnds.pop_front();
      ++telemetrySent;
    }
    // Output thrown away unwritten carries no frame to the port.
    const std::uint64_t gone = queuedBytes - out.size();
    if (gone > writtenBytes) {
      writtenBytes = gone;
      while (!telemetryEnds.empty() && telemetryEnds.front() <= writtenBytes) {
        telemetryEnds.pop_front();
      }
    }
  };

  if (!options.mapPath.empty() && std::filesystem::exists(options.mapPath)) {
    if (!loadSimMap(options.mapPath, sim, error)) {
      std::fprintf(stderr, "zelt-sim: %s\n", error.c_str());
      return 1;
    }
  }
  bool dirty = false;
  sim.onDataWritten = [&] { dirty = true; };
  sim.onFirmwareReceived = [&](const Bytes& firmware) {
    std::fprintf(stderr, "zelt-sim: прошивка получена, байт: %zu\n", firmware.size());
    if (!options.firmwareOut.empty()) {
      const auto result = writeFileAtomically(options.firmwareOut, firmware);
      if (!result.ok) {
        std::fprintf(stderr, "zelt-sim: %s\n", result.error.c_str());
      }
    }
  };

  std::printf("%s\n", port.path.c_str());
  if (options.gps) {
    std::printf("gps %s\n", gps.path.c_str());
  }
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);

  const auto start = std::chrono::steady_clock::now();
  const auto wallStart = std::chrono::system_clock::now();
  std::FILE* trueRuns = nullptr;
  if (options.trueRunsPath == "-") {
    trueRuns = stderr;
  } else if (!options.trueRunsPath.empty()) {
    trueRuns = std::fopen(options.trueRunsPath.c_str(), "a");
    if (trueRuns == nullptr) {
      std::fprintf(stderr, "zelt-sim: %s: %s\n", options.trueRunsPath.c_str(), std::strerror(errno));
      return 1;
    }
  }
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  if (options.startInBootLoader) {
    sim.enterBootLoader(0);
  }

  double lastPace = 0;
  double lastBurst = 0;
  double credit = 0;
  double nextGps = 0;
  double lastSave = 0;
  int gpsCount = 0;
  std::string command;
  bool stdinOpen = true;
  const double bytesPerSecond = options.sim.baud / 10.0;

  while (g_stop == 0) {
    // Standard input at its end is no longer watched: an input at end of file is always
    // readable, and polling it would wake this loop at full speed.
    pollfd fds[3] = {
        {port.master, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}, {gps.master, POLLIN, 0}};
    ::poll(fds, options.gps ? 3 : 2, 2);
    const double now = seconds();

    const bool scheduledSilence =
        options.silenceFor > 0 && now >= options.silenceAt && now < options.silenceAt + options.silenceFor;
    silent = options.manualSilence || scheduledSilence;

    std::uint8_t buf[512];
    for (;;) {
      const ssize_t n = ::read(port.master, buf, sizeof buf);
      if (n <= 0) {
        break;
      }
      if (!silent) {
        sim.receive(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), now);
      }
    }
    if (options.gps) {
      while (::read(gps.master, buf, sizeof buf) > 0) {
      }
    }
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0 && stdinOpen) {
      char line[256];
      const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
      if (n <= 0) {
        stdinOpen = false;  // no more commands
        if (options.exitOnEof) {
          g_stop = 1;  // the program that started us is gone
        }
      } else {
        command.append(line, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = command.find('\n')) != std::string::npos) {
          const std::string word = command.substr(0, nl);
          command.erase(0, nl + 1);
          if (word == "silence") {
            options.manualSilence = true;
          } else if (word == "resume") {
            options.manualSilence = false;
          } else if (word == "quit") {
            g_stop = 1;
          } else if (word == "count") {
            std::printf("telemetry-sent %llu\n", static_cast<unsigned long long>(telemetrySent));
            std::fflush(stdout);
          }
          std::fprintf(stderr, "zelt-sim: %s\n", word.c_str());
        }
      }
    }
    // Busy: more waiting than two frames and what a burst of the adapter holds back.
    const double heldBack = bytesPerSecond * options.latencyMs / 1000;
    sim.setTransmitterBusy(!options.fullSpeed && static_cast<double>(out.size()) >= 2 * 26 + heldBack);
    sim.tick(now);
    for (const auto& run : sim.engine().takeTrueRuns()) {
      if (trueRuns != nullptr) {
        printTrueRun(trueRuns, run, wallStart);
      }
    }

    if (options.gps && now >= nextGps) {
      nextGps = now + 1.0;
      const bool valid = (++gpsCount % 20) != 0;
      const std::string sentence = rmcSentence(secondsOfDayNow(), sim.engine().vehicleSpeedKmh(), valid);
      if (!silent) {
        (void)::write(gps.master, sentence.data(), sentence.size());
      }
    }

    std::size_t written = 0;
    if (options.fullSpeed) {
      written = writeSome(port.master, out, out.size());
    } else if (options.latencyMs > 0 && now - lastBurst < options.latencyMs / 1000) {
      // Between bursts the bytes wait, paced all the same: the line keeps its baud rate.
    } else {
      lastBurst = now;
      credit = std::min(credit + (now - lastPace) * bytesPerSecond, bytesPerSecond * 0.05 + 1);
      lastPace = now;
      const auto allowance = static_cast<std::size_t>(credit);
      const std::size_t before = out.size();
      written = writeSome(port.master, out, allowance);
      credit -= static_cast<double>(before - out.size());
    }
    if (out.size() > 1 << 16) {
      out.clear();  // nobody is reading
    }
    countWritten(written);

    if (dirty && !options.mapPath.empty() && now - lastSave > 1.0) {
      dirty = false;
      lastSave = now;
      if (!saveSimMap(options.mapPath, sim, error)) {
        std::fprintf(stderr, "zelt-sim: %s\n", error.c_str());
      }
    }
  }

  std::fprintf(stderr, "zelt-sim: отправлено кадров телеметрии: %llu\n",
               static_cast<unsigned long long>(telemetrySent));
  if (trueRuns != nullptr && trueRuns != stderr) {
    std::fclose(trueRuns);
  }
  if (dirty && !options.mapPath.empty() && !saveSimMap(options.mapPath, sim, error)) {
    std::fprintf(stderr, "zelt-sim: %s\n", error.c_str());
  }
  if (!options.linkPath.empty()) {
    releaseLink(options.linkPath, port.path);
  }
  if (options.gps && !options.gpsLinkPath.empty()) {
    releaseLink(options.gpsLinkPath, gps.path);
  }
  return 0;
}
