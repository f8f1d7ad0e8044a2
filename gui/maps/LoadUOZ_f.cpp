/*
 * Lets the user pick which parts of one map file to load, and keeps every choice in a
 * MapLoadWindow (m_state). The widgets only show that state: each control's handler passes the
 * user's change to m_state and then calls updateControls. updateControls rewrites all widgets from
 * m_state with their signals blocked, so the rewrite never runs the handlers again. The
 * constructor has to build the widgets before it connects and fills them. The load button runs
 * m_state.load on the application's map and shows its messages. It then tells the parameter and
 * curve sides what was replaced, records one history step when the editor exists, and closes with
 * accept, or with reject on an error.
 */
#include "LoadUOZ_f.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/characteristic_profile.h"
#include "maps/history_steps.h"
#include "params/ParamsForm_f.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// The box is owned by parent. Its object name lets it be found by name with findChild.
QCheckBox* checkBox(QWidget* parent, const char* name, std::string_view caption) {
  auto* box = new QCheckBox(mapsText(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

void showState(QCheckBox* box, CheckBoxState state) {
  // Without the blocker, setChecked would emit toggled, and the handler would pass the state's own
  // value back to m_state as if the user had clicked.
  const QSignalBlocker block(box);
  box->setChecked(state.checked);
  box->setEnabled(state.enabled);
}

}  // namespace

// m_state receives the path converted with QFile::encodeName. The opener may replace sourceName or
// set historyText after construction.
TLoadUOZ::TLoadUOZ(AppContext& app, const QString& fileName, QWidget* parent)
    : QDialog(parent),
      dialogs(standardMapsDialogs()),
      m_app(app),
      m_state(QFile::encodeName(fileName).toStdString()) {
  // The name without its folders, e.g. "/maps/a.zfd" gives "a.zfd".
  sourceName = QFileInfo(fileName).fileName();
  setWindowTitle(mapsText(kLoadWindowCaption));
  buildLayout();
  connectControls();
  // Runs after connecting, which does no harm because updateControls blocks every signal it would
  // cause. It also gives each list row its first check state, since buildLayout sets none.
  updateControls();
}

void TLoadUOZ::buildLayout() {
  UOZNum = new QComboBox(this);
  UOZNum->setObjectName(QStringLiteral("UOZNum"));
  // Combo index i is the characteristic index that showCharacteristic receives and
  // shownCharacteristic returns.
  for (std::string_view item : m_state.characteristicItems()) UOZNum->addItem(mapsText(item));
  RashListBox = new QListWidget(this);
  RashListBox->setObjectName(QStringLiteral("RashListBox"));
  // Row n-1 holds load curve n. The handlers convert with row + 1.
  for (int n = 1; n <= kLoadCurvesPerCharacteristic; ++n) {
    auto* item = new QListWidgetItem(mapsText(kLoadCurveItemPrefix) + QString::number(n), RashListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  }
  // Room for 16 rows plus both frame edges and 4 pixels, e.g. 18-pixel rows and a 1-pixel frame
  // give 18*16 + 2 + 4 = 294.
  RashListBox->setMinimumHeight(RashListBox->sizeHintForRow(0) * 16 + 2 * RashListBox->frameWidth() + 4);
  SelectAllB = new QPushButton(mapsText(kSelectAllCaption), this);
  SelectAllB->setObjectName(QStringLiteral("SelectAllB"));
  SelectNoneB = new QPushButton(mapsText(kSelectNoneCaption), this);
  SelectNoneB->setObjectName(QStringLiteral("SelectNoneB"));
  LoadPusk = checkBox(this, "LoadPusk", kLoadStartCurveCaption);
  LoadHH = checkBox(this, "LoadHH", kLoadIdleCurveCaption);
  LoadTemp = checkBox(this, "LoadTemp", kLoadTemperatureCurveCaption);
  LoadCharge = checkBox(this, "LoadCharge", kLoadDwellCurveCaption);
  ParamSys = checkBox(this, "ParamSys", kLoadSystemParamsCaption);
  HARSelect = checkBox(this, "HARSelect", kLoadIntoCharacteristicCaption);
  UOZNum1 = new QComboBox(this);
  UOZNum1->setObjectName(QStringLiteral("UOZNum1"));
  for (std::string_view item : m_state.targetItems()) UOZNum1->addItem(mapsText(item));
  LoadB = new QPushButton(mapsText(kLoadSelectedCaption), this);
  LoadB->setObjectName(QStringLiteral("LoadB"));
  // With autoDefault off, pressing Enter does not press whichever of these buttons has focus.
  for (QPushButton* b : {SelectAllB, SelectNoneB, LoadB}) b->setAutoDefault(false);

  auto* selector = new QHBoxLayout;
  selector->addWidget(new QLabel(mapsText(kLoadWindowCharacteristicLabel), this));
  selector->addWidget(UOZNum, 1);
  auto* ticks = new QHBoxLayout;
  ticks->addWidget(SelectAllB);
  ticks->addWidget(SelectNoneB);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(mapsText(kLoadWindowListLabel), this));
  left->addLayout(selector);
  left->addWidget(RashListBox);
  left->addLayout(ticks);
  auto* right = new QVBoxLayout;
  for (QCheckBox* box : {LoadPusk, LoadHH, LoadTemp, LoadCharge, ParamSys, HARSelect}) right->addWidget(box);
  right->addWidget(UOZNum1);
  right->addStretch(1);
  right->addWidget(LoadB);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right);
}

void TLoadUOZ::connectControls() {
  // Every handler follows one pattern, changing m_state and then refreshing everything, because
  // one change can alter the ticks or enabled state of other controls.
  connect(UOZNum, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_state.showCharacteristic(index);
    updateControls();
  });
  connect(RashListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // QListWidget rows are 0-based and curve numbers 1-based, so row 0 is curve 1.
    m_state.setLoadCurveTicked(RashListBox->row(item) + 1, item->checkState() == Qt::Checked);
    updateControls();
  });
  connect(SelectAllB, &QPushButton::clicked, this, [this] {
    m_state.selectAll();
    updateControls();
  });
  connect(SelectNoneB, &QPushButton::clicked, this, [this] {
    m_state.selectNone();
    updateControls();
  });
  // The four single-curve boxes differ only in the slot they pass, so one loop connects them.
  const std::array<std::pair<QCheckBox*, int>, 4> singles = {
      {{LoadPusk, kStartSlot}, {LoadHH, kIdleSlot}, {LoadTemp, kTemperatureSlot}, {LoadCharge, kDwellSlot}}};
  for (const auto& [box, slot] : singles) {
    // The init-capture copies the slot number into each lambda, so each handler keeps its own slot
    // after the loop ends.
    connect(box, &QCheckBox::toggled, this, [this, slot = slot](bool on) {
      m_state.setSingleCurve(slot, on);
      updateControls();
    });
  }
  connect(ParamSys, &QCheckBox::toggled, this, [this](bool on) {
    m_state.setSystemParams(on);
    updateControls();
  });
  connect(HARSelect, &QCheckBox::toggled, this, [this](bool on) {
    m_state.setTargetSwitch(on);
    updateControls();
  });
  connect(UOZNum1, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_state.setTargetCharacteristic(index);
    updateControls();
  });
  connect(LoadB, &QPushButton::clicked, this, [this] { LoadBClick(); });
}

// Each blocker sits in its own scope, so a widget's signals are blocked only while that widget is
// set.
void TLoadUOZ::updateControls() {
  {
    const QSignalBlocker block(UOZNum);
    UOZNum->setCurrentIndex(m_state.shownCharacteristic());
    UOZNum->setEnabled(m_state.characteristicSelectorEnabled());
  }
  {
    const QSignalBlocker block(RashListBox);
    for (int n = 1; n <= kLoadCurvesPerCharacteristic; ++n) {
      RashListBox->item(n - 1)->setCheckState(m_state.loadCurveTicked(n) ? Qt::Checked : Qt::Unchecked);
    }
  }
  showState(LoadPusk, m_state.singleCurve(kStartSlot));
  showState(LoadHH, m_state.singleCurve(kIdleSlot));
  showState(LoadTemp, m_state.singleCurve(kTemperatureSlot));
  showState(LoadCharge, m_state.singleCurve(kDwellSlot));
  showState(ParamSys, m_state.systemParams());
  showState(HARSelect, m_state.targetSwitch());
  // This blocker lasts to the end of the function and covers both calls on UOZNum1.
  const QSignalBlocker block(UOZNum1);
  UOZNum1->setCurrentIndex(m_state.targetCharacteristic());
  UOZNum1->setEnabled(m_state.targetSelectorEnabled());
}

void TLoadUOZ::LoadBClick() {
  // history is null when no editor window exists. The load then runs without being recorded.
  UOZHistory* history = m_app.UOZForm != nullptr ? &m_app.UOZForm->history() : nullptr;
  // begin comes before the map changes and record after all follow-up refreshes, so the step
  // covers everything the load caused.
  if (history != nullptr) history->begin();
  const MapLoadResult result = m_state.load(m_app.map());
  // Runs before the error check, so the controls show m_state as the load left it on either path.
  updateControls();
  if (!result.error.empty()) {
    // Nothing was taken: the map stays as it was.
    dialogs.message(this, QString::fromStdString(result.error));
    reject();
    return;
  }
  // Messages that do not stop the load are shown one at a time, before the other windows are
  // updated.
  for (const std::string& text : result.messages) {
    dialogs.message(this, QString::fromStdString(text));
  }
  if (result.curvesTaken) {
    // The file is recorded as the curves' origin only when curves were actually taken.
    m_app.curveOrigin().loadedFrom(CurveSource::File, sourceName.toStdString());
  }
  if (result.paramsReplaced) m_app.sync().paramsLoaded();
  // A replaced parameter image is announced to sync and, if the parameters window exists, unpacked
  // into it.
  if (result.paramsReplaced && m_app.ParamsForm != nullptr) {
    m_app.ParamsForm->UnPackEEPROM();
  }
  if (result.refreshEditor && m_app.UOZForm != nullptr) {
    // The editor shows the characteristic the result names, or just redraws the current one when
    // none is named.
    if (result.editorCharacteristic) {
      m_app.UOZForm->showCharacteristic(*result.editorCharacteristic);
    } else {
      m_app.UOZForm->refreshCurves();
    }
  }
  if (history != nullptr) {
    // The whole load, with what the editor clamped as it showed it, is one step.
    const QString stepText =
        historyText.isEmpty()
            ? QString::fromStdString(stepWith(text::kStepLoadFile, m_state.fileName().filename().string()))
            : historyText;
    // A load that replaced the parameters records every map part; otherwise it records only the
    // edited parts.
    history->record(stepText, result.paramsReplaced ? kMapPartsAll : kMapPartsEdited);
  }
  accept();
}

void TLoadUOZ::saveScreenshots(const QString& folder) {
  // Saves an image of the dialog as TLoadUOZ.png in folder.
  grab().save(QDir(folder).filePath(QStringLiteral("TLoadUOZ.png")));
}

}  // namespace zelt
