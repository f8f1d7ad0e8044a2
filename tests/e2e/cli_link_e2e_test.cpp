/*
 * Drives the command-line program's `link` commands against a `Simulator` that offers a port, and
 * checks exit codes, standard output and the messages on standard error. The CliLink fixture gives
 * each test a fresh temporary folder named after the test for maps, firmware and output files, and
 * removes it in TearDown. The tests cover identification and its rejection by firmware version or
 * chip id, a port that does not exist, a read, write and read again on a line with noise,
 * corruption and dropped bytes, mode commands, and flashing: recovery after a bad block, refusal
 * when the controller keeps running its program, and refusal of a file whose length is not a
 * multiple of 64.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <numeric>

#include "process.h"
#include "util/atomic_file.h"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;

RunResult cli(std::vector<std::string> args, double limit = 60) {
  return runProgram(ZELT_CLI_PATH, args, limit);
}

class CliLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name keeps the folders of different tests apart; remove_all clears a leftover
    // from an earlier run first.
    m_dir = fs::temp_directory_path() /
            ("zelt-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Also serves as a port path that names nothing, since the folder starts empty.
  std::string file(const std::string& name) const { return (m_dir / name).string(); }
  fs::path m_dir;
};

TEST_F(CliLink, IdentifyPrintsTheIdentificationText) {
  Simulator sim({"--baud", "115200"});
  ASSERT_FALSE(sim.port.empty());
  const auto r = cli({"link", "identify", "--port", sim.port, "--baud", "115200"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The whole standard output must be the identification text and one newline.
  EXPECT_EQ(r.out, "1.7.1.25ChipID:46543210\n");
}

// Each simulator lives in its own block, so the first is destroyed before the second starts.
TEST_F(CliLink, RejectedVersionAndEditionExitWithTheManagersMessages) {
  {
    Simulator sim({"--baud", "115200", "--firmware-version", "1.6.0.9"});
    const auto r = cli({"link", "identify", "--port", sim.port});
    EXPECT_NE(r.exitCode, 0);
    // The rejection text must appear in standard error exactly as the program prints it, version
    // included.
    EXPECT_NE(r.err.find("Версия прошивки в блоке, не поддерживается текущим менеджером. Версия прошиви в блоке: 1.6.0.9"),
              std::string::npos)
        << r.err;
  }
  {
    Simulator sim({"--baud", "115200", "--chip-id", "36000001"});
    const auto r = cli({"link", "identify", "--port", sim.port});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("У вас другая версия блока. Прошивка :1.7.1.25ChipID:36000001"), std::string::npos) << r.err;
  }
}

TEST_F(CliLink, MissingPortIsAClearError) {
  // --timeout 2 keeps the failing open short.
  const auto r = cli({"link", "identify", "--port", file("no-such-port"), "--timeout", "2"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("не открывается порт"), std::string::npos) << r.err;
}

TEST_F(CliLink, ReadThenWriteThenReadAgainOnANoisyLine) {
  const std::string map = file("sim.zfd");
  // Noise, corruption and drop rates with a fixed seed, so a failing run can be repeated.
  Simulator sim({"--baud", "115200", "--noise", "0.1", "--corrupt", "0.03", "--drop", "0.001", "--seed", "5",
                 "--map", map});
  const std::string first = file("first.zfd");
  auto r = cli({"link", "read", "--port", sim.port, "--baud", "115200", "-o", first});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(fs::file_size(first), 45928u);

  // Change a curve in the file and write it with the parameters.
  Bytes bytes;
  std::string error;
  ASSERT_TRUE(readWholeFile(first, bytes, error));
  const double value = 33.5;
  // Curves start at byte 720, each slot takes 216 bytes and each point 8: slot 3, point 5 is byte
  // 720 + 648 + 40 = 1408, overwritten with the double 33.5 in host byte order.
  std::memcpy(bytes.data() + 720 + 3 * 216 + 5 * 8, &value, 8);  // slot 3, point 5
  // XOR with a nonzero value always changes the byte, here byte 45866 of the parameter image that
  // starts at 45864.
  bytes[45864 + 2] ^= 0x5A;                                        // a parameter byte
  const std::string changed = file("changed.zfd");
  ASSERT_TRUE(writeFileAtomically(changed, bytes).ok);
  // Writing the curves and the parameters over the noisy line gets a longer limit of 120.
  r = cli({"link", "write", "--port", sim.port, "--baud", "115200", changed, "--params"}, 120);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const std::string second = file("second.zfd");
  r = cli({"link", "read", "--port", sim.port, "--baud", "115200", "-o", second});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bytes back;
  ASSERT_TRUE(readWholeFile(second, back, error));
  double read = 0;
  std::memcpy(&read, back.data() + 720 + 3 * 216 + 5 * 8, 8);
  EXPECT_DOUBLE_EQ(read, 33.5);
  // The parameter byte must come back as changed, not as it was first read.
  EXPECT_EQ(back[45864 + 2], bytes[45864 + 2]);
}

TEST_F(CliLink, ModeIsAcknowledged) {
  Simulator sim({"--baud", "115200"});
  // "angle 25" must be acknowledged; "warp" is not a mode and must fail.
  const auto r = cli({"link", "mode", "--port", sim.port, "angle", "25"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto bad = cli({"link", "mode", "--port", sim.port, "warp"});
  EXPECT_NE(bad.exitCode, 0);
}

TEST_F(CliLink, FlashRecoversFromABadBlock) {
  const std::string received = file("received.bin");
  Simulator sim({"--baud", "115200", "--bad-block", "1", "--firmware-out", received});
  // Six blocks of 64 bytes, filled with rising values so a misplaced block would show in the
  // comparison.
  Bytes firmware(64 * 6);
  std::iota(firmware.begin(), firmware.end(), 7);
  const std::string zbf = file("new.zbf");
  ASSERT_TRUE(writeFileAtomically(zbf, firmware).ok);
  const auto r = cli({"link", "flash", "--port", sim.port, "--baud", "115200", zbf}, 90);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Both messages must appear: the interruption at the bad block, then success after retrying.
  EXPECT_NE(r.err.find("Загузка прошивки прервана из за ошибки, попробуйте еще раз."), std::string::npos);
  EXPECT_NE(r.err.find("Загрузка прошивки завершена успешно."), std::string::npos);
  Bytes got;
  std::string error;
  ASSERT_TRUE(readWholeFile(received, got, error)) << error;
  // The simulator's copy must equal the file byte for byte.
  EXPECT_EQ(got, firmware);
}

// A controller that stays in its program (BootEnter lost, or never identified and the
// ignition left on) streams telemetry in 16 ms bursts: none of it may pass for the boot loader.
TEST_F(CliLink, FlashIntoARunningControllerStopsAndSendsNoBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"BootEnter ignored", {"--ignore-boot-enter"}},
      {"never identified, ignition on", {"--firmware-version", "1.6.0.9"}},
  };
  // Eight blocks of 64 bytes: a valid length, so only the controller's state can stop the flash.
  Bytes firmware(64 * 8);
  std::iota(firmware.begin(), firmware.end(), 1);
  const std::string zbf = file("fw.zbf");
  ASSERT_TRUE(writeFileAtomically(zbf, firmware).ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string received = file("received.bin");
    // A slow 9600 baud line with 16 ms latency and telemetry at 40 a second gives the bursts the
    // flash must not mistake for the boot loader.
    std::vector<std::string> options = {"--baud", "9600",     "--latency-ms",   "16",    "--telemetry-hz",
                                        "40",     "--no-gps", "--firmware-out", received};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Simulator sim(options);
    ASSERT_FALSE(sim.port.empty());
    const auto r = cli({"link", "flash", "--port", sim.port, "--timeout", "30", zbf}, 90);
    EXPECT_NE(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Блок не перешёл в режим загрузчика и продолжает работать по своей программе"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Загрузка прошивки завершена успешно."), std::string::npos) << r.err;
    // No received file means no block reached the simulator.
    EXPECT_FALSE(fs::exists(received));
  }
}

TEST_F(CliLink, FlashRefusesAFileThatCannotBeFirmwareBeforeTouchingThePort) {
  const std::string zbf = file("random.zbf");
  Bytes bytes(3000);
  // 3000 bytes is 46 blocks of 64 with 56 left over, so the length check refuses it.
  std::iota(bytes.begin(), bytes.end(), 0);
  ASSERT_TRUE(writeFileAtomically(zbf, bytes).ok);
  const auto r = cli({"link", "flash", "--port", file("no-such-port"), "--timeout", "2", zbf});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("Файл random.zbf не может быть прошивкой: его длина, 3000 байт, не кратна 64"),
            std::string::npos)
      << r.err;
  // The port path never appears in the error, so the file was refused before the port was opened.
  EXPECT_EQ(r.err.find("no-such-port"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zelt::test
