/*
 * Runs the repository window's exchanges with the service through m_client. Each user action
 * checks busy(), sets m_pending and starts one request. Its result comes back through the
 * onFinished or onFailed callbacks set in connectControls. List and download answers are written
 * to a temporary answer file and read back by takeAnswer; an upload sends its body from a second
 * temporary file; upload and deletion answers arrive as bytes. A fetched list fills m_entries, the
 * make and volume boxes narrow it into m_shown, and each grid row maps through m_shown to an
 * entry.
 */
#include "Repozit_f.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <climits>
#include <string_view>

#include "maps/password_coding.h"
#include "params/ParamsForm_f.h"
#include "repository/exchange_answers.h"
#include "repository/upload_body.h"
#include "repository_address.h"
#include "repository_captions.h"
#include "repository_temp_file.h"
#include "shell/app_context.h"
#include "text/cp1251.h"
#include "text/repository_texts.h"

namespace zelt {
namespace {

// Temporary file names in the data folder: the answer and body files last one exchange, the map
// file only while the loading window runs.
const QString kAnswerFileName = QStringLiteral("Request.tmp");
const QString kBodyFileName = QStringLiteral("Data_a.tmp");
const QString kMapFileName = QStringLiteral("Data.zfd");

QString text(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// A non-owning view: valid only while `bytes` lives, so each caller parses the answer within the
// same call.
std::string_view view(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

TRepozit::TRepozit(AppContext& app, QWidget* parent) : QDialog(parent), m_app(app) {
  // connectControls needs the buttons and combo boxes that buildLayout creates, so the layout
  // comes first.
  buildLayout();
  useStandardDialogs();
  connectControls();
  m_client.setAddress(repositoryAddress(app));
}

TRepozit::~TRepozit() {
  // A window destroyed during an exchange aborts it and releases the temporary files, as closing
  // does.
  stopExchange();
}

void TRepozit::showRepository(AppContext& app, QWidget* parent) {
  TRepozit window(app, parent);
  window.exec();
}

void TRepozit::connectControls() {
  connect(SaveDataR, &QPushButton::clicked, this, &TRepozit::SaveDataRClick);
  connect(LoadDataR, &QPushButton::clicked, this, &TRepozit::LoadDataRClick);
  connect(DeleteDataR, &QPushButton::clicked, this, &TRepozit::DeleteDataRClick);
  // The index argument is dropped; both handlers read the current texts of the boxes themselves.
  connect(Avto, &QComboBox::currentIndexChanged, this, [this] { AvtoChange(); });
  connect(EngineVl, &QComboBox::currentIndexChanged, this, [this] { EngineVlChange(); });
  // The client reports through these callbacks, which capture `this`; m_client is a member, so it
  // goes with the window.
  m_client.onProgress = [this](qint64 received, qint64 total) { onProgress(received, total); };
  m_client.onFinished = [this](RepositoryMode mode, const QByteArray& answer) { onFinished(mode, answer); };
  m_client.onFailed = [this](RepositoryMode mode, RepositoryFailure why, const QString& detail) {
    onFailed(mode, why, detail);
  };
}

void TRepozit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show fetches the list; later shows of the same window keep what it holds.
  if (!m_listedOnce) {
    m_listedOnce = true;
    // After the window is on the screen, so that a message about the list has a window above
    // which to appear.
    QMetaObject::invokeMethod(
        this, [this] { refreshList(); }, Qt::QueuedConnection);
  }
}

void TRepozit::done(int result) {
  // Closing stops the exchange in progress and takes its temporary files with it.
  stopExchange();
  QDialog::done(result);
}

// Shared by done() and the destructor; with m_pending back at None, busy() is false and the next
// click can start an exchange.
void TRepozit::stopExchange() {
  m_client.abort();
  m_pending = Pending::None;
  m_answerFile.reset();
  m_bodyFile.reset();
  m_password.clear();
}

const RepositoryEntry* TRepozit::selectedEntry() const {
  const int row = DBGrid->currentRow();
  // Null when no row is current (row -1) or the row lies past m_shown, as when the grid has just
  // been emptied.
  if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size()) {
    return nullptr;
  }
  return &m_entries.at(m_shown[static_cast<std::size_t>(row)]);
}

void TRepozit::setButtons(bool upload, bool loadAndDelete) {
  SaveDataR->setEnabled(upload);
  LoadDataR->setEnabled(loadAndDelete);
  DeleteDataR->setEnabled(loadAndDelete);
}

// ---------------------------------------------------------------- the list and its filter

void TRepozit::refreshList() {
  // A list request while another exchange runs is dropped, not queued. Calls from uploadAnswered
  // and deleteAnswered get through because onFinished clears m_pending before calling them.
  if (busy()) {
    return;
  }
  m_entries.clear();
  m_shown.clear();
  {
    // Blocked so that clearing the boxes does not run AvtoChange or EngineVlChange against the
    // emptied list.
    const QSignalBlocker blockMake(Avto);
    const QSignalBlocker blockVolume(EngineVl);
    Avto->clear();
    EngineVl->clear();
  }
  DBGrid->setRowCount(0);
  // If the answer file can't be made, the grid and boxes stay empty; startAnswerFile has already
  // shown the message.
  if (!startAnswerFile()) {
    return;
  }
  m_pending = Pending::List;
  m_client.startList(&m_answerFile->file());
}

void TRepozit::listArrived(const QByteArray& answer) {
  EntryListAnswer list = parseEntryList(view(answer));
  if (list.empty) {
    showMessage(text(kRepositoryNoAccess));
    return;
  }
  if (list.wrongVersion) {
    showMessage(text(kRepositoryWrongVersion));
    close();
    return;
  }
  // Upload, load and delete are all enabled here; applyFilter then disables load and delete again
  // when no entry matches the filter.
  m_entries.setEntries(std::move(list.entries));
  setButtons(true, true);
  LoadDataR->setFocus();
  showEntries();
}

void TRepozit::showEntries() {
  // Filling Avto with its signals blocked and then calling AvtoChange directly fills the volumes
  // and the grid exactly once.
  const QStringList makes = m_entries.makes();
  {
    const QSignalBlocker block(Avto);
    Avto->clear();
    Avto->addItems(makes);
    // The first make is chosen; -1 when the list has no makes.
    Avto->setCurrentIndex(makes.isEmpty() ? -1 : 0);
  }
  Avto->setEnabled(!makes.isEmpty());
  EngineVl->setEnabled(!makes.isEmpty());
  AvtoChange();
}

void TRepozit::AvtoChange() {
  const QStringList volumes = m_entries.volumes(Avto->currentText());
  {
    const QSignalBlocker block(EngineVl);
    EngineVl->clear();
    EngineVl->addItems(volumes);
    EngineVl->setCurrentIndex(volumes.isEmpty() ? -1 : 0);
  }
  applyFilter();
}

void TRepozit::EngineVlChange() {
  applyFilter();
}

void TRepozit::applyFilter() {
  // The grid is rebuilt from scratch. Setting the row count to 0 first drops the old items, then
  // each match gets one row with ID, author and note, selectable but not editable.
  m_shown = m_entries.size() == 0 ? std::vector<std::size_t>()
                                  : m_entries.matching(Avto->currentText(), EngineVl->currentText());
  DBGrid->setRowCount(0);
  DBGrid->setRowCount(static_cast<int>(m_shown.size()));
  for (int row = 0; row < DBGrid->rowCount(); ++row) {
    const RepositoryEntry& e = m_entries.at(m_shown[static_cast<std::size_t>(row)]);
    auto* id = new QTableWidgetItem(entryText(e.ID));
    id->setTextAlignment(Qt::AlignCenter);
    auto* author = new QTableWidgetItem(entryText(e.Autor));
    auto* note = new QTableWidgetItem(entryText(e.Prim));
    // The whole note goes into the tooltip because the note column elides long text.
    note->setToolTip(note->text());
    for (QTableWidgetItem* item : {id, author, note}) {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    DBGrid->setItem(row, 0, id);
    DBGrid->setItem(row, 1, author);
    DBGrid->setItem(row, 2, note);
  }
  if (!m_shown.empty()) {
    // Selecting the first row makes selectedEntry usable without a click.
    DBGrid->setCurrentCell(0, 0);
  }
  LoadDataR->setEnabled(!m_shown.empty());
  DeleteDataR->setEnabled(!m_shown.empty());
}

// ---------------------------------------------------------------- download

void TRepozit::LoadDataRClick() {
  const RepositoryEntry* entry = selectedEntry();
  if (busy() || entry == nullptr) {
    return;
  }
  const QByteArray id = QByteArray::fromStdString(entry->ID);
  if (!startAnswerFile()) {
    return;
  }
  m_pending = Pending::Download;
  m_client.startDownload(id, &m_answerFile->file());
}

void TRepozit::downloadArrived(const QByteArray& answer) {
  const DownloadAnswer download = parseDownloadAnswer(view(answer));
  // NothingFound ends quietly; Empty, WrongVersion and BadMap show a message; only Map goes on to
  // write the file.
  switch (download.verdict) {
    case DownloadVerdict::Empty: showMessage(text(kRepositoryNoAccess)); return;
    case DownloadVerdict::WrongVersion:
      showMessage(text(kRepositoryWrongVersion));
      close();
      return;
    case DownloadVerdict::NothingFound: return;
    case DownloadVerdict::BadMap: showMessage(text(kRepositoryBadMapData)); return;
    case DownloadVerdict::Map: break;
  }
  // The map is written to a file for the loading window to open by path. After that window closes
  // the file is removed and this window closes as accepted.
  RepositoryTempFile mapFile(m_app.dataFolder(), kMapFileName);
  const QByteArray bytes(reinterpret_cast<const char*>(download.mapFile.data()),
                         static_cast<qsizetype>(download.mapFile.size()));
  if (!mapFile.createWith(bytes)) {
    showMessage(QString::fromUtf8(captions::kRepozitTempFile).arg(mapFile.path(), mapFile.errorString()));
    return;
  }
  runLoadWindow(mapFile.path());
  mapFile.remove();
  accept();
}

// ---------------------------------------------------------------- upload

void TRepozit::SaveDataRClick() {
  // The question comes before any check of the file info, so a No leaves the map and its image
  // untouched.
  if (busy() || !askYesNo(text(kRepositoryUploadQuestion))) {
    return;
  }
  MapImage& map = m_app.map();
  UploadFileInfo info;
  info.author = map.fieldText(FileInfoField::Author);
  info.vehicle = map.fieldText(FileInfoField::Vehicle);
  info.note = map.fieldText(FileInfoField::Note);
  info.engineVolume = map.fieldText(FileInfoField::EngineVolume);
  // All four info texts must be present before anything is packed; the message is built from what
  // the info lacks.
  if (!uploadInfoComplete(info)) {
    showMessage(QString::fromStdString(uploadInfoMissingText(info)));
    return;
  }
  // The map goes out with the parameters the parameters window shows, as a saved file does.
  if (m_app.ParamsForm != nullptr) {
    m_app.ParamsForm->PackEEPROM();
  }
  // Magic and password code are read after PackEEPROM has run, so they go out with the packed
  // image.
  info.mapMagic = map.magic();
  info.password = map.passwordCode();
  const UploadBody body = buildUploadBody(info, map.image());
  if (!body.ok) {
    showMessage(text(body.error));
    return;
  }
  // The body file stays in m_bodyFile while the client reads it; onFinished or onFailed resets it.
  m_bodyFile = std::make_unique<RepositoryTempFile>(m_app.dataFolder(), kBodyFileName);
  if (!m_bodyFile->createWith(QByteArray(reinterpret_cast<const char*>(body.body.data()),
                                         static_cast<qsizetype>(body.body.size())))) {
    showMessage(
        QString::fromUtf8(captions::kRepozitTempFile).arg(m_bodyFile->path(), m_bodyFile->errorString()));
    m_bodyFile.reset();
    return;
  }
  m_pending = Pending::Upload;
  m_client.startUpload(&m_bodyFile->file());
}

void TRepozit::uploadAnswered(const QByteArray& answer) {
  const UploadVerdict verdict = classifyUploadAnswer(view(answer));
  showMessage(text(uploadVerdictText(verdict)));
  // Only a stored upload refreshes the list; any other verdict only shows its text.
  if (verdict == UploadVerdict::Stored) {
    refreshList();
  }
}

// ---------------------------------------------------------------- deletion

void TRepozit::DeleteDataRClick() {
  const RepositoryEntry* entry = selectedEntry();
  if (busy() || entry == nullptr) {
    return;
  }
  const QByteArray id = QByteArray::fromStdString(entry->ID);
  // The code the list carried for this entry, trimmed; empty when the service sent none.
  const std::string storedCode = trimRepositoryText(entry->Key);
  m_password.clear();
  const std::optional<QString> typed = askPassword();
  if (!typed) {
    // Closing the password window is the user's "no": nothing is deleted.
    return;
  }
  m_password = *typed;
  // The typed text is converted from UTF-8 to code page 1251, trimmed and encoded. That code is
  // what is compared and sent, not the typed text.
  const std::string code = EncodeString(trimRepositoryText(utf8ToCp1251(m_password.toStdString())));
  // A list that carries the entries' codes lets a wrong password be told at once. A service
  // that keeps its codes to itself decides alone.
  if (!storedCode.empty() && code != storedCode) {
    m_password.clear();
    showMessage(text(kRepositoryWrongPassword));
    return;
  }
  m_pending = Pending::Delete;
  // m_password is kept until deleteAnswered or onFailed clears it.
  m_client.startDelete(id, QByteArray::fromStdString(code));
}

void TRepozit::deleteAnswered(const QByteArray& answer) {
  m_password.clear();
  if (deleteAnswerSucceeded(view(answer))) {
    showMessage(text(kRepositoryDeleted));
    refreshList();
  } else {
    showMessage(text(kRepositoryDeleteFailed));
  }
}

// ---------------------------------------------------------------- exchange events

bool TRepozit::startAnswerFile() {
  // Each exchange makes a fresh answer file and replaces any earlier one. On failure the pointer
  // is reset, so takeAnswer finds none.
  m_answerFile = std::make_unique<RepositoryTempFile>(m_app.dataFolder(), kAnswerFileName);
  if (m_answerFile->create()) {
    return true;
  }
  showMessage(
      QString::fromUtf8(captions::kRepozitTempFile).arg(m_answerFile->path(), m_answerFile->errorString()));
  m_answerFile.reset();
  return false;
}

// Reads the whole answer back and drops the file; with no file, or a failed read, the answer is
// empty.
QByteArray TRepozit::takeAnswer() {
  QByteArray answer;
  if (m_answerFile && !m_answerFile->readBack(answer)) {
    answer.clear();
  }
  m_answerFile.reset();
  return answer;
}

// Counts reports, not bytes. The maximum follows a positive total (capped at INT_MAX), each call
// raises the value by 1 up to the maximum, and the value returns to 0 once received equals total.
// With a total of 500, three reports show 3 of 500.
void TRepozit::onProgress(qint64 received, qint64 total) {
  if (total > 0) {
    Progress->setMaximum(static_cast<int>(std::min<qint64>(total, INT_MAX)));
  }
  Progress->setValue(std::min(Progress->value() + 1, Progress->maximum()));
  if (received == total) {
    Progress->setValue(0);
  }
}

void TRepozit::onFinished(RepositoryMode mode, const QByteArray& answer) {
  // Cleared before the handlers run, so a handler can start the next exchange through refreshList.
  m_pending = Pending::None;
  switch (mode) {
    case RepositoryMode::List: listArrived(takeAnswer()); break;
    case RepositoryMode::Download: downloadArrived(takeAnswer()); break;
    // Upload and deletion answers come in `answer` itself; list and download answers come from the
    // answer file.
    case RepositoryMode::Upload:
      m_bodyFile.reset();
      uploadAnswered(answer);
      break;
    case RepositoryMode::Delete: deleteAnswered(answer); break;
  }
}

// The mode is not used: every failure clears the same state and shows one message chosen by the
// kind of failure. A network failure shows the client's detail as it is.
void TRepozit::onFailed(RepositoryMode, RepositoryFailure why, const QString& detail) {
  m_pending = Pending::None;
  m_answerFile.reset();
  m_bodyFile.reset();
  m_password.clear();
  QString message;
  switch (why) {
    case RepositoryFailure::BadAddress:
      message = QString::fromUtf8(captions::kRepozitBadAddress).arg(detail);
      break;
    case RepositoryFailure::Network: message = detail; break;
    case RepositoryFailure::Timeout: message = QString::fromUtf8(captions::kRepozitTimeout); break;
    case RepositoryFailure::TooLarge: message = QString::fromUtf8(captions::kRepozitTooLarge); break;
    case RepositoryFailure::LocalFile:
      message = QString::fromUtf8(captions::kRepozitLocalFile).arg(detail);
      break;
  }
  showMessage(message);
}

}  // namespace zelt
