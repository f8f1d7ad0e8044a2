// The parameters window against the simulated controller on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "maps/map_image.h"
#include "params/ParamsForm_f.h"
#include "params/params_test_support.h"
#include "shell/startup.h"

namespace zelt::test {
namespace {

// Bound in milliseconds on each wait. The startup poll divides it by its 100 ms step, so it tries
// at most 5000 / 100 = 50 times.
constexpr int kWaitMs = 5000;

// Records link events so the test can wait on them. `connected` flips once the link reaches its
// connected state, and `received` counts parameter replies, so the waits can tell the first read
// (1) from the read-back (2).
struct TransferWatcher : LinkObserver {
  void onConnectedStateEntered() override { connected = true; }
  void onParametersReceived() override { ++received; }
  bool connected = false;
  int received = 0;
};

// Gives an empty array when the file cannot be opened, so the size assertions that follow fail
// instead of reading past the end.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies `image.size()` bytes starting at `offset`; the caller must ensure `bytes` holds at least
// offset plus that many bytes, which the size checks before each call do.
ParamImage imageOf(const QByteArray& bytes, qsizetype offset) {
  ParamImage image{};
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(bytes[offset + static_cast<qsizetype>(i)]);
  }
  return image;
}

TEST(ParamsWithSimulator, WrittenParametersReachTheControllerAndTheCopyParw) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString mapPath = dir.filePath(QStringLiteral("controller.zfd"));
  QProcess sim;
  sim.start(QStringLiteral(ZELT_SIM_PATH),
            {QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("--exit-on-eof"),
             QStringLiteral("--no-gps"), QStringLiteral("--map"), mapPath});
  ASSERT_TRUE(sim.waitForStarted(kWaitMs));
  // Polls in 100 ms steps until the simulator has printed a whole line, which is then taken as the
  // pseudo-terminal path.
  for (int i = 0; i < kWaitMs / 100 && !sim.canReadLine(); ++i) sim.waitForReadyRead(100);
  ASSERT_TRUE(sim.canReadLine());
  const QString portPath = QString::fromUtf8(sim.readLine()).trimmed();
  ASSERT_FALSE(portPath.isEmpty());

  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
  StartOptions options;
  options.dataDir = dir.filePath(QStringLiteral("data"));
  options.splash = false;
  TransferWatcher watcher;
  {
    Application application(options);
    AppContext& app = application.context();
    // Points the link at the simulator's terminal instead of a configured port.
    app.setPortOverride(portPath, QString());
    app.link().addObserver(&watcher);
    TParamsForm& form = *app.ParamsForm;
    std::vector<QString> messages;
    form.showMessage = [&](const QString& text) { messages.push_back(text); };
    form.askQuestion = [](const QString&) { return true; };  // fields outside their ranges: as they are

    app.link().PortONClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.connected; }, kWaitMs));
    form.LoadParams_B->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.received == 1; }, kWaitMs));

    ASSERT_TRUE(showActive(form));
    // Steps the cylinder list one entry away from where it stands: down from the first entry, up
    // from any other, so the value always changes.
    const int cylIndex = form.CylCount->currentIndex();
    form.CylCount->setFocus();
    QTest::keyClick(form.CylCount, cylIndex == 0 ? Qt::Key_Down : Qt::Key_Up);
    const int cylinders = form.CylCount->currentText().toInt();
    ASSERT_EQ(messages.size(), 1U);
    // Picks an idle speed different from the current one (900 becomes 950, anything else becomes
    // 900), so the write really changes the image.
    const int idle = form.values().RPMHH == 900 ? 950 : 900;
    typeInto(form.valueField(ParamField::RPMHH), QString::number(idle));

    form.SaveParams_B->click();
    // After Save the link awaits reply 33; an expected reply of 1 again marks the write as
    // finished.
    ASSERT_EQ(app.link().expectedReply(), 33);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.link().expectedReply() == 1; }, kWaitMs));
    const ParamImage sent = app.map().params();
    EXPECT_EQ(sent[0], cylinders);
    // Speed is stored as a period: for 950, 10000000 / 950 = 10526.
    EXPECT_EQ(word(sent, 4), 10000000 / idle);

    const QByteArray parw = readFile(QDir(options.dataDir).filePath(QStringLiteral("parw")));
    ASSERT_EQ(parw.size(), 64);
    EXPECT_EQ(imageOf(parw, 0), sent);

    // Read the parameters back over our own spoiled copy: the controller holds the new bytes.
    app.map().params().fill(0);
    // The copy was just zeroed, so equality with `sent` proves the bytes came back from the
    // controller.
    form.LoadParams_B->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.received == 2; }, kWaitMs));
    EXPECT_EQ(app.map().params(), sent);
    EXPECT_EQ(form.CylCount->currentText().toInt(), cylinders);
    // Reading back turns the period into a speed again with integer division: 10000000 / 10526 =
    // 950, and for 900, 10000000 / 11111 = 900.
    EXPECT_EQ(form.values().RPMHH, static_cast<double>(10000000 / (10000000 / idle)));

    app.link().PortOFFClick();
    app.link().removeObserver(&watcher);

    // The simulator keeps its memory in the map file, parameters in the last 64 bytes.
    sim.write("quit\n");
    // The simulator was started with --exit-on-eof, so closing its input after "quit" lets it
    // finish and write its map file.
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(kWaitMs));
    const QByteArray stored = readFile(mapPath);
    ASSERT_EQ(stored.size(), static_cast<qsizetype>(kMapImageSize));
    EXPECT_EQ(imageOf(stored, static_cast<qsizetype>(kParamImageOffset)), sent);
  }
}

}  // namespace
}  // namespace zelt::test
