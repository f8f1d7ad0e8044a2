// The transfers of the calibration map window, bound to the controller sync of the core: the
// window passes the user's requests and answers, shows the questions and the marks, and
// decides nothing itself.
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "params/ParamsForm_f.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/shell_texts.h"
#include "text/sync_texts.h"

namespace zelt {

void TUOZForm::bindSync() {
  ControllerSync& sync = m_app.sync();
  sync.curvesUnkept = [this] { return m_history->unsaved(); };
  // A question raised inside the port's received-bytes handler (after a backup read) is shown
  // from the event loop: a nested loop there would hold every byte that follows.
  sync.questionOpened = [this] {
    if (m_inRequest) {
      showSyncQuestion();
    } else {
      QTimer::singleShot(0, this, [this] { showSyncQuestion(); });
    }
  };
  sync.message = [this](const std::string& text) { tell(QString::fromStdString(text)); };
  sync.curvesAcknowledged = [this](const CalibrationSet& written) {
    // Written only now: the marks say so only for content the controller acknowledged.
    if (m_app.map().calibration() == written) m_history->markController();
    updateMapMarks();
    showStatus(QString::fromUtf8(shell_text::kCurvesWritten));
    if (m_app.sync().quitAfterWrite()) {
      m_app.sync().setQuitAfterWrite(false);
      if (m_app.Main != nullptr) {
        QTimer::singleShot(0, m_app.Main, [main = m_app.Main] { main->close(); });
      }
    }
  };
  sync.writeStarted = [this](Exchange what) {
    if (what == Exchange::CurvesWrite && m_app.sync().quitAfterWrite()) {
      tell(mapsText(sync_text::kQuitWriteStarted));
    }
  };
  sync.controllerDataTaken = [this](unsigned parts) {
    if ((parts & kMapPartCurves) != 0) takeControllerCurves();
    if ((parts & kMapPartParams) != 0) {
      if (m_app.ParamsForm != nullptr) m_app.ParamsForm->paramsTakenFromController();
      showStatus(QString::fromUtf8(shell_text::kParamsRead));
    }
  };
  sync.controllerCurvesRead = [this](const CalibrationSet& curves) {
    // Kept apart from the map in memory: the comparison window offers it.
    MapImage read = m_app.map();
    read.calibration() = curves;
    m_history->setLastControllerRead(read);
  };
  connect(&m_app, &AppContext::syncChanged, this, [this] {
    updateTransferActions();
    updateMapMarks();
  });
}

void TUOZForm::showSyncQuestion() {
  ControllerSync& sync = m_app.sync();
  const SyncQuestion question = sync.question();
  if (question.kind == QuestionKind::None) return;
  const QString text = QString::fromStdString(question.text);
  bool yes = false;
  if (question.kind == QuestionKind::ParamsOutOfRange && m_app.ParamsForm != nullptr) {
    m_app.ParamsForm->questionDetails = QString::fromStdString(question.details);
    yes = m_app.ParamsForm->askQuestion(text);
    m_app.ParamsForm->questionDetails.clear();
  } else {
    if (dialogs.details) *dialogs.details = QString::fromStdString(question.details);
    yes = dialogs.ask(this, text);
    if (dialogs.details) dialogs.details->clear();
  }
  const bool was = std::exchange(m_inRequest, true);
  sync.answer(yes);
  m_inRequest = was;
}

void TUOZForm::tell(const QString& text) {
  if (m_inRequest) {
    dialogs.message(this, text);
  } else {
    QTimer::singleShot(0, this, [this, text] { dialogs.message(this, text); });
  }
}

void TUOZForm::requestExchange(Exchange what) {
  const bool was = std::exchange(m_inRequest, true);
  if (auto refusal = m_app.sync().request(what)) {
    dialogs.message(this, QString::fromStdString(*refusal));
  }
  m_inRequest = was;
  updateTransferActions();
}

void TUOZForm::LoadTableFromBlockAExecute() { requestExchange(Exchange::CurvesRead); }
void TUOZForm::LoadParamsFromBlockAExecute() { requestExchange(Exchange::ParamsRead); }
void TUOZForm::SaveTableToBlockAExecute() { requestExchange(Exchange::CurvesWrite); }
void TUOZForm::SaveParamsToBlockAExecute() { requestExchange(Exchange::ParamsWrite); }

void TUOZForm::takeControllerCurves() {
  showCharacteristic(0);
  m_history->record(mapsText(text::kStepReadController));
  m_history->markController();
  m_history->setLastControllerRead(m_app.map());
  updateTransferActions();
  // As a write says it is done, so does a read: the curves on view are the controller's now.
  showStatus(QString::fromUtf8(shell_text::kCurvesRead));
}

void TUOZForm::onTablesReceived() {
  takeControllerCurves();
}

void TUOZForm::onParametersReceived() {
  updateTransferActions();
  showStatus(QString::fromUtf8(shell_text::kParamsRead));
}

void TUOZForm::onBackupReceived() {
  updateTransferActions();
}

void TUOZForm::onTablesWritten() {
  updateTransferActions();
}

void TUOZForm::onParamsWritten() {
  showStatus(QString::fromUtf8(shell_text::kParamsWritten));
}

void TUOZForm::showStatus(const QString& text) {
  StatusBar->showMessage(text, shell_text::kStatusMessageMs);
}

void TUOZForm::onTelemetry(std::span<const std::uint8_t> /*infoPacket*/) {
  if (!SaveParamsToBlockA->isEnabled() || !SaveTableToBlockA->isEnabled()) {
    updateTransferActions();
  }
}

}  // namespace zelt
