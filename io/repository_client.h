#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// The io library is built against Qt Core only; the network headers are reached through the
// Qt include root, and whoever links this (the windows) links Qt Network.
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

class QIODevice;

namespace zelt {

// The four requests of the map repository service.
enum class RepositoryMode { List = 1, Download = 2, Upload = 3, Delete = 4 };

// Why an exchange failed; the window words it for the user.
enum class RepositoryFailure {
  BadAddress,  // the address is not an http or https address with a host
  Network,     // no connection, refused, an error status, ...: the detail is Qt's text
  Timeout,     // nothing moved for the time-out
  TooLarge,    // the answer grew beyond the limit
  LocalFile,   // the answer could not be written, or the upload body read: the detail says why
};

// The protocol version this client speaks; a service of another version answers with a
// refusal item.
inline constexpr int kRepositoryProtocolVersion = 3;

// One exchange with the repository service at a time, over HTTP at "<address>/Repozit.php".
//
// Query values are percent-encoded: an ID or password code taken from a service's answer can
// then never add keys of its own to a request. The numbers and hexadecimal codes that a sound
// service hands out go on the wire unchanged.
//
// Lists and downloads stream their answer into a sink as it arrives and report progress;
// uploads and deletions collect their (short) answer. Every exchange ends with exactly one of
// `onFinished` or `onFailed`, unless it is aborted, which reports nothing.
//
// The reports are plain callbacks rather than signals: the io library is linked into the
// command-line tools too, and a class without its own meta-object keeps Qt Network out of
// every program that does not use the repository.
class RepositoryClient : public QObject {
 public:
  explicit RepositoryClient(QObject* parent = nullptr);
  ~RepositoryClient() override;

  // The service's address, e.g. "http://127.0.0.1:8080" or "https://maps.example.org/zelt".
  void setAddress(const QString& address);
  [[nodiscard]] const QString& address() const { return m_address; }
  // True for an http or https address with a host.
  [[nodiscard]] bool addressValid() const;

  // How long an exchange may go without a byte moving before it is given up (90 s).
  void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
  [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

  // The request of a mode; `id` and `code` are the entry's code page 1251 bytes as the list
  // gave them.
  [[nodiscard]] QUrl requestUrl(RepositoryMode mode, const QByteArray& id = {},
                                const QByteArray& code = {}) const;

  // Mode 1 and 2: GET, the answer written into `sink` (open for writing, kept by the caller
  // until the exchange ends). False, with `failed` reported, when the request cannot start.
  bool startList(QIODevice* sink);
  bool startDownload(const QByteArray& id, QIODevice* sink);
  // Mode 3: POST of one multipart/form-data file part, field "file", file name "Data_a.tmp",
  // whose content is read from `body` (open for reading at its start, kept by the caller until
  // the exchange ends).
  bool startUpload(QIODevice* body);
  // Mode 4: POST with no body fields.
  bool startDelete(const QByteArray& id, const QByteArray& code);

  // Stops the exchange in progress without reporting it.
  void abort();
  [[nodiscard]] bool busy() const { return !m_reply.isNull(); }

  // Answers larger than this are refused, so a broken service cannot fill the disk.
  static constexpr qint64 kMaxAnswerSize = 32 * 1024 * 1024;
  // Answers to uploads and deletions are a word; more than this is not kept.
  static constexpr qint64 kMaxShortAnswerSize = 64 * 1024;

  // --- reports, on the thread of the client ---
  // Mode 1 and 2: bytes received so far and the answer's total size (−1 while unknown).
  std::function<void(qint64 received, qint64 total)> onProgress;
  // The service answered. For modes 3 and 4 `answer` is its text; for modes 1 and 2 the text
  // went into the sink and `answer` is empty.
  std::function<void(RepositoryMode mode, const QByteArray& answer)> onFinished;
  // The exchange itself failed; `detail` is the platform's text where there is one.
  std::function<void(RepositoryMode mode, RepositoryFailure why, const QString& detail)> onFailed;

 private:
  bool begin(RepositoryMode mode, QNetworkReply* reply, QIODevice* sink);
  bool refuseStart(RepositoryMode mode, RepositoryFailure why, const QString& detail);
  void readAnswer();
  void replyFinished();
  void timedOut();
  void reportFinished(RepositoryMode mode, const QByteArray& answer);
  void reportFailed(RepositoryMode mode, RepositoryFailure why, const QString& detail);
  void release();
  [[nodiscard]] QNetworkRequest makeRequest(const QUrl& url) const;

  QNetworkAccessManager m_network;
  QString m_address;
  std::chrono::milliseconds m_timeout{90000};
  QTimer m_watchdog;
  QPointer<QNetworkReply> m_reply;
  QPointer<QIODevice> m_sink;
  RepositoryMode m_mode = RepositoryMode::List;
  qint64 m_received = 0;
  QByteArray m_shortAnswer;
  // Set when the exchange is given up on our side (time-out, size, a failed write).
  std::optional<std::pair<RepositoryFailure, QString>> m_failure;
};

}  // namespace zelt
