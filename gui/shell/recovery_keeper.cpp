#include "recovery_keeper.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <filesystem>

#include "MainForm_f.h"
#include "app_context.h"
#include "maps/UOZForm_f.h"
#include "maps/UOZHistory.h"
#include "params/ParamsForm_f.h"
#include "params/param_pack.h"
#include "text/history_texts.h"
#include "text/recovery_texts.h"

namespace zelt {
namespace {

QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::filesystem::path fsPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool askWithBoxes(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, qtext(recovery_text::kQuestionTitle), text, QMessageBox::NoButton,
                  parent);
  QPushButton* restore = box.addButton(qtext(recovery_text::kRestore), QMessageBox::AcceptRole);
  QPushButton* decline = box.addButton(qtext(recovery_text::kDecline), QMessageBox::RejectRole);
  box.setDefaultButton(restore);
  box.setEscapeButton(decline);
  box.exec();
  return box.clickedButton() == restore;
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(AppContext& app, QObject* parent)
    : QObject(parent),
      m_app(app),
      m_lock(QDir(app.dataFolder()).filePath(QStringLiteral("map_recovery.lock"))) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kWriteDelayMs);
  connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::writeNow);
  askRestore = [this](const QString& text) { return askWithBoxes(m_app.Main, text); };
  report = [this](const QString& text) { QMessageBox::warning(m_app.Main, QString(), text); };
}

RecoveryKeeper::~RecoveryKeeper() = default;

QString RecoveryKeeper::filePath() const {
  return QDir(m_app.dataFolder()).filePath(QString::fromLatin1(kFileName));
}

void RecoveryKeeper::start() {
  if (m_keeping || m_app.UOZForm == nullptr) return;
  // A second run of the program on the same folder neither offers nor replaces the first
  // run's file. A lock left by a killed run is taken over (its process is gone).
  m_lock.setStaleLockTime(0);
  if (!m_lock.tryLock(0)) return;
  offerFileOfLastRun();
  m_keeping = true;
  connect(&m_app.UOZForm->history(), &UOZHistory::marksChanged, this, &RecoveryKeeper::schedule);
  connect(&m_app, &AppContext::syncChanged, this, &RecoveryKeeper::schedule);
  writeNow();
}

void RecoveryKeeper::offerFileOfLastRun() {
  const QString path = filePath();
  RecoveryReadResult read = readRecoveryFile(fsPath(path));
  if (read.status == RecoveryRead::Missing) return;
  if (read.status != RecoveryRead::Ok) {
    // Never loaded half, never lost: put aside beside it for a look, and the map stays empty.
    const QString reason = QString::fromStdString(recoveryReadReason(read));
    std::string error;
    const auto aside = setRecoveryFileAside(fsPath(path), error);
    const QString text =
        aside
            ? qtext(recovery_text::kSetAside).arg(path, reason, QFile::decodeName(aside->c_str()))
            : qtext(recovery_text::kSetAsideFailed).arg(path, reason, QString::fromLocal8Bit(error.c_str()));
    if (report) report(text);
    return;
  }
  const RecoveryState& state = read.state;
  const std::string description = state.origin.description();
  QStringList marks;
  if (state.curvesUnkept || state.paramsUnkept) marks << qtext(text::kUnsavedMark);
  if (state.differsFromController()) marks << qtext(text::kDiffersFromControllerMark);
  const QString question =
      qtext(recovery_text::kQuestion)
          .arg(description.empty() ? qtext(recovery_text::kUnnamedMap) : QString::fromStdString(description),
               marks.isEmpty() ? qtext(recovery_text::kNoMarks) : marks.join(QStringLiteral("\n")));
  if (askRestore && askRestore(question)) {
    restore(state);
  } else {
    removeFile();
  }
}

void RecoveryKeeper::restore(const RecoveryState& state) {
  m_app.map() = state.map;
  if (state.paramsFilled && m_app.ParamsForm != nullptr) m_app.ParamsForm->UnPackEEPROM();
  m_app.sync().restore(state);
  // The history starts at the restored map: nothing before it can be undone into.
  m_app.UOZForm->history().restart(state.curvesUnkept, qtext(recovery_text::kHistoryStartRestored));
  m_app.UOZForm->refreshAfterChange();
}

RecoveryState RecoveryKeeper::current() const {
  RecoveryState state;
  state.map = m_app.map();
  ControllerSync& sync = m_app.sync();
  // The parameters window keeps its edits in its own values until a write or a save packs
  // them: the file takes them as they would be packed, without touching the map.
  if (sync.paramsFilled() && m_app.ParamsForm != nullptr) {
    PackEEPROM(m_app.ParamsForm->values(), state.map.params());
  }
  state.curvesUnkept = m_app.UOZForm != nullptr && m_app.UOZForm->history().unsaved();
  sync.fillRecovery(state);
  return state;
}

void RecoveryKeeper::schedule() {
  // Not put off again by the changes that follow: a stream of them (a drag, a read) is
  // written at least every quarter second.
  if (m_keeping && !m_timer.isActive()) m_timer.start();
}

void RecoveryKeeper::writeNow() {
  m_timer.stop();
  if (!m_keeping) return;
  const RecoveryState state = current();
  if (!state.origin.filled() && !state.paramsFilled && !state.curvesUnkept) {
    // Nothing filled the map: nothing to restore.
    removeFile();
    return;
  }
  Bytes bytes = recoveryFileBytes(state);
  if (bytes == m_written) return;
  const FileWriteResult result = writeFileAtomically(fsPath(filePath()), bytes);
  if (!result.ok) {
    m_written.clear();
    if (!m_reported && report) {
      m_reported = true;
      report(qtext(recovery_text::kNotWritten).arg(filePath(), QString::fromStdString(result.error)));
    }
    return;
  }
  m_written = std::move(bytes);
}

void RecoveryKeeper::removeFile() {
  QFile::remove(filePath());
  m_written.clear();
}

void RecoveryKeeper::finish() {
  m_timer.stop();
  if (!m_keeping) return;
  m_keeping = false;
  removeFile();
  m_lock.unlock();
}

}  // namespace zelt
