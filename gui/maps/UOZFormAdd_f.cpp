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
#include "maps/characteristic_profile.h"
#include "shell/app_context.h"
#include "text/maps_texts.h"

namespace zelt {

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
  // Room for the longest captions whatever the font renders like.
  resize(sizeHint() + QSize(60, 0));
}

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
  connect(RashChangeOn, &QPushButton::clicked, this, [this] { m_ops.changeBy(RashChangeOnValue->value()); });
  connect(RashSetOn, &QPushButton::clicked, this, [this] { m_ops.setTo(RashSetOnValue->value()); });
  connect(RashCopyToValue, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_ops.setCopyTarget(index);
    updateControls();
  });
  connect(RashCopyTo, &QPushButton::clicked, this, [this] { m_ops.copyTo(); });
  connect(RashAutoBuild, &QPushButton::clicked, this, [this] { RashAutoBuildClick(); });
  connect(UOZSelectClear, &QPushButton::clicked, this, [this] { UOZSelectClearClick(); });
  connect(UOZAllClear, &QPushButton::clicked, this, [this] { UOZAllClearClick(); });
  connect(RashListBox, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { RashListBoxContextMenu(pos); });
  connect(BufferCopyA, &QAction::triggered, this, [this] { m_ops.copyToBuffer(); });
  connect(BufferPasteA, &QAction::triggered, this, [this] { m_ops.pasteFromBuffer(); });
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
  for (QWidget* w : {static_cast<QWidget*>(RashChangeOn), static_cast<QWidget*>(RashChangeOnValue),
                     static_cast<QWidget*>(RashSetOn), static_cast<QWidget*>(RashSetOnValue)}) {
    w->setEnabled(change);
  }
  const bool selected = m_ops.clearSelectedEnabled();
  UOZSelectClear->setEnabled(selected);
  RashAutoBuild->setEnabled(m_ops.autoBuildEnabled());
  RashCopyToValue->setEnabled(m_ops.copyTargetEnabled());
  RashCopyTo->setEnabled(m_ops.copyToEnabled());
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
  const bool confirmed = dialogs.ask(this, mapsText(kAutoBuildQuestion));
  const std::vector<std::string> messages = m_ops.autoBuild(confirmed);
  updateControls();  // the end curves may have lost their ticks
  for (const std::string& text : messages) {
    dialogs.message(this, QString::fromStdString(text));
  }
}

void TUOZFormAdd::UOZSelectClearClick() {
  m_ops.clearSelected(dialogs.ask(this, mapsText(kClearSelectedQuestion)));
}

void TUOZFormAdd::UOZAllClearClick() {
  m_ops.clearAll(dialogs.ask(this, mapsText(kClearAllQuestion)));
  updateControls();
}

void TUOZFormAdd::RashListBoxContextMenu(const QPoint& pos) {
  QListWidgetItem* item = RashListBox->itemAt(pos);
  m_ops.setClipboardItem(item != nullptr ? RashListBox->row(item) : -1);
  if (item != nullptr) {
    RashListBox->setCurrentItem(item);
  }
  RashListMenu->popup(RashListBox->viewport()->mapToGlobal(pos));
}

void TUOZFormAdd::BufferShowClick() {
  if (const auto text = m_ops.bufferText(systemDecimalSeparator())) {
    dialogs.message(this, QString::fromStdString(*text));
  }
}

void TUOZFormAdd::AutorEdited(const QString& text) {
  // Upper case and only what code page 1251 holds: the edit shows what will be stored.
  m_info.setAuthor(text.toStdString());
  const QString shown = QString::fromStdString(m_info.author());
  if (shown != text) {
    const int cursor = Autor->cursorPosition();
    Autor->setText(shown);
    Autor->setCursorPosition(cursor);
  }
}

void TUOZFormAdd::PrimChanged() {
  const QString text = Prim->toPlainText();
  if (text.size() > static_cast<qsizetype>(kNoteMaxLength)) {
    const QSignalBlocker block(Prim);
    Prim->setPlainText(text.left(static_cast<qsizetype>(kNoteMaxLength)));
    Prim->moveCursor(QTextCursor::End);
  }
  m_info.setNote(Prim->toPlainText().toStdString());
}

void TUOZFormAdd::SaveDataAddClick() {
  const FileInfoStoreResult result = m_info.store();
  dialogs.message(this, QString::fromStdString(result.message));
}

void TUOZFormAdd::done(int result) {
  // Back in the editor, the curves show as this window left them.
  if (m_app.UOZForm != nullptr) {
    m_app.UOZForm->showCharacteristic(m_ops.characteristic());
  }
  QDialog::done(result);
}

void TUOZFormAdd::saveScreenshots(const QString& folder) {
  grab().save(QDir(folder).filePath(QStringLiteral("TUOZFormAdd.png")));
}

}  // namespace zelt
