/*
 * Keeps the window's parameter values in one `ParamValues` and moves them to and from the map's
 * parameter image: `PackEEPROM` writes them out, `UnPackEEPROM` reads them back and calls
 * `showValues`. Each user reaction changes `m_values`, tells the sync object through
 * `paramsEdited`, and then reapplies the enabling rules or shows everything again. `showValues`
 * sets the controls with their signals blocked, so showing a value never runs a reaction or marks
 * the parameters edited. The constructor installs this window as a link observer and gives the
 * sync object two hooks, one that packs and one that asks about out-of-range fields; the
 * destructor removes all three. Message boxes, questions and the extra window run through
 * replaceable function members.
 */
#include "ParamsForm_f.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolTip>

#include "OptionsAdd_f.h"
#include "limited_spin_edit.h"
#include "maps/UOZForm_f.h"
#include "params/param_pack.h"
#include "params_captions.h"
#include "shell/MainForm_f.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"
#include "text/params_texts.h"
#include "text/shell_texts.h"
#include "widgets/no_link_mark.h"

namespace zelt {

namespace {

// Group under which `restoreWindowPosition` (constructor) and `saveWindowPosition` (`saveState`)
// keep the window's place.
constexpr const char* kSettingsGroup = "ParamsForm";
// Index that `closeEvent` passes, together with 0, to the main window's `setTag`.
constexpr int kParamsFormButton = 3;

// `m_fields` has 21 slots indexed by enumerator, so this stops the build if the enum grows while
// `Debug2` is still taken as the last one; the array size has to change with it.
static_assert(static_cast<std::size_t>(ParamField::Debug2) + 1 == 21, "one value field per enumerator");

// The blocker stops `toggled` from firing, so showing a value does not run the box's reaction or
// call `paramsEdited`.
void setChecked(QCheckBox* box, bool checked) {
  const QSignalBlocker blocker(box);
  box->setChecked(checked);
}

// Finds the `QButtonGroup` that `buildExternalGroup` creates inside each choice box; `findChild`
// gives the first one it finds, or nullptr if there is none.
QButtonGroup* buttonsOf(QGroupBox* group) {
  return group->findChild<QButtonGroup*>();
}

}  // namespace

// The order matters: the default callbacks come first, the controls must exist before
// `connectControls` wires them, and `StatusBar` must exist before the no-link mark is added to it.
TParamsForm::TParamsForm(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(params_caption::qt(text::kParamsFormCaption));
  // Default is an information box with an empty title; tests assign their own function over it.
  showMessage = [this](const QString& message) { QMessageBox::information(this, QString(), message); };
  runOptionsAdd = [](TOptionsAdd& window) { window.exec(); };
  // Cancel is the default button, so pressing Enter does not confirm; `questionDetails` is shown
  // only when it is not empty.
  askQuestion = [this](const QString& question) {
    QMessageBox box(QMessageBox::Warning, QString(), question, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    if (!questionDetails.isEmpty()) box.setDetailedText(questionDetails);
    return box.exec() == QMessageBox::Ok;
  };

  buildControls();
  connectControls();
  NoLinkLabel = new NoLinkMark(this);
  StatusBar->addPermanentWidget(NoLinkLabel);
  // The window starts as not connected; `onConnectedStateEntered` switches the mark.
  NoLinkLabel->follow(false);
  restoreWindowPosition(m_app.settings(), kSettingsGroup, *this);

  // The image starts with what the controller expects of a manager that has not read it yet.
  applyStartupDefaults(m_app.map().params());

  // Copied now and refreshed by `followOptions` whenever the application's options change.
  m_state.analyzerOn = m_app.options().oscill;
  connect(&m_app, &AppContext::optionsChanged, this, &TParamsForm::followOptions);
  // Shows the default-constructed `m_values` and applies the enabling rules for the state just
  // set.
  showValues();
  // From here on the link calls the `on*` methods; the destructor removes this observer.
  m_app.link().addObserver(this);
  // What a parameter write sends is what this window shows; the sync asks its questions.
  m_app.sync().packParams = [this] { PackEEPROM(); };
  // Returns no question when every field is in range; otherwise it returns the text that lists the
  // fields.
  m_app.sync().paramsRangeQuestion = [this]() -> std::optional<std::string> {
    const std::vector<ParamField> fields = outOfRangeFields(m_values);
    if (fields.empty()) return std::nullopt;
    return outOfRangeQuestion(m_values, fields);
  };
  // No write while another exchange runs; the button follows.
  connect(&m_app, &AppContext::syncChanged, this, &TParamsForm::applyWriteEnabling);
  // The map window may be absent; when it is present, the save button follows its write action's
  // enabled state.
  if (m_app.UOZForm != nullptr) {
    connect(m_app.UOZForm->SaveParamsToBlockA, &QAction::changed, this, &TParamsForm::applyWriteEnabling);
  }
}

// Both hooks capture `this`, so they are cleared before the window goes away.
TParamsForm::~TParamsForm() {
  m_app.sync().packParams = nullptr;
  m_app.sync().paramsRangeQuestion = nullptr;
  m_app.link().removeObserver(this);
}

// Indexes `m_fields` by enumerator value; a slot is filled only when `makeField` has been called
// for that field.
LimitedSpinEdit* TParamsForm::valueField(ParamField field) const {
  return m_fields[static_cast<std::size_t>(field)];
}

void TParamsForm::connectControls() {
  // `activated` fires only on a user's choice, so `setCurrentIndex` in `showValues` does not reach
  // `CylCountChange`.
  connect(CylCount, &QComboBox::activated, this, &TParamsForm::CylCountChange);
  for (const auto& info : paramFields()) {
    const ParamField field = info.field;
    // `userChanged` stores the value; `inputLimited` only explains why a typed value was cropped.
    connect(valueField(field), &LimitedSpinEdit::userChanged, this,
            [this, field](double value) { fieldChanged(field, value); });
    connect(valueField(field), &LimitedSpinEdit::inputLimited, this,
            [this, field](double typed) { showInputNote(field, typed); });
  }
  connect(RPMHHOn, &QCheckBox::toggled, this, &TParamsForm::RPMHHOnClick);
  connect(EnableDT, &QCheckBox::toggled, this, &TParamsForm::EnableDTClick);
  connect(Digital_DT, &QCheckBox::toggled, this, &TParamsForm::Digital_DTClick);
  connect(BuzzTemp, &QCheckBox::toggled, this, &TParamsForm::BuzzTempClick);
  connect(BuzzNapr, &QCheckBox::toggled, this, &TParamsForm::BuzzNaprClick);
  connect(BuzzRPM, &QCheckBox::toggled, this, &TParamsForm::BuzzRPMClick);
  connect(Ext2Check, &QCheckBox::toggled, this, &TParamsForm::Ext2CheckClick);
  connect(Ext1Check, &QCheckBox::toggled, this, &TParamsForm::Ext1CheckClick);
  // A choice runs its reaction when a button becomes checked, by a click or by the program.
  connect(buttonsOf(Ext2Group), &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) Ext2GroupClick(id);
  });
  connect(buttonsOf(Ext1Group), &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) Ext1GroupClick(id);
  });
  connect(AutoCalibrDAD, &QCheckBox::toggled, this, &TParamsForm::AutoCalibrDADClick);
  connect(LoadParams_B, &QPushButton::clicked, this, &TParamsForm::LoadParams_BClick);
  connect(SaveParams_B, &QPushButton::clicked, this, &TParamsForm::SaveParams_BClick);
  connect(ParamsDop_B, &QPushButton::clicked, this, &TParamsForm::ParamsDop_BClick);
}

// --- pack and unpack ---

void TParamsForm::PackEEPROM() {
  // Settles the focused field before `m_values` is read, as `confirmOutOfRangeFields` does before
  // it checks ranges.
  LimitedSpinEdit::limitFocusedField(this);
  ::zelt::PackEEPROM(m_values, m_app.map().params());
}

void TParamsForm::UnPackEEPROM() {
  // The values from before the unpack are kept so the running sensor set-up can keep what it has
  // measured.
  const ParamValues before = m_values;
  ::zelt::UnPackEEPROM(m_app.map().params(), m_values);
  if (m_state.autoCalibrDAD) keepDadMeasurements(before, m_values);
  showValues();
}

void TParamsForm::onPackParameters() {
  PackEEPROM();
}
void TParamsForm::onParametersReceived() {
  UnPackEEPROM();
  // As a write says it is done, so does a read.
  StatusBar->showMessage(QString::fromUtf8(shell_text::kParamsRead), shell_text::kStatusMessageMs);
}

void TParamsForm::paramsTakenFromController() { onParametersReceived(); }

// --- reactions ---

void TParamsForm::CylCountChange(int index) {
  // Guards the indexing into `kCylCountItems`, whatever the combo reports.
  if (index < 0 || index >= static_cast<int>(kCylCountItems.size())) return;
  const int count = kCylCountItems[static_cast<std::size_t>(index)];
  // For example, choosing the entry already shown changes nothing, sends no edit notice and shows
  // no message.
  if (count == m_values.CylCount) return;  // the same entry chosen again changes nothing
  m_values.CylCount = count;
  m_app.sync().paramsEdited();
  showMessage(params_caption::qt(text::kCylCountChangedMessage));
}

// The field already shows the value; only the model, the range mark and the edit notice follow.
void TParamsForm::fieldChanged(ParamField field, double value) {
  setParamFieldValue(m_values, field, value);
  markRange(field);
  m_app.sync().paramsEdited();
}

void TParamsForm::markRange(ParamField field) {
  LimitedSpinEdit* edit = valueField(field);
  const bool inRange = paramFieldInRange(field, paramFieldValue(m_values, field));
  // The colour goes to the text field inside, so the spin box keeps its own look.
  edit->setOutOfRangeMark(!inRange, inRange ? QString()
                                            : params_caption::qt(text::kOutOfRangeTip) +
                                                  QString::fromStdString(paramFieldRangeText(field)));
}

bool TParamsForm::confirmOutOfRangeFields() {
  LimitedSpinEdit::limitFocusedField(this);
  const std::vector<ParamField> fields = outOfRangeFields(m_values);
  // Nothing out of range means the write goes on without a question.
  if (fields.empty()) return true;
  return askQuestion(QString::fromStdString(outOfRangeQuestion(m_values, fields)));
}

void TParamsForm::RPMHHOnClick(bool checked) {
  m_values.RPMHHOn = checked;
  m_app.sync().paramsEdited();
  applyEnabling();
}

void TParamsForm::EnableDTClick(bool checked) {
  // `setEnableDT` may also change `Digital_DT`, so that box is shown again with its signals
  // blocked.
  setEnableDT(m_values, checked);
  m_app.sync().paramsEdited();
  setChecked(Digital_DT, m_values.Digital_DT);
  applyEnabling();
}

void TParamsForm::Digital_DTClick(bool checked) {
  m_values.Digital_DT = checked;
  m_app.sync().paramsEdited();
  applyEnabling();
}

void TParamsForm::BuzzTempClick(bool checked) {
  // The setter may change other values as well, so every control is shown again instead of just
  // this box.
  setBuzzTemp(m_values, checked);
  m_app.sync().paramsEdited();
  showValues();
}

void TParamsForm::BuzzNaprClick(bool checked) {
  setBuzzNapr(m_values, checked);
  m_app.sync().paramsEdited();
  showValues();
}

void TParamsForm::BuzzRPMClick(bool checked) {
  setBuzzRPM(m_values, checked);
  m_app.sync().paramsEdited();
  showValues();
}

// The external switching goes into image byte 1 at once; pack never writes that byte.
void TParamsForm::Ext2CheckClick(bool checked) {
  m_values.Ext2Check = checked;
  m_app.sync().paramsEdited();
  // The image byte is changed here because `PackEEPROM` never writes it.
  applyExt2Check(m_app.map().params(), checked);
  applyEnabling();
}

void TParamsForm::Ext1CheckClick(bool checked) {
  m_values.Ext1Check = checked;
  m_app.sync().paramsEdited();
  applyExt1Check(m_app.map().params(), checked);
  applyEnabling();
}

// `index` is the button id, 0 or 1, that `buildExternalGroup` gave the button.
void TParamsForm::Ext2GroupClick(int index) {
  m_values.Ext2Group = index;
  m_app.sync().paramsEdited();
  applyExt2Group(m_app.map().params(), index);
}

void TParamsForm::Ext1GroupClick(int index) {
  m_values.Ext1Group = index;
  m_app.sync().paramsEdited();
  applyExt1Group(m_app.map().params(), index);
}

void TParamsForm::AutoCalibrDADClick(bool checked) {
  if (checked) {
    showMessage(params_caption::qt(text::kAutoCalibrDADMessage));
    // The message comes before the set-up starts from the current values.
    m_dad.start(m_values);
  }
  // The state changes whether the box was ticked or unticked; `showValues` then locks or unlocks
  // the parameter commands through `applyEnabling`.
  m_state.autoCalibrDAD = checked;
  showValues();
}

void TParamsForm::autoCalibrHandover(const TelemetryRecord& record) {
  // Only records of a connected controller: a log played back while the box stays ticked after a
  // lost link must not rewrite the sensor set-up.
  if (!m_state.autoCalibrDAD || !m_state.connected) return;
  // `handover` returns true when it changed `m_values`; only then are the controls shown again.
  if (m_dad.handover(record.workMode(), record.mapSensorVoltage, m_values)) showValues();
}

void TParamsForm::onConnectedStateEntered() {
  m_state.connected = true;
  NoLinkLabel->follow(true);
  applyEnabling();
}

// The box is disabled but keeps its tick.
void TParamsForm::onLinkLost() {
  m_state.connected = false;
  NoLinkLabel->follow(false);
  applyEnabling();
}

void TParamsForm::followOptions() {
  m_state.analyzerOn = m_app.options().oscill;
  applyEnabling();
}

// --- buttons ---

void TParamsForm::LoadParams_BClick() {
  // With no map window, the button does nothing.
  if (m_app.UOZForm != nullptr) m_app.UOZForm->LoadParamsFromBlockAExecute();
}

void TParamsForm::onParamsWritten() {
  StatusBar->showMessage(QString::fromUtf8(shell_text::kParamsWritten), shell_text::kStatusMessageMs);
}

void TParamsForm::SaveParams_BClick() {
  if (m_app.UOZForm != nullptr) m_app.UOZForm->SaveParamsToBlockAExecute();
}

void TParamsForm::ParamsDop_BClick() {
  // The window lives on the stack, so it is gone once `runOptionsAdd` returns; it is built fresh
  // for each opening.
  TOptionsAdd window(m_app, this);
  runOptionsAdd(window);
}

// --- showing ---

void TParamsForm::showValues() {
  for (const auto& info : paramFields()) {
    valueField(info.field)->setExactValue(paramFieldValue(m_values, info.field));
    markRange(info.field);
  }
  {
    // A count missing from the list gives a negative index, and the combo keeps its current entry.
    const int index = cylCountIndex(m_values.CylCount);
    if (index >= 0) CylCount->setCurrentIndex(index);
  }
  setChecked(EnableDT, m_values.EnableDT);
  setChecked(Digital_DT, m_values.Digital_DT);
  setChecked(RPMHHOn, m_values.RPMHHOn);
  setChecked(BuzzTemp, m_values.BuzzTemp);
  setChecked(BuzzNapr, m_values.BuzzNapr);
  setChecked(BuzzRPM, m_values.BuzzRPM);
  setChecked(Ext2Check, m_values.Ext2Check);
  setChecked(Ext1Check, m_values.Ext1Check);
  // This box shows window state, not a parameter value.
  setChecked(AutoCalibrDAD, m_state.autoCalibrDAD);
  {
    // With the groups blocked, `idToggled` does not reach the Ext reactions. For example,
    // `Ext2Group` 1 checks Gas and any other value checks Petrol.
    const QSignalBlocker fuel(buttonsOf(Ext2Group));
    (m_values.Ext2Group == 1 ? Ext2Gas : Ext2Petrol)->setChecked(true);
    const QSignalBlocker curves(buttonsOf(Ext1Group));
    (m_values.Ext1Group == 1 ? Ext1Curve2 : Ext1Curve1)->setChecked(true);
  }
  applyEnabling();
}

void TParamsForm::applyEnabling() {
  // `e.window` can disable the whole window; the other flags act on single controls.
  const ParamsEnabling e = paramsEnabling(m_values, m_state);
  setEnabled(e.window);
  valueField(ParamField::MaxUOZHH)->setEnabled(e.MaxUOZHH);
  Digital_DT->setEnabled(e.Digital_DT);
  valueField(ParamField::DTHHon)->setEnabled(e.DTHHon);
  // `DTHHonCheck` is only enabled or disabled here and never stored.
  DTHHonCheck->setEnabled(e.DTHHonCheck);
  valueField(ParamField::DTColdLevel)->setEnabled(e.DTColdLevel);
  valueField(ParamField::DTHotLevel)->setEnabled(e.DTHotLevel);
  valueField(ParamField::BuzzTempValue)->setEnabled(e.BuzzTempValue);
  valueField(ParamField::BuzzNaprValue)->setEnabled(e.BuzzNaprValue);
  valueField(ParamField::BuzzRPMValue)->setEnabled(e.BuzzRPMValue);
  Ext2Group->setEnabled(e.Ext2Group);
  Ext1Group->setEnabled(e.Ext1Group);
  valueField(ParamField::DADNU)->setEnabled(e.DADNU);
  valueField(ParamField::DADOffset1)->setEnabled(e.DADOffset1);
  valueField(ParamField::DADOffset16)->setEnabled(e.DADOffset16);
  AutoCalibrDAD->setEnabled(e.AutoCalibrDAD);
  LoadParams_B->setEnabled(e.LoadParams);
  // The shortcut action follows its button, and a disabled action does not trigger.
  LoadParamsA->setEnabled(e.LoadParams);
  // The write buttons depend on the sync and on the map window as well, so they have their own
  // method, which also runs on `syncChanged`.
  applyWriteEnabling();
  // The map window's parameter actions stay locked too while the sensor set-up runs.
  if (m_app.UOZForm != nullptr) {
    m_app.UOZForm->setParameterActionsLocked(m_state.autoCalibrDAD);
  }
}

void TParamsForm::applyWriteEnabling() {
  // No write while another exchange runs, nor while the map window holds its parameter
  // actions; the button follows.
  const bool held = m_app.sync().busy() ||
                    (m_app.UOZForm != nullptr && m_app.UOZForm->SaveParamsToBlockA != nullptr &&
                     !m_app.UOZForm->SaveParamsToBlockA->isEnabled());
  // The rules' own permission and the absence of a hold must both be true.
  const bool on = paramsEnabling(m_values, m_state).SaveParams && !held;
  SaveParams_B->setEnabled(on);
  SaveParamsA->setEnabled(on);
}

// --- state ---

void TParamsForm::saveState() {
  saveWindowPosition(m_app.settings(), kSettingsGroup, *this);
}

void TParamsForm::closeEvent(QCloseEvent* event) {
  // The close is always accepted; the window's position is saved only by `saveState`.
  if (m_app.Main != nullptr) m_app.Main->setTag(kParamsFormButton, 0);
  event->accept();
}

void TParamsForm::saveScreenshots(const QString& folder) {
  const QDir dir(folder);
  // A hidden window is sized to its layout first, so the image is not empty or stale.
  if (!isVisible()) adjustSize();
  grab().save(dir.filePath(QStringLiteral("TParamsForm.png")));
  // The extra window is only built for its picture; it is never run.
  TOptionsAdd extra(m_app, this);
  extra.saveScreenshots(folder);
}

// A typed value that will not be stored as typed: why, in the status line and beside the field,
// without a box to click away.
void TParamsForm::showInputNote(ParamField field, double typed) {
  const QString decimal = QLocale().decimalPoint();
  // A single ASCII decimal point is used as it is; anything else falls back to ','. For example,
  // '.' stays '.', and a multi-character point gives ','.
  const char separator =
      decimal.size() == 1 && decimal.at(0).unicode() < 0x80 ? decimal.at(0).toLatin1() : ',';
  const QString note = QString::fromStdString(paramFieldInputNote(field, typed, separator));
  // An empty note means the field has nothing to explain.
  if (note.isEmpty()) return;
  StatusBar->showMessage(note, shell_text::kStatusMessageMs);
  LimitedSpinEdit* edit = valueField(field);
  if (edit->isVisible()) {
    // The tip appears just below the field's bottom-left corner, and only when the field can be
    // seen.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), note, edit);
  }
}

}  // namespace zelt
