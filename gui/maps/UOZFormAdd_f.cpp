/*
 * Runs bulk edits on whole curves and edits the map's file info. The curve controls drive a
 * BulkCurveOperations (m_ops) built over the map's calibration and the application's curve buffer.
 * The file info fields drive a FileInfoEditor (m_info) over the map. Operations that write the map
 * go through asStep, so with the editor open each becomes one undoable history step. Selection
 * changes only update m_ops and then call updateControls, which re-reads ticks, enabled states and
 * spin ranges from it. Typed file info stays in m_info until the store button. When a history step
 * touching file info is applied, m_info is reloaded from the map. Closing shows m_ops's
 * characteristic in the editor.
 */
#include "UOZFormAdd_f.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/characteristic_profile.h"
#include "maps/history_steps.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// Runs an operation of this window as one step of the map's history.
template <typename Operation>
void asStep(AppContext& app, const std::string& text, Operation operation) {
  // Without an editor window there is no history, so the operation simply runs and is not
  // recorded.
  if (app.UOZForm == nullptr) {
    operation();
    return;
  }
  // step takes the operation and runs it as one history step with the given text.
  app.UOZForm->history().step(QString::fromStdString(text), operation);
}

}  // namespace

TUOZFormAdd::TUOZFormAdd(AppContext& app, int editorCharacteristic, int hiddenTopPoints, QWidget* parent)
    : QDialog(parent),
      dialogs(standardMapsDialogs()),
      m_app(app),
      m_ops(app.map().calibration(), app.curveBuffer(), editorCharacteristic, hiddenTopPoints),
      m_info(app.map()) {
  setWindowTitle(mapsText(kBulkWindowCaption));
  buildLayout();
  fillFileInfo();
  connectControls();
  updateControls();
  if (m_app.UOZForm != nullptr) {
    // Undo and redo work here as in the map window; the file info fields follow them.
    addActions({m_app.UOZForm->UndoA, m_app.UOZForm->RedoA});
    connect(&m_app.UOZForm->history(), &UOZHistory::applied, this, [this](unsigned parts) {
      // parts is a bit mask, so only steps whose mask includes kMapPartFileInfo are handled.
      if ((parts & kMapPartFileInfo) == 0) return;
      // A fresh FileInfoEditor reads what the map now holds, and each value is copied into m_info.
      // fillFileInfo then shows it; the handlers it now triggers store the same values again.
      const FileInfoEditor stored(m_app.map());
      m_info.setAuthor(stored.author());
      m_info.setVehicleIndex(stored.vehicleIndex());
      m_info.setEngineVolumeIndex(stored.engineVolumeIndex());
      m_info.setNote(stored.note());
      m_info.setPassword(stored.password());
      fillFileInfo();
    });
  }
  // Room for the longest captions whatever the font renders like.
  resize(sizeHint() + QSize(60, 0));
}

// Shows m_info in the fields. The combo indexes are indexes into the vehicle and engine volume
// lists.
void TUOZFormAdd::fillFileInfo() {
  Autor->setText(QString::fromStdString(m_info.author()));
  Avto->setCurrentIndex(m_info.vehicleIndex());
  EngineVl->setCurrentIndex(m_info.engineVolumeIndex());
  Prim->setPlainText(QString::fromStdString(m_info.note()));
  Pass->setText(QString::fromStdString(m_info.password()));
}

void TUOZFormAdd::connectControls() {
  connect(UOZNum, &QComboBox::currentIndexChanged, this, [this](int index) { UOZNumChange(index); });
  connect(RashListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Rows are 0-based and curve numbers 1-based.
    m_ops.setTicked(RashListBox->row(item) + 1, item->checkState() == Qt::Checked);
    updateControls();
  });
  connect(RashSelectAll, &QPushButton::clicked, this, [this] {
    m_ops.selectAll();
    updateControls();
  });
  connect(RashNoAll, &QPushButton::clicked, this, [this] {
    m_ops.selectNone();
    updateControls();
  });
  connect(RashChangeOn, &QPushButton::clicked, this, [this] {
    // The value is read before the step, and its text names the characteristic and the value with
    // the system decimal separator.
    const double value = RashChangeOnValue->value();
    // The lambda captures by reference, which is valid because asStep runs it before returning.
    asStep(m_app, changeByStep(m_ops.characteristic(), value, systemDecimalSeparator()),
           [&] { m_ops.changeBy(value); });
  });
  connect(RashSetOn, &QPushButton::clicked, this, [this] {
    const double value = RashSetOnValue->value();
    asStep(m_app, setToStep(m_ops.characteristic(), value, systemDecimalSeparator()),
           [&] { m_ops.setTo(value); });
  });
  connect(RashCopyToValue, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Selecting a target only changes which copy is enabled, so no history step is made.
    m_ops.setCopyTarget(index);
    updateControls();
  });
  connect(RashCopyTo, &QPushButton::clicked, this, [this] {
    asStep(m_app, copyToStep(m_ops.characteristic(), m_ops.copyTarget()), [&] { m_ops.copyTo(); });
  });
  connect(RashAutoBuild, &QPushButton::clicked, this, [this] { RashAutoBuildClick(); });
  connect(UOZSelectClear, &QPushButton::clicked, this, [this] { UOZSelectClearClick(); });
  connect(UOZAllClear, &QPushButton::clicked, this, [this] { UOZAllClearClick(); });
  connect(RashListBox, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { RashListBoxContextMenu(pos); });
  // Called directly, outside asStep, so copying into the buffer makes no history step.
  connect(BufferCopyA, &QAction::triggered, this, [this] { m_ops.copyToBuffer(); });
  connect(BufferPasteA, &QAction::triggered, this, [this] {
    // clipboardItem is a 0-based row, so the step text names curve row + 1.
    asStep(m_app, pasteStep(m_ops.characteristic(), m_ops.clipboardItem() + 1),
           [&] { m_ops.pasteFromBuffer(); });
  });
  connect(BufferShowA, &QAction::triggered, this, [this] { BufferShowClick(); });
  connect(Autor, &QLineEdit::textEdited, this, [this](const QString& text) { AutorEdited(text); });
  connect(Avto, &QComboBox::currentIndexChanged, this, [this](int index) { m_info.setVehicleIndex(index); });
  connect(EngineVl, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_info.setEngineVolumeIndex(index); });
  connect(Prim, &QPlainTextEdit::textChanged, this, [this] { PrimChanged(); });
  connect(Pass, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_info.setPassword(text.toStdString()); });
  connect(SaveDataAdd, &QPushButton::clicked, this, [this] { SaveDataAddClick(); });
}

void TUOZFormAdd::updateControls() {
  {
    const QSignalBlocker block(UOZNum);
    UOZNum->setCurrentIndex(m_ops.characteristic());
  }
  {
    const QSignalBlocker block(RashListBox);
    for (int n = 1; n <= kLoadCurvesPerCharacteristic; ++n) {
      RashListBox->item(n - 1)->setCheckState(m_ops.ticked(n) ? Qt::Checked : Qt::Unchecked);
    }
  }
  const bool list = m_ops.listEnabled();
  RashListBox->setEnabled(list);
  RashSelectAll->setEnabled(list);
  RashNoAll->setEnabled(list);
  const bool change = m_ops.changeEnabled();
  // The casts give the initializer list one element type, QWidget*.
  for (QWidget* w : {static_cast<QWidget*>(RashChangeOn), static_cast<QWidget*>(RashChangeOnValue),
                     static_cast<QWidget*>(RashSetOn), static_cast<QWidget*>(RashSetOnValue)}) {
    w->setEnabled(change);
  }
  const bool selected = m_ops.clearSelectedEnabled();
  UOZSelectClear->setEnabled(selected);
  RashAutoBuild->setEnabled(m_ops.autoBuildEnabled());
  RashCopyToValue->setEnabled(m_ops.copyTargetEnabled());
  RashCopyTo->setEnabled(m_ops.copyToEnabled());
  // The allowed ranges come from m_ops each time. QDoubleSpinBox clamps its current value into a
  // new range.
  const ValueRange add = m_ops.changeRange();
  RashChangeOnValue->setRange(add.min, add.max);
  const ValueRange set = m_ops.setRange();
  RashSetOnValue->setRange(set.min, set.max);
}

void TUOZFormAdd::UOZNumChange(int index) {
  m_ops.setCharacteristic(index);
  updateControls();
}

void TUOZFormAdd::RashAutoBuildClick() {
  // The question is asked before the step, and the answer is passed to autoBuild, which decides
  // what to do when it is declined.
  const bool confirmed = dialogs.ask(this, mapsText(kAutoBuildQuestion));
  std::vector<std::string> messages;
  // The messages are collected inside the step and shown only after it ends.
  asStep(m_app, autoBuildStep(m_ops.characteristic()), [&] { messages = m_ops.autoBuild(confirmed); });
  updateControls();  // the end curves may have lost their ticks
  for (const std::string& text : messages) {
    dialogs.message(this, QString::fromStdString(text));
  }
}

void TUOZFormAdd::UOZSelectClearClick() {
  // Unlike clearing all, this is not followed by updateControls.
  const bool confirmed = dialogs.ask(this, mapsText(kClearSelectedQuestion));
  asStep(m_app, clearSelectedStep(m_ops.characteristic()), [&] { m_ops.clearSelected(confirmed); });
}

void TUOZFormAdd::UOZAllClearClick() {
  const bool confirmed = dialogs.ask(this, mapsText(kClearAllQuestion));
  // updateControls follows because clearing can change which controls m_ops enables.
  asStep(m_app, std::string(text::kStepClearAll), [&] { m_ops.clearAll(confirmed); });
  updateControls();
}

void TUOZFormAdd::RashListBoxContextMenu(const QPoint& pos) {
  // itemAt gives null when the click is outside every row. setClipboardItem then receives -1.
  QListWidgetItem* item = RashListBox->itemAt(pos);
  m_ops.setClipboardItem(item != nullptr ? RashListBox->row(item) : -1);
  if (item != nullptr) {
    // The clicked row becomes current, so the user sees which curve the menu acts on.
    RashListBox->setCurrentItem(item);
  }
  // pos is in viewport coordinates, so it is mapped to the screen from the viewport, not from the
  // list.
  RashListMenu->popup(RashListBox->viewport()->mapToGlobal(pos));
}

void TUOZFormAdd::BufferShowClick() {
  // bufferText gives nothing when there is nothing to show, and then no message appears.
  if (const auto text = m_ops.bufferText(systemDecimalSeparator())) {
    dialogs.message(this, QString::fromStdString(*text));
  }
}

void TUOZFormAdd::AutorEdited(const QString& text) {
  // Upper case and only what code page 1251 holds: the edit shows what will be stored.
  m_info.setAuthor(text.toStdString());
  // m_info keeps the author in its stored form. If that differs from what was typed, the edit is
  // replaced but the cursor stays at the same index; setText does not emit textEdited, so this
  // handler does not run again.
  const QString shown = QString::fromStdString(m_info.author());
  if (shown != text) {
    const int cursor = Autor->cursorPosition();
    Autor->setText(shown);
    Autor->setCursorPosition(cursor);
  }
}

void TUOZFormAdd::PrimChanged() {
  const QString text = Prim->toPlainText();
  // Text longer than kNoteMaxLength, e.g. a long paste, is cut to that many characters.
  if (text.size() > static_cast<qsizetype>(kNoteMaxLength)) {
    // Blocks textChanged so that setPlainText does not call PrimChanged again.
    const QSignalBlocker block(Prim);
    Prim->setPlainText(text.left(static_cast<qsizetype>(kNoteMaxLength)));
    Prim->moveCursor(QTextCursor::End);
  }
  // m_info always receives the text after any cut.
  m_info.setNote(Prim->toPlainText().toStdString());
}

void TUOZFormAdd::SaveDataAddClick() {
  FileInfoStoreResult result;
  // Storing is one history step. The result message is shown after the step ends.
  asStep(m_app, std::string(text::kStepFileInfo), [&] { result = m_info.store(); });
  dialogs.message(this, QString::fromStdString(result.message));
}

// accept and reject both pass through done, so the editor is updated however the dialog closes.
void TUOZFormAdd::done(int result) {
  // Back in the editor, the curves show as this window left them.
  if (m_app.UOZForm != nullptr) {
    m_app.UOZForm->showCharacteristic(m_ops.characteristic());
  }
  QDialog::done(result);
}

void TUOZFormAdd::saveScreenshots(const QString& folder) {
  // Saves an image of the dialog as TUOZFormAdd.png in folder.
  grab().save(QDir(folder).filePath(QStringLiteral("TUOZFormAdd.png")));
}

}  // namespace zelt
