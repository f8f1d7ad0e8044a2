/*
 * Starts child programs for end-to-end tests. runProgram forks, sends the child's stdout and
 * stderr into two pipes and its stdin to /dev/null, then execs the program. It polls both pipes
 * until they close or the deadline passes, killing the child on time-out, and reaps it for the
 * exit code and CPU time. BackgroundProcess keeps a child alive behind a stdin pipe and a stdout
 * pipe. readLine keeps partial output in m_buffer between calls. stop tries SIGTERM for about a
 * second before SIGKILL. Simulator reads its port, and an optional "gps " line, from the
 * simulator's first output lines.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace zelt::test {
namespace {

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<char*> cArgs(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) {
    // execv takes non-const char pointers. The strings stay alive in argv until the exec replaces
    // the process.
    out.push_back(const_cast<char*>(a.c_str()));
  }
  // execv needs the argument array to end with a null pointer.
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> withSimPath(std::vector<std::string> options) {
  options.insert(options.begin(), ZELT_SIM_PATH);
  return options;
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, double limitSeconds) {
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv, limitSeconds);
}

RunResult runProgram(const std::vector<std::string>& argv, double limitSeconds) {
  int out[2];
  int err[2];
  // On pipe failure the default RunResult is returned, with exitCode -1 and empty output.
  if (::pipe(out) != 0 || ::pipe(err) != 0) {
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // With stdin on /dev/null, a program that reads input gets end of file instead of waiting for
    // the test.
    const int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, 0);
    ::close(out[0]);
    ::close(err[0]);
    auto args = cArgs(argv);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult result;
  const double end = nowSeconds() + limitSeconds;
  bool outOpen = true;
  bool errOpen = true;
  while ((outOpen || errOpen) && nowSeconds() < end) {
    // An fd of -1 makes poll skip that entry once its pipe has reached end of file.
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    ::poll(fds, 2, 100);
    char buf[4096];
    // POLLHUP is included because a closed pipe may report only a hang-up. The read then returns 0
    // and marks the pipe closed.
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) outOpen = false; else result.out.append(buf, static_cast<std::size_t>(n));
    }
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n <= 0) errOpen = false; else result.err.append(buf, static_cast<std::size_t>(n));
    }
  }
  // A pipe still open here means the deadline passed.
  if (outOpen || errOpen) {
    ::kill(pid, SIGKILL);
    result.err += "\n[killed after the time limit]";
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  // User and system time are added. For example, 1 s 500000 µs of user time plus 0 s 250000 µs of
  // system time gives 1.75.
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // A signal death maps to 128 + the signal number as a shell does, so SIGKILL gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::close(out[0]);
  ::close(err[0]);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) {
    // On pipe failure m_pid, m_in and m_out stay -1, so readLine returns empty, and stop and kill
    // do nothing.
    return;
  }
  m_pid = ::fork();
  if (m_pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    auto args = cArgs(argv);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  m_in = in[1];
  m_out = out[0];
  ::signal(SIGPIPE, SIG_IGN);
}

BackgroundProcess::~BackgroundProcess() { stop(); }

void BackgroundProcess::kill() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
}

void BackgroundProcess::stop() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // Polls 50 times at 20 ms, giving the child about one second to exit on SIGTERM before
    // SIGKILL.
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        break;
      }
      ::usleep(20000);
    }
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }
  if (m_in >= 0) ::close(m_in);
  if (m_out >= 0) ::close(m_out);
  m_in = m_out = -1;
}

// With WNOHANG, waitpid returns 0 while the child is still alive.
bool BackgroundProcess::running() {
  if (m_pid <= 0) return false;
  int status = 0;
  return ::waitpid(m_pid, &status, WNOHANG) == 0;
}

std::string BackgroundProcess::readLine(double limitSeconds) {
  const double end = nowSeconds() + limitSeconds;
  for (;;) {
    // A line already buffered from an earlier read is returned first, without touching the pipe.
    const auto nl = m_buffer.find('\n');
    if (nl != std::string::npos) {
      std::string line = m_buffer.substr(0, nl);
      m_buffer.erase(0, nl + 1);
      return line;
    }
    const double left = end - nowSeconds();
    if (left <= 0 || m_out < 0) return {};
    pollfd fd = {m_out, POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left * 1000) + 1);
    char buf[256];
    const ssize_t n = ::read(m_out, buf, sizeof buf);
    // End of file or a read error returns empty. Any partial line stays in m_buffer.
    if (n <= 0) return {};
    m_buffer.append(buf, static_cast<std::size_t>(n));
  }
}

void BackgroundProcess::closeInput() {
  if (m_in >= 0) {
    ::close(m_in);
    m_in = -1;
  }
}

void BackgroundProcess::send(const std::string& line) {
  const std::string text = line + "\n";
  // The write result is ignored. Once the child has gone and SIGPIPE is ignored, the text is
  // simply dropped.
  if (m_in >= 0) {
    (void)::write(m_in, text.data(), text.size());
  }
}

Simulator::Simulator(std::vector<std::string> options)
    : process(withSimPath(options)) {
  // The member process is declared before port, so it has already started. The first output line,
  // read with the 10-second default, is the port.
  port = process.readLine();
  bool noGps = false;
  for (const auto& o : options) noGps = noGps || o == "--no-gps";
  if (noGps) return;
  const std::string second = process.readLine(2);
  // rfind with position 0 tests for the "gps " prefix only. Any other second line leaves gps
  // empty.
  if (second.rfind("gps ", 0) == 0) {
    gps = second.substr(4);
  }
}

}  // namespace zelt::test
