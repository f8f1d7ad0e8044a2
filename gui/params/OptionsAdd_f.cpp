/*
 * Provides a modal dialog for the extra options: seven switches, plus idle-valve, power and DH4
 * output panels, each with an enable box, a signal list and threshold fields or action lists. The
 * values live in m_model, built from the map's parameters and the visible rpm maximum. The
 * controls push edits into the model, and showModel writes everything back with signals blocked.
 * Enable boxes and signal lists rerun showModel, because the chosen signal sets the fields'
 * limits, the off label and which controls are enabled. done stores the model into the parameters
 * for every kind of close and reports an edit only when something changed.
 */
#include "OptionsAdd_f.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "limited_spin_edit.h"
#include "params/encodings.h"
#include "params_captions.h"
#include "shell/app_context.h"
#include "text/params_texts.h"
#include "text/shell_texts.h"

namespace zelt {

namespace {

using params_caption::qt;
using C = OptionsAddControl;

// The limits a threshold field has before any signal is applied to it: every signal's range
// fits. The fields are disabled until their output's box is ticked, which applies a signal.
constexpr double kDesignMin = -40;
constexpr double kDesignMax = 20000;

// Starts with the wide design limits and the design value; showModel later narrows the limits for
// the chosen signal.
LimitedSpinEdit* thresholdField(const char* name, int value, QWidget* parent) {
  auto* field = new LimitedSpinEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setDecimals(0);  // whole numbers only
  field->setSingleStep(1);
  field->setLimits(kDesignMin, kDesignMax);
  field->setExactValue(value);
  return field;
}

QComboBox* signalList(const char* name, OutputPanel panel, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QLatin1String(name));
  for (OutputSignal signal : outputSignals(panel)) list->addItem(qt(outputSignalName(signal)));
  return list;
}

QComboBox* actionList(const char* name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QLatin1String(name));
  for (std::string_view item : text::kActionItems) list->addItem(qt(item));
  return list;
}

QCheckBox* box(std::string_view caption, const char* name, QWidget* parent) {
  auto* check = new QCheckBox(qt(caption), parent);
  check->setObjectName(QLatin1String(name));
  return check;
}

QFrame* panel(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// Truncates toward zero: 12.9 becomes 12 and −3.7 becomes −3.
int wholeNumber(double value) {
  return static_cast<int>(std::trunc(value));  // the fields' wide range fits an int
}

void showList(QComboBox* list, int index) {
  // Blocked so that showing the model does not fire currentIndexChanged back into the model and
  // rerun showModel.
  const QSignalBlocker blocker(list);
  // An index past the end of the list shows no selection at all.
  list->setCurrentIndex(index < list->count() ? index : -1);
}

void showBox(QCheckBox* check, bool on) {
  // Blocked for the same reason, so toggled does not write back into the model.
  const QSignalBlocker blocker(check);
  check->setChecked(on);
}

}  // namespace

TOptionsAdd::TOptionsAdd(AppContext& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_model(app.map().params(), app.options().maxRpmVisible) {
  setWindowTitle(qt(text::kOptionsAddCaption));
  setModal(true);
  buildControls();
  connectControls();
  // Runs after connectControls; the blockers keep this first display from reaching the model.
  showModel();
}

void TOptionsAdd::buildControls() {
  auto* outputs = new QHBoxLayout;
  outputs->addWidget(buildIdleValvePanel());
  outputs->addWidget(buildPowerPanel());
  outputs->addWidget(buildDh4Panel());
  // Every way of closing stores, Esc and the title bar's cross included: the window says so,
  // and its one button is a plain close.
  StoreNote = new QLabel(qt(text::kOptionsAddStoreNote), this);
  StoreNote->setObjectName(QStringLiteral("StoreNote"));
  StoreNote->setWordWrap(true);
  CloseB = new QPushButton(qt(text::kOptionsAddClose), this);
  CloseB->setObjectName(QStringLiteral("CloseB"));
  CloseB->setToolTip(qt(text::kOptionsAddCloseHint));
  // Enter in a field does not press Close through the dialog's auto-default button.
  CloseB->setAutoDefault(false);
  connect(CloseB, &QPushButton::clicked, this, &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(StoreNote, 1);
  bottom->addWidget(CloseB);
  // The window's status line: one line kept free, so a note does not resize the window.
  InputNote = new QLabel(this);
  InputNote->setObjectName(QStringLiteral("InputNote"));
  InputNote->setMinimumHeight(InputNote->fontMetrics().height());
  m_noteTimer = new QTimer(this);
  m_noteTimer->setSingleShot(true);
  connect(m_noteTimer, &QTimer::timeout, InputNote, &QLabel::clear);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buildSwitches());
  layout->addLayout(outputs);
  layout->addWidget(InputNote);
  layout->addLayout(bottom);
  // The window takes the layout's size and cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TOptionsAdd::buildSwitches() {
  auto* group = new QGroupBox(qt(params_caption::kSwitchesGroup), this);
  auto* grid = new QGridLayout(group);
  std::size_t i = 0;
  for (const auto& info : optionsAddSwitches()) {
    auto* check = box(info.caption, info.name.data(), group);
    m_switches[i] = check;
    // Four switches per row: switch 5 goes in row 1, column 1.
    grid->addWidget(check, static_cast<int>(i / 4), static_cast<int>(i % 4));
    ++i;
  }
  // The named pointers depend on the order of optionsAddSwitches(): entry k is bound to the name
  // assigned from m_switches[k].
  ManySpark = m_switches[0];
  StatSpark = m_switches[1];
  EndInverse = m_switches[2];
  EnableV = m_switches[3];
  InvertDUI = m_switches[4];
  InvertDNO = m_switches[5];
  Mode36_1 = m_switches[6];
  return group;
}

QWidget* TOptionsAdd::buildIdleValvePanel() {
  auto* frame = panel(this);
  auto* form = new QFormLayout(frame);
  // Default-constructed values give the fields their first contents until showModel fills in the
  // model's values.
  const OptionsAddValues design;
  EPHHMode = box(text::kEPHHModeCaption, "EPHHMode", frame);
  EPHHName = signalList("EPHHName", OutputPanel::IdleValve, frame);
  EPHHOn = thresholdField("EPHHOn", design.EPHHOn, frame);
  EPHHOff = thresholdField("EPHHOff", design.EPHHOff, frame);
  EPHHOffLabel = new QLabel(frame);
  EPHHOffLabel->setObjectName(QStringLiteral("EPHHOffLabel"));
  form->addRow(EPHHMode);
  form->addRow(qt(text::kSignalLabel), EPHHName);
  form->addRow(qt(text::kEPHHOnLabel), EPHHOn);
  form->addRow(EPHHOffLabel, EPHHOff);
  return frame;
}

QWidget* TOptionsAdd::buildPowerPanel() {
  auto* frame = panel(this);
  auto* form = new QFormLayout(frame);
  const OptionsAddValues design;
  AUXMode = box(text::kAUXModeCaption, "AUXMode", frame);
  AUXName = signalList("AUXName", OutputPanel::Power, frame);
  AUXData = thresholdField("AUXData", design.AUXData, frame);
  AUXActive = actionList("AUXActive", frame);
  form->addRow(AUXMode);
  form->addRow(qt(text::kSignalLabel), AUXName);
  form->addRow(qt(text::kThresholdLabel), AUXData);
  form->addRow(qt(text::kActionLabel), AUXActive);
  return frame;
}

QWidget* TOptionsAdd::buildDh4Panel() {
  auto* frame = panel(this);
  auto* form = new QFormLayout(frame);
  const OptionsAddValues design;
  DH4Mode = box(text::kDH4ModeCaption, "DH4Mode", frame);
  DH4Name = signalList("DH4Name", OutputPanel::Dh4, frame);
  DH4Data = thresholdField("DH4Data", design.DH4Data, frame);
  DH4Active = actionList("DH4Active", frame);
  form->addRow(DH4Mode);
  form->addRow(qt(text::kSignalLabel), DH4Name);
  form->addRow(qt(text::kThresholdLabel), DH4Data);
  form->addRow(qt(text::kActionLabel), DH4Active);
  return frame;
}

void TOptionsAdd::connectControls() {
  std::size_t i = 0;
  for (const auto& info : optionsAddSwitches()) {
    const OptionsAddSwitch sw = info.sw;
    // Switches only update the model: they change no limits, labels or enabling, so showModel is
    // not rerun.
    connect(m_switches[i++], &QCheckBox::toggled, this, [this, sw](bool on) { m_model.setSwitch(sw, on); });
  }
  // Boxes and signal lists apply a signal: limits, labels and enabling are shown anew.
  connect(EPHHMode, &QCheckBox::toggled, this, [this](bool on) {
    m_model.setEPHHMode(on);
    showModel();
  });
  connect(AUXMode, &QCheckBox::toggled, this, [this](bool on) {
    m_model.setAUXMode(on);
    showModel();
  });
  connect(DH4Mode, &QCheckBox::toggled, this, [this](bool on) {
    m_model.setDH4Mode(on);
    showModel();
  });
  connect(EPHHName, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_model.setEPHHName(index);
    showModel();
  });
  connect(AUXName, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_model.setAUXName(index);
    showModel();
  });
  connect(DH4Name, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_model.setDH4Name(index);
    showModel();
  });
  // Action lists also update only the model.
  connect(AUXActive, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_model.setAUXActive(index); });
  connect(DH4Active, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_model.setDH4Active(index); });
  for (LimitedSpinEdit* field : {EPHHOn, EPHHOff, AUXData, DH4Data}) {
    connect(field, &LimitedSpinEdit::inputLimited, this,
            [this, field](double typed) { showInputNote(field, typed); });
    // An engine speed goes to the controller as a period code: the field shows what comes back.
    field->setStoredForm([this, field](double value) {
      if (thresholdSignal(field) != OutputSignal::Rpm || !std::isfinite(value)) return value;
      return static_cast<double>(periodCodeToRpm(periodCode(value)));
    });
  }
  // Typed values are truncated to whole numbers before they reach the model.
  connect(EPHHOn, &LimitedSpinEdit::userChanged, this,
          [this](double v) { m_model.setEPHHOn(wholeNumber(v)); });
  connect(EPHHOff, &LimitedSpinEdit::userChanged, this,
          [this](double v) { m_model.setEPHHOff(wholeNumber(v)); });
  connect(AUXData, &LimitedSpinEdit::userChanged, this,
          [this](double v) { m_model.setAUXData(wholeNumber(v)); });
  connect(DH4Data, &LimitedSpinEdit::userChanged, this,
          [this](double v) { m_model.setDH4Data(wholeNumber(v)); });
}

void TOptionsAdd::showModel() {
  const OptionsAddValues& v = m_model.values();
  std::size_t i = 0;
  for (const auto& info : optionsAddSwitches()) showBox(m_switches[i++], switchValue(v, info.sw));

  showBox(EPHHMode, v.EPHHMode);
  showBox(AUXMode, v.AUXMode);
  showBox(DH4Mode, v.DH4Mode);
  showList(EPHHName, v.EPHHName);
  showList(AUXName, v.AUXName);
  showList(DH4Name, v.DH4Name);
  showList(AUXActive, v.AUXActive);
  showList(DH4Active, v.DH4Active);

  // Limits first: a value outside them is still shown as it is (the user's leaving crops it).
  const std::array<std::pair<LimitedSpinEdit*, C>, 4> fields = {
      {{EPHHOn, C::EPHHOn}, {EPHHOff, C::EPHHOff}, {AUXData, C::AUXData}, {DH4Data, C::DH4Data}}};
  for (const auto& [field, control] : fields) {
    // When the model gives no limits for a control, the field keeps the limits it already had.
    if (const auto limits = m_model.limits(control)) field->setLimits(limits->min, limits->max);
  }
  EPHHOn->setExactValue(v.EPHHOn);
  EPHHOff->setExactValue(v.EPHHOff);
  AUXData->setExactValue(v.AUXData);
  DH4Data->setExactValue(v.DH4Data);
  EPHHOffLabel->setText(qt(m_model.ephhOffLabel()));

  EPHHName->setEnabled(m_model.enabled(C::EPHHName));
  EPHHOn->setEnabled(m_model.enabled(C::EPHHOn));
  EPHHOff->setEnabled(m_model.enabled(C::EPHHOff));
  AUXName->setEnabled(m_model.enabled(C::AUXName));
  AUXData->setEnabled(m_model.enabled(C::AUXData));
  AUXActive->setEnabled(m_model.enabled(C::AUXActive));
  DH4Name->setEnabled(m_model.enabled(C::DH4Name));
  DH4Data->setEnabled(m_model.enabled(C::DH4Data));
  DH4Active->setEnabled(m_model.enabled(C::DH4Active));
}

std::optional<OutputSignal> TOptionsAdd::thresholdSignal(const LimitedSpinEdit* field) const {
  const OptionsAddValues& v = m_model.values();
  // Both idle-valve fields follow the one idle-valve signal list. An unknown field gets nullopt.
  if (field == EPHHOn || field == EPHHOff) return outputSignalAt(OutputPanel::IdleValve, v.EPHHName);
  if (field == AUXData) return outputSignalAt(OutputPanel::Power, v.AUXName);
  if (field == DH4Data) return outputSignalAt(OutputPanel::Dh4, v.DH4Name);
  return std::nullopt;
}

void TOptionsAdd::showInputNote(LimitedSpinEdit* field, double typed) {
  // The limits are truncated to ints before the note text is built.
  const ThresholdLimits limits{wholeNumber(field->minimumLimit()), wholeNumber(field->maximumLimit())};
  const QString note = QString::fromStdString(thresholdInputNote(typed, limits, thresholdSignal(field)));
  // An empty note changes nothing: the status line and its timer stay as they are.
  if (note.isEmpty()) return;
  InputNote->setText(note);
  // Restarting the timer gives the newest note its full time before it is cleared.
  m_noteTimer->start(shell_text::kStatusMessageMs);
  // The tooltip shows at the field's bottom-left corner, and only while the field is visible.
  if (field->isVisible()) QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
}

void TOptionsAdd::done(int result) {
  // Runs before the model is stored, so its effect on the focused field is in place when store
  // reads the model.
  LimitedSpinEdit::limitFocusedField(this);
  // The copy taken here is compared after storing, so closing without a change does not call
  // paramsEdited.
  const ParamImage before = m_app.map().params();
  m_model.store(m_app.map().params());
  if (m_app.map().params() != before) m_app.sync().paramsEdited();
  // accept, reject, Esc and the title bar's cross all end up in done, so every close stores.
  QDialog::done(result);
}

void TOptionsAdd::saveScreenshots(const QString& folder) {
  // A hidden dialog is laid out first so the grab has its proper size.
  if (!isVisible()) adjustSize();
  grab().save(QDir(folder).filePath(QStringLiteral("TOptionsAdd.png")));
}

}  // namespace zelt
