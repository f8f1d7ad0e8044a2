// The controls of the parameters window and their arrangement in groups.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ParamsForm_f.h"
#include "limited_spin_edit.h"
#include "params_captions.h"
#include "text/params_texts.h"

namespace zelt {

namespace {

using params_caption::qt;

// The title goes through `qt` like every caption in this layout.
QGroupBox* group(std::string_view title, QWidget* parent) {
  auto* box = new QGroupBox(qt(title), parent);
  return box;
}

// `name` becomes the object name, so the box can be looked up by `findChild`.
QCheckBox* box(std::string_view caption, const char* name, QWidget* parent) {
  auto* check = new QCheckBox(qt(caption), parent);
  check->setObjectName(QLatin1String(name));
  return check;
}

// A labelled row of a form: the label is the field's caption from the core's table.
void addField(QFormLayout* form, LimitedSpinEdit* field) {
  // Reads the `paramField` property that `makeField` sets, so only fields built by `makeField` can
  // be passed here.
  const auto& info = paramFieldInfo(static_cast<ParamField>(field->property("paramField").toInt()));
  form->addRow(qt(info.caption), field);
}

}  // namespace

// Builds a field from the core's table entry for `field` and registers it in `m_fields`, which
// `valueField` and `showValues` rely on.
LimitedSpinEdit* TParamsForm::makeField(ParamField field) {
  const auto& info = paramFieldInfo(field);
  auto* edit = new LimitedSpinEdit(this);
  edit->setObjectName(qt(info.name));
  // `addField` reads this back to find the field's caption.
  edit->setProperty("paramField", static_cast<int>(field));
  edit->setDecimals(info.decimals);
  edit->setSingleStep(info.step);
  // These limits bound the editor; the core's range check in `markRange` is separate from them.
  edit->setLimits(info.min, info.max);
  // Leaving the field shows what the image will give back (speeds through the period code).
  edit->setStoredForm([field](double value) { return paramFieldStoredValue(field, value); });
  // The table default is shown until the constructor's `showValues` replaces it with the model's
  // value.
  edit->setExactValue(info.defaultValue);
  // The slot is the enumerator's value; the layout makes 21 fields, one for each slot of the
  // array.
  m_fields[static_cast<std::size_t>(field)] = edit;
  return edit;
}

// Two columns of groups, then the buttons, the hidden debug fields and the status bar; the
// constructor later adds the no-link mark to that bar.
void TParamsForm::buildControls() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(buildGeneralGroup());
  left->addWidget(buildCrankGroups());
  left->addWidget(buildIdleGroup());
  left->addStretch(1);
  right->addWidget(buildTemperatureGroup());
  right->addWidget(buildPressureGroup());
  right->addWidget(buildBuzzerGroup());
  right->addWidget(buildExternalGroup());
  right->addStretch(1);
  columns->addLayout(left);
  columns->addLayout(right);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(columns);
  outer->addWidget(buildButtons());
  outer->addWidget(buildDebugFields());
  // Created last; the constructor's `addPermanentWidget` call needs it to exist.
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  outer->addWidget(StatusBar);
}

QWidget* TParamsForm::buildGeneralGroup() {
  auto* g = group(params_caption::kGeneralGroup, this);
  auto* form = new QFormLayout(g);
  CylCount = new QComboBox(g);
  CylCount->setObjectName(QStringLiteral("CylCount"));
  for (int count : kCylCountItems) CylCount->addItem(QString::number(count));
  // Starts on the default model's count; `showValues` corrects it from `m_values`.
  CylCount->setCurrentIndex(cylCountIndex(ParamValues{}.CylCount));
  form->addRow(qt(text::kCylCountCaption), CylCount);
  for (ParamField f :
       {ParamField::EPHHDelay, ParamField::MaxRPM, ParamField::Oktan, ParamField::CalibrVolt}) {
    addField(form, makeField(f));
  }
  return g;
}

// The crank sensor and the Hall sensor, one group each, stacked.
QWidget* TParamsForm::buildCrankGroups() {
  auto* holder = new QWidget(this);
  auto* layout = new QVBoxLayout(holder);
  // Zero margins so the stacked groups line up with the other groups in the column.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* crank = group(params_caption::kCrankSensorGroup, holder);
  auto* crankForm = new QFormLayout(crank);
  for (ParamField f : {ParamField::DPKVTotal, ParamField::DPKVDNOVMT, ParamField::DPKVCorrection}) {
    addField(crankForm, makeField(f));
  }
  auto* hall = group(params_caption::kHallSensorGroup, holder);
  auto* hallForm = new QFormLayout(hall);
  addField(hallForm, makeField(ParamField::DHCorrection));
  layout->addWidget(crank);
  layout->addWidget(hall);
  return holder;
}

QWidget* TParamsForm::buildTemperatureGroup() {
  auto* g = group(params_caption::kTemperatureGroup, this);
  auto* form = new QFormLayout(g);
  EnableDT = box(text::kEnableDTCaption, "EnableDT", g);
  Digital_DT = box(text::kDigitalDTCaption, "Digital_DT", g);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(EnableDT);
  boxes->addWidget(Digital_DT);
  boxes->addStretch(1);
  form->addRow(boxes);
  addField(form, makeField(ParamField::DTColdLevel));
  addField(form, makeField(ParamField::DTHotLevel));
  DTHHonCheck = box(text::kDTHHonCaption, "DTHHonCheck", g);
  // The check box stands in the label place of the `DTHHon` row.
  form->addRow(DTHHonCheck, makeField(ParamField::DTHHon));
  return g;
}

QWidget* TParamsForm::buildIdleGroup() {
  auto* g = group(params_caption::kIdleGroup, this);
  auto* form = new QFormLayout(g);
  RPMHHOn = box(text::kRPMHHOnCaption, "RPMHHOn", g);
  form->addRow(RPMHHOn);
  addField(form, makeField(ParamField::RPMHH));
  addField(form, makeField(ParamField::MaxUOZHH));
  return g;
}

QWidget* TParamsForm::buildPressureGroup() {
  auto* g = group(params_caption::kPressureGroup, this);
  auto* form = new QFormLayout(g);
  for (ParamField f : {ParamField::DADNU, ParamField::DADOffset1, ParamField::DADOffset16}) {
    addField(form, makeField(f));
  }
  AutoCalibrDAD = box(text::kAutoCalibrDADCaption, "AutoCalibrDAD", g);
  form->addRow(AutoCalibrDAD);
  return g;
}

QWidget* TParamsForm::buildBuzzerGroup() {
  auto* g = group(params_caption::kBuzzerGroup, this);
  auto* form = new QFormLayout(g);
  BuzzTemp = box(text::kBuzzTempCaption, "BuzzTemp", g);
  BuzzNapr = box(text::kBuzzNaprCaption, "BuzzNapr", g);
  BuzzRPM = box(text::kBuzzRPMCaption, "BuzzRPM", g);
  // Each buzzer box sits beside its threshold field; `applyEnabling` decides whether that field is
  // enabled.
  form->addRow(BuzzTemp, makeField(ParamField::BuzzTempValue));
  form->addRow(BuzzNapr, makeField(ParamField::BuzzNaprValue));
  form->addRow(BuzzRPM, makeField(ParamField::BuzzRPMValue));
  return g;
}

QWidget* TParamsForm::buildExternalGroup() {
  auto* g = group(text::kExternalSwitchingCaption, this);
  auto* grid = new QHBoxLayout(g);

  // Builds a two-button choice box whose button ids 0 and 1 match the values `Ext2Group` and
  // `Ext1Group` store.
  auto choice = [g](const char* name, std::string_view first, std::string_view second, QRadioButton*& a,
                    QRadioButton*& b) {
    auto* holder = new QGroupBox(g);
    holder->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(holder);
    a = new QRadioButton(qt(first), holder);
    b = new QRadioButton(qt(second), holder);
    // Checked before the group exists and before `connectControls` runs, so no reaction fires.
    a->setChecked(true);
    layout->addWidget(a);
    layout->addWidget(b);
    // Made a child of the holder so `buttonsOf` can find it; a `QButtonGroup` is exclusive by
    // default.
    auto* buttons = new QButtonGroup(holder);
    buttons->addButton(a, 0);
    buttons->addButton(b, 1);
    return holder;
  };

  auto* fuel = new QVBoxLayout;
  Ext2Check = box(text::kExt2CheckCaption, "Ext2Check", g);
  Ext2Group = choice("Ext2Group", text::kExt2GroupItems[0], text::kExt2GroupItems[1], Ext2Petrol, Ext2Gas);
  fuel->addWidget(Ext2Check);
  fuel->addWidget(Ext2Group);
  auto* curves = new QVBoxLayout;
  Ext1Check = box(text::kExt1CheckCaption, "Ext1Check", g);
  Ext1Group = choice("Ext1Group", text::kExt1GroupItems[0], text::kExt1GroupItems[1], Ext1Curve1, Ext1Curve2);
  curves->addWidget(Ext1Check);
  curves->addWidget(Ext1Group);
  grid->addLayout(fuel);
  grid->addLayout(curves);
  return g;
}

QWidget* TParamsForm::buildButtons() {
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  ParamsDop_B = new QPushButton(qt(text::kParamsDopCaption), holder);
  ParamsDop_B->setObjectName(QStringLiteral("ParamsDop_B"));
  LoadParams_B = new QPushButton(qt(text::kLoadParamsCommand), holder);
  LoadParams_B->setObjectName(QStringLiteral("LoadParams_B"));
  LoadParams_B->setToolTip(qt(text::kLoadParamsHint));
  SaveParams_B = new QPushButton(qt(text::kSaveParamsCommand), holder);
  SaveParams_B->setObjectName(QStringLiteral("SaveParams_B"));
  SaveParams_B->setToolTip(qt(text::kSaveParamsHint));
  row->addWidget(ParamsDop_B);
  row->addStretch(1);
  row->addWidget(LoadParams_B);
  row->addWidget(SaveParams_B);

  // The commands' shortcuts, while this window is the active one; a disabled button ignores them.
  LoadParamsA = new QAction(qt(text::kLoadParamsCommand), this);
  LoadParamsA->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  SaveParamsA = new QAction(qt(text::kSaveParamsCommand), this);
  SaveParamsA->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
  addAction(LoadParamsA);
  addAction(SaveParamsA);
  // The action clicks the button, and a disabled button ignores a click; the button as context
  // ends the connection together with it.
  connect(LoadParamsA, &QAction::triggered, LoadParams_B, [this] { LoadParams_B->click(); });
  connect(SaveParamsA, &QAction::triggered, SaveParams_B, [this] { SaveParams_B->click(); });
  return holder;
}

// `Debug1` and `Debug2` are packed and unpacked but never shown: their holder stays hidden, so
// the user can neither see nor reach them.
QWidget* TParamsForm::buildDebugFields() {
  auto* holder = new QWidget(this);
  holder->setObjectName(QStringLiteral("DebugFields"));
  auto* form = new QFormLayout(holder);
  addField(form, makeField(ParamField::Debug1));
  addField(form, makeField(ParamField::Debug2));
  // Hidden, yet still a child with its fields, so `showValues` and packing treat them like every
  // other field.
  holder->setVisible(false);
  return holder;
}

}  // namespace zelt
