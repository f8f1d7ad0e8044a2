/*
 * Implements the link subcommands of the command-line tool. runLinkCommand adds the chosen
 * subcommand's options to one parser. parseLinkOptions then adds the shared port, baud and timeout
 * options, parses, and fills Parsed, which is handed to one handler. Each handler opens a
 * LinkSession, connects and identifies the controller, starts a request on the link and waits
 * through runUntil for a condition on the link's state. When a step fails, the handler fails with
 * the session's error. write and flash read a file first and check the outcome afterwards.
 */
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "commands.h"
#include "link/firmware_image.h"
#include "link_session.h"
#include "maps/zfd_reader.h"
#include "maps/zfd_writer.h"
#include "monitor_command.h"
#include "soak_command.h"
#include "usage.h"
#include "text/link_texts.h"
#include "util/atomic_file.h"
#include "wire_compare.h"

namespace zelt::cli {
namespace {

// Parser results shared by the handlers. parser points at the parser owned by runLinkCommand, so
// it stays valid only during that call, which is where every handler runs.
struct Parsed {
  LinkOptions link;
  QStringList positional;
  QCommandLineParser* parser = nullptr;
};

// The shared options are added after the subcommand's own, so both sets parse in one pass. Returns
// false with a message when parsing fails, when --port is absent, or when baud or timeout is not a
// positive number; for example, --baud 0 or --timeout abc fails.
bool parseLinkOptions(QCommandLineParser& parser, const QStringList& args, Parsed& out, std::string& error) {
  parser.addOption({"port", "Порт блока.", "PATH"});
  parser.addOption({"baud", "Скорость порта (по умолчанию 9600).", "N", "9600"});
  parser.addOption({"timeout", "Ждать продвижения не дольше S секунд (по умолчанию 10).", "S", "10"});
  if (!parser.parse(args)) {
    error = parser.errorText().toStdString();
    return false;
  }
  if (!parser.isSet("port")) {
    error = "нужен --port PATH";
    return false;
  }
  out.link.port = parser.value("port");
  bool ok = false;
  out.link.baud = parser.value("baud").toInt(&ok);
  if (!ok || out.link.baud <= 0) {
    error = "неверное значение --baud";
    return false;
  }
  out.link.timeoutSeconds = parser.value("timeout").toDouble(&ok);
  if (!ok || out.link.timeoutSeconds <= 0) {
    error = "неверное значение --timeout";
    return false;
  }
  out.positional = parser.positionalArguments();
  out.parser = &parser;
  return true;
}

int identify(const Parsed& p) {
  LinkSession session(p.link);
  if (!session.connectAndIdentify()) {
    return fail(session.error());
  }
  std::printf("%s\n", session.link().identText().c_str());
  return 0;
}

// Reads the parameters, then the tables, into the session's map and saves that map. The || chain
// stops at the first failing step, whose error the session holds. The save message goes to stderr
// so stdout stays empty.
int read(const Parsed& p) {
  const QString out = p.parser->value("o");
  if (out.isEmpty()) {
    return fail("нужен -o OUT.zfd");
  }
  LinkSession session(p.link);
  if (!session.connectAndIdentify() || !session.readParams() || !session.readTables()) {
    return fail(session.error());
  }
  const auto saved = SaveDataToFile(session.map(), out.toStdString());
  if (!saved.ok) {
    return fail(saved.message);
  }
  std::fprintf(stderr, "%s\n", saved.message.c_str());
  return 0;
}

int write(const Parsed& p) {
  if (p.positional.size() != 1) {
    return fail(commandUsage("link", "write"));
  }
  Bytes bytes;
  std::string error;
  if (!readWholeFile(p.positional[0].toStdString(), bytes, error)) {
    return fail(error);
  }
  // Anything shorter than a whole map image is refused before readZfd sees it, and the message
  // gives the byte count.
  if (bytes.size() < kMapImageSize) {
    return fail(p.positional[0].toStdString() + ": это не файл карты (байт: " + std::to_string(bytes.size()) + ")");
  }
  const ZfdFile file = readZfd(bytes);
  const bool withParams = p.parser->isSet("params");

  LinkSession session(p.link);
  // The file's calibration and parameters are placed into the session's map before connecting;
  // WriteTable and WriteParams below are called without arguments.
  session.map().calibration() = file.image.calibration();
  session.map().params() = file.image.params();
  if (!session.connectAndIdentify()) {
    return fail(session.error());
  }
  auto& link = session.link();
  // Copies of what is written are taken now, because readTables and readParams later refill the
  // session's map with what the controller returns, and the comparison needs both.
  const WireImage sent = wireImageOf(file.image.calibration());
  const ParamImage sentParams = file.image.params();

  link.WriteTable();
  // The wait ends when expectedReply() reaches 1; the second argument labels the step being waited
  // for.
  if (!session.runUntil([&] { return link.expectedReply() == 1; }, "записи калибровок")) {
    return fail(session.error());
  }
  if (withParams) {
    link.WriteParams();
    if (!session.runUntil([&] { return link.expectedReply() == 1; }, "записи параметров")) {
      return fail(session.error());
    }
  }
  // Reading both parts back and comparing them value by value is the check. Any difference fails
  // the command and reports the count, even though the write was acknowledged.
  if (!session.readTables() || (withParams && !session.readParams())) {
    return fail(session.error());
  }
  int differences = curveDifferences(sent, wireImageOf(session.map().calibration()));
  if (withParams) {
    differences += parameterDifferences(sentParams, session.map().params());
  }
  if (differences > 0) {
    return fail("после записи отличаются значения: " + std::to_string(differences));
  }
  std::fprintf(stderr, "записано и проверено\n");
  return 0;
}

int mode(const Parsed& p) {
  if (p.positional.empty() || p.positional.size() > 2) {
    return fail(commandUsage("link", "mode"));
  }
  // A name's index is its mode number, so "Angle" and "2" both select mode 2. indexOf gives -1 for
  // an unknown name, which the range check below rejects.
  static const QStringList names = {"none", "start", "angle", "test", "wave", "dry", "analyzer"};
  bool ok = false;
  int m = p.positional[0].toInt(&ok);
  if (!ok) {
    m = static_cast<int>(names.indexOf(p.positional[0].toLower()));
  }
  if (m < 0 || m > 6) {
    return fail("неизвестный режим " + p.positional[0].toStdString());
  }
  int arg = 0;
  if (p.positional.size() == 2) {
    arg = p.positional[1].toInt(&ok);
    // The argument is sent as one byte, hence the range 0..255; without a second word it stays 0.
    if (!ok || arg < 0 || arg > 255) {
      return fail("неверный аргумент режима " + p.positional[1].toStdString());
    }
  }
  LinkSession session(p.link);
  if (!session.connectAndIdentify()) {
    return fail(session.error());
  }
  auto& link = session.link();
  link.ModeSet(static_cast<ServiceMode>(m), static_cast<std::uint8_t>(arg));
  if (!session.runUntil([&] { return link.expectedReply() == 1; }, "подтверждения режима")) {
    return fail(session.error());
  }
  return 0;
}

int flash(const Parsed& p) {
  if (p.positional.size() != 1) {
    return fail(commandUsage("link", "flash"));
  }
  Bytes file;
  std::string error;
  if (!readWholeFile(p.positional[0].toStdString(), file, error)) {
    return fail(error);
  }
  // The file's name and size are checked before any connection is made; any problem text aborts
  // with that message.
  if (const auto problem =
          firmwareFileProblem(QFileInfo(p.positional[0]).fileName().toStdString(), file.size())) {
    return fail(*problem);
  }
  LinkSession session(p.link);
  // An unidentified controller is flashed too: the user is asked to cycle the ignition.
  if (!session.connectAndIdentify()) {
    std::fprintf(stderr, "zelt-cli: %s; прошивка всё равно идёт через загрузчик\n", session.error().c_str());
  }
  auto& link = session.link();
  // Flags that the message hook sets and the wait conditions read. failed is reset before each
  // attempt, while done and notInLoader end the loop.
  bool failed = false;
  bool done = false;
  bool notInLoader = false;
  session.messageHook = [&](std::string_view text) {
    std::fprintf(stderr, "\n%.*s\n", static_cast<int>(text.size()), text.data());
    if (text == texts::kFirmwareFailed || text == texts::kFirmwareLoaderLeft) failed = true;
    if (text == texts::kFirmwareDone) done = true;
    // The controller runs its program: trying again would only find it running again.
    if (text == texts::kFirmwareNotInLoader) notInLoader = true;
  };
  // Redraws a 40-character bar in place using a carriage return; for example, position 512 of 2048
  // fills 10 cells. std::min caps the bar when position exceeds maximum, and a maximum of zero or
  // less draws nothing, which avoids dividing by zero.
  session.firmwareProgressHook = [](int position, int maximum) {
    if (maximum <= 0) return;
    const int width = 40;
    const int filled = std::min(width, position * width / maximum);
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), '.').c_str(), position, maximum);
    std::fflush(stderr);
  };
  // The command itself is the user's choice; the warning is only shown.
  std::fprintf(stderr, "%s\n", texts::kFirmwareWarning);
  // Up to three attempts. An attempt ends on done, on a failure message, or when the controller is
  // not in its loader, and only a failure leads to another try. A failed wait aborts at once.
  constexpr int kAttempts = 3;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    failed = false;
    link.startFirmwareUpdate(file);
    if (!session.runUntil([&] { return done || failed || notInLoader; }, "загрузчика")) {
      return fail(session.error());
    }
    if (notInLoader) {
      return fail("the controller did not enter its boot loader; nothing was sent");
    }
    if (done) break;
    std::fprintf(stderr, "ещё раз (%d из %d)\n", attempt + 1, kAttempts);
  }
  if (!done) {
    return fail("обновить прошивку не удалось");
  }
  // After a successful flash, the command waits until the controller identifies itself again and
  // then prints the new identification.
  if (!session.runUntil([&] { return link.identified(); }, "блока после обновления")) {
    return fail(session.error());
  }
  std::printf("%s\n", link.identText().c_str());
  return 0;
}

}  // namespace

// args[0] is the command word and args[1] the subcommand; with fewer than two words the link usage
// is printed.
int runLinkCommand(const QStringList& args) {
  if (args.size() < 2) {
    return fail(usageFor({"link"}));
  }
  const QString sub = args[1];
  QCommandLineParser parser;
  // A single-dash word such as -params is read as the long option params instead of a group of
  // one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  Parsed p;
  if (sub == "read") {
    parser.addOption({"o", "Файл карты.", "OUT.zfd"});
  } else if (sub == "write") {
    parser.addOption({"params", "Записать и параметры."});
  } else if (sub == "monitor") {
    addMonitorOptions(parser);
  } else if (sub == "soak") {
    parser.addOption({"seconds", "Продолжать S секунд (по умолчанию 60).", "S", "60"});
    parser.addOption({"seed", "Начальное число записываемых значений (по умолчанию 1).", "N", "1"});
  }
  std::string error;
  // rest starts with the subcommand because parse treats its first element as the program name, so
  // the positional arguments begin after it.
  QStringList rest = args.mid(1);
  if (!parseLinkOptions(parser, rest, p, error)) {
    return fail(error);
  }
  if (sub == "identify") return identify(p);
  if (sub == "read") return read(p);
  if (sub == "write") return write(p);
  if (sub == "mode") return mode(p);
  if (sub == "flash") return flash(p);
  // monitor and soak hand the session to their own runners, and monitor reads its options from the
  // same parser.
  if (sub == "monitor") {
    LinkSession session(p.link);
    return runMonitor(session, parser);
  }
  if (sub == "soak") {
    SoakOptions soak;
    bool ok = false;
    // The soak time must be positive, while the seed may be any unsigned number and defaults to 1.
    soak.seconds = parser.value("seconds").toDouble(&ok);
    if (!ok || soak.seconds <= 0) {
      return fail("неверное значение --seconds");
    }
    soak.seed = parser.value("seed").toUInt(&ok);
    if (!ok) {
      return fail("неверное значение --seed");
    }
    LinkSession session(p.link);
    return runSoak(session, soak);
  }
  // An unknown subcommand is reported only after the shared options have parsed, so a missing
  // --port is reported first.
  return fail("неизвестная команда link " + sub.toStdString() + " (см. zelt-cli link --help)");
}

}  // namespace zelt::cli
