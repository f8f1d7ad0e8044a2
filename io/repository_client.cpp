/*
 * Runs one HTTP exchange at a time with the map repository. Each start method checks the address,
 * aborts any exchange in progress and hands a new QNetworkReply to begin. Begin resets the
 * per-exchange state and arms an inactivity watchdog. While the reply runs, readAnswer streams
 * list and download bytes into the sink, or keeps the start of an upload or delete answer. Every
 * byte or progress signal restarts the watchdog. replyFinished does a last read, copies the state,
 * releases the reply and only then reports once. A failure chosen on this side wins over Qt's
 * error.
 */
#include "repository_client.h"

#include <QIODevice>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkRequest>

#include "text/cp1251.h"

namespace zelt {
namespace {

// A value is code page 1251 text as the list gave it. URLs carry UTF-8, so a byte outside
// ASCII (which a sound service never puts into an ID or a code) travels as its UTF-8 form.
QByteArray encoded(const QByteArray& value) {
  // The result is percent-encoded: an ID "12&mode=4" goes out as "12%26mode%3D4" and stays one
  // value.
  return QUrl::toPercentEncoding(QByteArray::fromStdString(cp1251ToUtf8(value.toStdString())));
}

}  // namespace

RepositoryClient::RepositoryClient(QObject* parent) : QObject(parent) {
  m_watchdog.setSingleShot(true);
  connect(&m_watchdog, &QTimer::timeout, this, [this] { timedOut(); });
}

RepositoryClient::~RepositoryClient() {
  abort();
}

void RepositoryClient::setAddress(const QString& address) {
  m_address = address.trimmed();
  while (m_address.endsWith(QLatin1Char('/'))) {
    m_address.chop(1);
  }
}

bool RepositoryClient::addressValid() const {
  const QUrl url(m_address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // StrictMode rejects a malformed address instead of repairing it. A query or fragment is refused
  // because "/Repozit.php" is appended to the text and would land inside it.
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

QUrl RepositoryClient::requestUrl(RepositoryMode mode, const QByteArray& id, const QByteArray& code) const {
  const QByteArray version = QByteArray::number(kRepositoryProtocolVersion);
  QByteArray query;
  switch (mode) {
    case RepositoryMode::List: query = "mode=1&version=" + version; break;
    case RepositoryMode::Download: query = "mode=2&number=" + encoded(id) + "&version=" + version; break;
    case RepositoryMode::Upload: query = "mode=3&version=" + version; break;
    case RepositoryMode::Delete:
      query = "mode=4&version=" + version + "&ID=" + encoded(id) + "&COD=" + encoded(code);
      break;
  }
  const QByteArray base = QUrl(m_address + QStringLiteral("/Repozit.php"), QUrl::StrictMode).toEncoded();
  return QUrl::fromEncoded(base + '?' + query, QUrl::StrictMode);
}

QNetworkRequest RepositoryClient::makeRequest(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Zelt Tirel Manager"));
  // Every answer must come from the service itself: a list or a map out of a cache would be
  // out of date after an upload or a deletion.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  return request;
}

// Reports synchronously, before the start call returns false, and leaves any exchange in progress
// running, since abort comes after the checks.
bool RepositoryClient::refuseStart(RepositoryMode mode, RepositoryFailure why, const QString& detail) {
  reportFailed(mode, why, detail);
  return false;
}

void RepositoryClient::reportFinished(RepositoryMode mode, const QByteArray& answer) {
  if (onFinished) {
    onFinished(mode, answer);
  }
}

void RepositoryClient::reportFailed(RepositoryMode mode, RepositoryFailure why, const QString& detail) {
  if (onFailed) {
    onFailed(mode, why, detail);
  }
}

bool RepositoryClient::startList(QIODevice* sink) {
  if (!addressValid()) {
    return refuseStart(RepositoryMode::List, RepositoryFailure::BadAddress, m_address);
  }
  abort();
  return begin(RepositoryMode::List, m_network.get(makeRequest(requestUrl(RepositoryMode::List))), sink);
}

bool RepositoryClient::startDownload(const QByteArray& id, QIODevice* sink) {
  if (!addressValid()) {
    return refuseStart(RepositoryMode::Download, RepositoryFailure::BadAddress, m_address);
  }
  abort();
  return begin(RepositoryMode::Download, m_network.get(makeRequest(requestUrl(RepositoryMode::Download, id))),
               sink);
}

bool RepositoryClient::startUpload(QIODevice* body) {
  if (!addressValid()) {
    return refuseStart(RepositoryMode::Upload, RepositoryFailure::BadAddress, m_address);
  }
  // This check comes before abort, so a bad body leaves the current exchange alone.
  if (body == nullptr || !body->isReadable()) {
    return refuseStart(RepositoryMode::Upload, RepositoryFailure::LocalFile,
                       body == nullptr ? QString() : body->errorString());
  }
  abort();
  auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QByteArrayLiteral("form-data; name=\"file\"; filename=\"Data_a.tmp\""));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
  part.setBodyDevice(body);
  multiPart->append(part);
  QNetworkReply* reply = m_network.post(makeRequest(requestUrl(RepositoryMode::Upload)), multiPart);
  // Parenting the multipart to the reply deletes it with the reply; the body device stays the
  // caller's.
  multiPart->setParent(reply);
  return begin(RepositoryMode::Upload, reply, nullptr);
}

bool RepositoryClient::startDelete(const QByteArray& id, const QByteArray& code) {
  if (!addressValid()) {
    return refuseStart(RepositoryMode::Delete, RepositoryFailure::BadAddress, m_address);
  }
  abort();
  QNetworkRequest request = makeRequest(requestUrl(RepositoryMode::Delete, id, code));
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  // An empty body is still posted; the ID and code travel in the query.
  return begin(RepositoryMode::Delete, m_network.post(request, QByteArray()), nullptr);
}

bool RepositoryClient::begin(RepositoryMode mode, QNetworkReply* reply, QIODevice* sink) {
  m_reply = reply;
  m_sink = sink;
  m_mode = mode;
  m_received = 0;
  m_shortAnswer.clear();
  m_failure.reset();
  // All connections have this object as context, so release's disconnect(this) cuts them before
  // the reply is deleted.
  connect(reply, &QNetworkReply::readyRead, this, [this] { readAnswer(); });
  connect(reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    m_watchdog.start(m_timeout);
    if ((m_mode == RepositoryMode::List || m_mode == RepositoryMode::Download) && onProgress) {
      onProgress(received, total);
    }
  });
  connect(reply, &QNetworkReply::uploadProgress, this,
          [this](qint64, qint64) { m_watchdog.start(m_timeout); });
  // The watchdog is single-shot and every restart pushes it back, so it fires only after m_timeout
  // with nothing moving, 90 s by default.
  m_watchdog.start(m_timeout);
  return true;
}

void RepositoryClient::readAnswer() {
  // Once a failure is recorded, later data is ignored until the abort ends the reply.
  if (m_reply.isNull() || m_failure) {
    return;
  }
  const QByteArray data = m_reply->readAll();
  m_received += data.size();
  m_watchdog.start(m_timeout);
  // The limit counts every byte of the exchange in every mode: the read that takes the total past
  // 33,554,432 bytes aborts.
  if (m_received > kMaxAnswerSize) {
    m_failure.emplace(RepositoryFailure::TooLarge, QString());
    m_reply->abort();
    return;
  }
  if (m_mode == RepositoryMode::List || m_mode == RepositoryMode::Download) {
    // A short write is a failure: writing 100 bytes and getting 60 aborts with the sink's error
    // text.
    if (m_sink.isNull() || m_sink->write(data) != data.size()) {
      m_failure.emplace(RepositoryFailure::LocalFile, m_sink.isNull() ? QString() : m_sink->errorString());
      m_reply->abort();
    }
    return;
  }
  // Only the first 64 KiB of an upload or delete answer is kept. The rest is read and dropped,
  // still counting toward the total limit.
  const qint64 room = kMaxShortAnswerSize - m_shortAnswer.size();
  if (room > 0) {
    m_shortAnswer.append(data.left(room));
  }
}

void RepositoryClient::replyFinished() {
  if (m_reply.isNull()) {
    return;
  }
  // Takes any bytes that arrived with finished before a readyRead was handled.
  readAnswer();
  QNetworkReply* reply = m_reply;
  const RepositoryMode mode = m_mode;
  const QByteArray answer = m_shortAnswer;
  const auto failure = m_failure;
  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = reply->errorString();
  // An answer with an error status still counts as the service's word for an upload or a
  // deletion: its text is then judged like any other answer.
  const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  // Everything needed was copied first, because release clears the members. The callbacks then run
  // with the client idle, so one of them may start a new exchange.
  release();
  // The abort behind a time-out, size or write failure also leaves Qt's cancellation error, which
  // must not be reported as Network.
  if (failure) {
    reportFailed(mode, failure->first, failure->second);
  } else if (error == QNetworkReply::NoError ||
             (answered && (mode == RepositoryMode::Upload || mode == RepositoryMode::Delete))) {
    reportFinished(mode, answer);
  } else {
    reportFailed(mode, RepositoryFailure::Network, errorText);
  }
}

void RepositoryClient::timedOut() {
  if (m_reply.isNull()) {
    return;
  }
  m_failure.emplace(RepositoryFailure::Timeout, QString());
  // Aborting finishes the reply, which reports the failure.
  m_reply->abort();
}

// Releases before aborting: abort makes the reply emit finished, and with its connections already
// cut, nothing is reported.
void RepositoryClient::abort() {
  if (m_reply.isNull()) {
    return;
  }
  QNetworkReply* reply = m_reply;
  release();
  reply->abort();
}

void RepositoryClient::release() {
  m_watchdog.stop();
  if (!m_reply.isNull()) {
    m_reply->disconnect(this);
    m_reply->deleteLater();
  }
  m_reply = nullptr;
  m_sink = nullptr;
}

}  // namespace zelt
