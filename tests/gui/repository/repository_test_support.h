#pragma once

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "io/repository_client.h"
#include "maps/map_image.h"
#include "maps/password_coding.h"
#include "repository/Repozit_f.h"
#include "repository/repository_address.h"
#include "repository/upload_body.h"
#include "support/test_app.h"

namespace zelt::test {

inline QString qtext(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The repository service of this project, started on a free loopback port with a database of
// its own in a temporary folder.
class RepoServer {
 public:
  ~RepoServer() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.terminate();
      if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
      }
    }
  }

  static QString binaryPath() {
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../../tools/repo-server/zelt-repo-server"));
  }

  // False with the reason when the service is not built or does not come up.
  bool start(QString& why) {
    const QString path = binaryPath();
    if (!QFileInfo(path).isExecutable()) {
      why = QStringLiteral("zelt-repo-server is not built (looked for %1)").arg(path);
      return false;
    }
    m_process.setProgram(path);
    m_process.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                            m_dir.filePath(QStringLiteral("repo.sqlite")), QStringLiteral("--threads"),
                            QStringLiteral("4"), QStringLiteral("--kdf-iterations"), QStringLiteral("1000")});
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("requests.log")));
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
      why = QStringLiteral("zelt-repo-server did not start: ") + m_process.errorString();
      return false;
    }
    QByteArray line;
    while (!line.contains('\n') && m_process.waitForReadyRead(10000)) {
      line += m_process.readAllStandardOutput();
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("слушает 127\\.0\\.0\\.1:(\\d+)"))
            .match(QString::fromUtf8(line));
    if (!m.hasMatch()) {
      why = QStringLiteral("zelt-repo-server gave no port: ") + QString::fromUtf8(line);
      return false;
    }
    m_address = QStringLiteral("http://127.0.0.1:") + m.captured(1);
    return true;
  }

  [[nodiscard]] const QString& address() const { return m_address; }

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  QString m_address;
};

// One request as the stub saw it.
struct StubRequest {
  QByteArray method;
  QByteArray target;  // path and query as sent
  QByteArray body;
};

// A tiny HTTP service on loopback that answers every request with a text of the test's
// choosing, for answers a sound repository never gives.
class StubServer {
 public:
  // The answer's body for a request; nothing means the stub keeps silent and never answers.
  using Responder = std::function<std::optional<QByteArray>(const StubRequest&)>;

  explicit StubServer(Responder responder) : m_responder(std::move(responder)) {
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
  }

  [[nodiscard]] QString address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
  }
  [[nodiscard]] const QList<StubRequest>& requests() const { return m_requests; }

  // Requests whose query holds this text, e.g. "mode=4".
  [[nodiscard]] int countWith(const QByteArray& part) const {
    int n = 0;
    for (const StubRequest& r : m_requests) n += r.target.contains(part) ? 1 : 0;
    return n;
  }

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
      return;
    }
    const QByteArray head = buffer.left(headerEnd);
    qsizetype length = 0;
    for (const QByteArray& line : head.split('\n')) {
      if (line.toLower().startsWith("content-length:")) {
        length = line.mid(15).trimmed().toLongLong();
      }
    }
    if (buffer.size() < headerEnd + 4 + length) {
      return;
    }
    const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
    StubRequest request{first.value(0), first.value(1), buffer.mid(headerEnd + 4, length)};
    m_buffers.remove(socket);
    m_requests << request;
    const std::optional<QByteArray> body = m_responder(request);
    if (!body) {
      return;
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body->size()) + "\r\n\r\n" + *body);
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  Responder m_responder;
  QHash<QTcpSocket*, QByteArray> m_buffers;
  QList<StubRequest> m_requests;
};

// The file info and one curve value of a map for the repository.
struct MapSeed {
  std::string author;
  std::string vehicle;
  std::string note;
  std::string volume;
  std::string password;
  double curveValue = 0;  // at slot 0, position 0
};

inline void applySeed(MapImage& map, const MapSeed& seed) {
  map.setFieldText(FileInfoField::Author, seed.author);
  map.setFieldText(FileInfoField::Vehicle, seed.vehicle);
  map.setFieldText(FileInfoField::Note, seed.note);
  map.setFieldText(FileInfoField::EngineVolume, seed.volume);
  map.setPasswordCode(EncodeString(seed.password));
  map.calibration().setValue(0, 0, seed.curveValue);
}

// Stores a map on the service the way the window would; the service's answer.
inline QByteArray storeMap(const QString& address, const MapSeed& seed) {
  MapImage map;
  applySeed(map, seed);
  UploadFileInfo info{seed.author, seed.vehicle, seed.note, seed.volume, map.magic(), map.passwordCode()};
  const UploadBody body = buildUploadBody(info, map.image());
  QBuffer device;
  device.setData(reinterpret_cast<const char*>(body.body.data()), static_cast<qsizetype>(body.body.size()));
  device.open(QIODevice::ReadOnly);
  RepositoryClient client;
  client.setAddress(address);
  QByteArray answer;
  bool done = false;
  client.onFinished = [&](RepositoryMode, const QByteArray& a) {
    answer = a;
    done = true;
  };
  client.onFailed = [&](RepositoryMode, RepositoryFailure, const QString& why) {
    answer = "failed: " + why.toUtf8();
    done = true;
  };
  client.startUpload(&device);
  if (!QTest::qWaitFor([&] { return done; }, 15000)) {
    return "no answer";
  }
  return answer.trimmed();
}

// The repository window on the whole program, with its questions answered by the test.
class RepozitRig {
 public:
  explicit RepozitRig(TestApp& app) : m_app(app) {}

  // Opens the window on `address` and waits for the first list.
  TRepozit& open(const QString& address) {
    setRepositoryAddress(m_app.context(), address);
    window = std::make_unique<TRepozit>(m_app.context());
    window->showMessage = [this](const QString& text) { messages << text; };
    window->askYesNo = [this](const QString& question) {
      questions << question;
      return answerYes;
    };
    window->askPassword = [this] { return password; };
    window->runLoadWindow = [this](const QString& file) {
      loadWindowFiles << file;
      if (onLoadWindow) onLoadWindow(file);
    };
    // Counted after the window has dealt with the report.
    RepositoryClient& client = window->client();
    client.onFinished = [this, handle = client.onFinished](RepositoryMode mode, const QByteArray& answer) {
      handle(mode, answer);
      ++exchanges;
    };
    client.onFailed = [this, handle = client.onFailed](RepositoryMode mode, RepositoryFailure why,
                                                       const QString& detail) {
      handle(mode, why, detail);
      ++exchanges;
    };
    window->show();
    waitExchanges(1);
    return *window;
  }

  // Waits until `n` more exchanges have ended since the last wait.
  bool waitExchanges(int n) {
    const int target = m_waited + n;
    const bool ok = QTest::qWaitFor([&] { return exchanges >= target && !window->busy(); }, 15000);
    m_waited = exchanges;
    return ok;
  }

  [[nodiscard]] QStringList gridColumn(int column) const {
    QStringList texts;
    for (int row = 0; row < window->DBGrid->rowCount(); ++row)
      texts << window->DBGrid->item(row, column)->text();
    return texts;
  }

  [[nodiscard]] bool tempFileLeft() const {
    const QDir dir(m_app.folder());
    for (const char* name : {"Request.tmp", "Data_a.tmp", "Data.zfd"}) {
      if (QFileInfo(dir.filePath(QString::fromLatin1(name))).exists()) return true;
    }
    return false;
  }

  std::unique_ptr<TRepozit> window;
  QStringList messages;
  QStringList questions;
  QStringList loadWindowFiles;
  std::function<void(const QString&)> onLoadWindow;
  bool answerYes = true;
  std::optional<QString> password;
  int exchanges = 0;

 private:
  TestApp& m_app;
  int m_waited = 0;
};

}  // namespace zelt::test
