#pragma once

#include <string>
#include <vector>

namespace zelt::test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  double cpuSeconds = 0;  // the program's own processor time, user and system
};

// Runs a program to its end (killed after `limitSeconds`), capturing its output.
RunResult runProgram(const std::vector<std::string>& argv, double limitSeconds = 60);
// The same with the program apart from its arguments.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, double limitSeconds = 60);

// A program left running in the background: its standard output is read line by line and
// its standard input takes commands. Killed when destroyed.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The next line of standard output, waiting at most `limitSeconds`; empty on time-out.
  std::string readLine(double limitSeconds = 10);
  void send(const std::string& line);
  // Closes the program's standard input: it reads end of file from now on.
  void closeInput();
  [[nodiscard]] int pid() const { return m_pid; }
  [[nodiscard]] bool running();
  void stop();
  // Ends it at once with SIGKILL, as a crash or a pulled plug would, and reaps it.
  void kill();

 private:
  int m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

// A simulator started with the given options; `port` is the controller's pseudo-terminal.
struct Simulator {
  explicit Simulator(std::vector<std::string> options = {});
  BackgroundProcess process;
  std::string port;
  std::string gps;
};

}  // namespace zelt::test
