/*
 * Shows how the map in memory differs from another map, and copies the other map's values into it.
 * The other map comes from compareWithFile, compareWithMap or compareWithParams. Each stores it in
 * m_other and calls refresh, which rebuilds m_diff and then the tree. Map files are read on a
 * worker thread, while parameter backups (.parw) are read at once. Every tree row carries an index
 * into m_diff.points and a characteristic number in item-data roles; selectedPoint and
 * updateButtons read them back. Each take runs as one step of the map window's history. A history
 * index change then refreshes the list again, while the window is visible and a map is being
 * compared.
 */
#include "CompareForm_f.h"

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/history_steps.h"
#include "maps/map_editor_state.h"
#include "maps_captions.h"
#include "sync/backup_catalog.h"
#include "text/sync_texts.h"
#include "shell/app_context.h"
#include "text/history_texts.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

constexpr int kPointRole = Qt::UserRole;               // index into the difference's points, −1 for none
constexpr int kCharacteristicRole = Qt::UserRole + 1;  // the group's characteristic, −1 for the parameters

// Formats a value with the system's decimal separator.
QString number(double value) {
  return QString::fromStdString(formatDecimal(value, systemDecimalSeparator()));
}

QPushButton* button(QWidget* parent, const char* name, std::string_view caption) {
  auto* b = new QPushButton(mapsText(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// The map window is the parent, and Qt::Tool makes this a separate tool window that the map window
// owns.
TCompareForm::TCompareForm(AppContext& app, TUOZForm& form)
    : QWidget(&form, Qt::Tool), dialogs(standardMapsDialogs()), m_app(app), m_form(form) {
  setObjectName(QStringLiteral("CompareForm"));
  setWindowTitle(mapsText(text::kCompareWindowCaption));
  buildLayout();
  // Undo and redo work here as in the map window. The list follows every step, undo and redo.
  addActions({form.UndoA, form.RedoA});
  // While the window is hidden, or nothing is compared yet, the list is not rebuilt.
  connect(&form.history().stack(), &QUndoStack::indexChanged, this, [this] {
    if (isVisible() && m_other) refresh();
  });
  // History marks can change whether a controller read exists, and ControllerB depends on that.
  connect(&form.history(), &UOZHistory::marksChanged, this, [this] { updateButtons(); });
  resize(640, 520);
  updateButtons();
}

TCompareForm::~TCompareForm() = default;

void TCompareForm::buildLayout() {
  FileB = button(this, "FileB", text::kCompareChooseFile);
  BackupB = button(this, "BackupB", text::kCompareChooseBackup);
  ControllerB = button(this, "ControllerB", text::kCompareChooseController);
  OtherName = new QLabel(this);
  OtherName->setObjectName(QStringLiteral("OtherName"));
  OtherName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  DiffTree = new QTreeWidget(this);
  DiffTree->setObjectName(QStringLiteral("DiffTree"));
  DiffTree->setHeaderLabels({mapsText(text::kCompareColumnPoint), mapsText(text::kCompareColumnOurs),
                             mapsText(text::kCompareColumnTheirs), mapsText(text::kCompareColumnDifference)});
  DiffTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  DiffTree->setUniformRowHeights(true);
  TakePointB = button(this, "TakePointB", text::kCompareTakePoint);
  TakeCurveB = button(this, "TakeCurveB", text::kCompareTakeCurve);
  TakeCharacteristicB = button(this, "TakeCharacteristicB", text::kCompareTakeCharacteristic);

  auto* sources = new QHBoxLayout;
  sources->addWidget(FileB);
  sources->addWidget(BackupB);
  sources->addWidget(ControllerB);
  sources->addStretch(1);
  auto* takes = new QHBoxLayout;
  takes->addWidget(TakePointB);
  takes->addWidget(TakeCurveB);
  takes->addWidget(TakeCharacteristicB);
  takes->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sources);
  layout->addWidget(OtherName);
  layout->addWidget(DiffTree, 1);
  layout->addLayout(takes);

  connect(FileB, &QPushButton::clicked, this, [this] { chooseFile(); });
  connect(BackupB, &QPushButton::clicked, this, [this] { chooseBackup(); });
  connect(ControllerB, &QPushButton::clicked, this, [this] { chooseController(); });
  connect(TakePointB, &QPushButton::clicked, this, [this] { takePoint(); });
  connect(TakeCurveB, &QPushButton::clicked, this, [this] { takeCurve(); });
  connect(TakeCharacteristicB, &QPushButton::clicked, this, [this] { takeCharacteristic(); });
  connect(DiffTree, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
}

// --- choosing the other map ---

void TCompareForm::chooseFile() {
  OpenFileRequest request;
  request.title = mapsText(kMapOpenDialogTitle);
  request.filters = qtNameFilters(kMapOpenDialogFilter);
  request.filterIndex = 3;
  request.defaultSuffix = QStringLiteral("zfd");
  const QString name = dialogs.openFileName(this, request);
  if (!name.isEmpty()) compareWithFile(name);
}

void TCompareForm::chooseBackup() {
  OpenFileRequest request;
  request.title = mapsText(kMapOpenDialogTitle);
  // Opens in the backup folder under the application's data folder.
  request.folder = QDir(m_app.dataFolder()).filePath(QString::fromLatin1(captions::kBackupFolder));
  request.filters = qtNameFilters(sync_text::kBackupOpenFilter);
  request.defaultSuffix = QStringLiteral("zfd");
  const QString name = dialogs.openFileName(this, request);
  if (!name.isEmpty()) compareWithFile(name);
}

void TCompareForm::chooseController() {
  const auto& read = m_form.history().lastControllerRead();
  // The controller's curves are only known after a read in this run; without one, the user is only
  // told so.
  if (!read) {
    dialogs.message(this, mapsText(text::kCompareNoControllerRead));
    return;
  }
  compareWithMap(*read, true, mapsText(text::kCompareChooseController));
}

void TCompareForm::compareWithFile(const QString& path) {
  if (QFileInfo(path).suffix().compare(QStringLiteral("parw"), Qt::CaseInsensitive) == 0) {
    // 64 bytes: read at once.
    BackupEntry entry;
    // encodeName gives the file name in the local 8-bit encoding, which std::filesystem takes as
    // the native path.
    entry.path = std::filesystem::path(QFile::encodeName(path).toStdString());
    entry.kind = BackupKind::Params;
    const BackupContent content = readBackup(entry);
    // An error text or missing parameters both end the comparison with a message, which can be
    // empty when no error text was given.
    if (!content.error.empty() || !content.params) {
      dialogs.message(this, QString::fromStdString(content.error));
      return;
    }
    compareWithParams(*content.params, QFileInfo(path).fileName());
    return;
  }
  // Read and compared on a worker thread: the windows stay responsive whatever the file system
  // does. Only the newest request's answer is shown.
  const unsigned request = ++m_request;
  m_reading = true;
  OtherName->setText(mapsText(text::kCompareLoading));
  // The worker and the finished handler share the result through a shared pointer. The worker
  // writes it before finished is emitted.
  auto result = std::make_shared<ComparedMap>();
  const std::string file = QFile::encodeName(path).toStdString();
  QThread* worker = QThread::create([result, file] { *result = readMapForCompare(file); });
  // The thread object deletes itself once it has finished, so nothing else has to keep it.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  // The receiver `this` makes the handler run in this object's thread, and the connection is
  // dropped if the form is destroyed first.
  connect(worker, &QThread::finished, this, [this, request, result, path] {
    if (request != m_request) return;
    m_reading = false;
    // On failure, the "loading" text is cleared and the previously compared map, if any, stays in
    // m_other.
    if (!result->error.empty()) {
      OtherName->clear();
      dialogs.message(this, QString::fromStdString(result->error));
      updateButtons();
      return;
    }
    compareWithMap(result->map, result->hasParams, QFileInfo(path).fileName());
  });
  worker->start();
}

void TCompareForm::compareWithMap(const MapImage& map, bool hasParams, const QString& name) {
  ++m_request;  // a file still being read is no longer wanted
  m_reading = false;
  m_other = map;
  m_otherHasParams = hasParams;
  m_otherHasCurves = true;
  OtherName->setText(name);
  refresh();
}

void TCompareForm::compareWithParams(const ParamImage& params, const QString& name) {
  ++m_request;
  m_reading = false;
  // The map in memory is copied with only its parameters replaced. Curves are then skipped in
  // refresh because m_otherHasCurves is false.
  m_other = m_app.map();
  m_other->params() = params;
  m_otherHasParams = true;
  m_otherHasCurves = false;
  OtherName->setText(name);
  refresh();
}

// --- the difference ---

void TCompareForm::refresh() {
  // With nothing compared, the difference and the tree are both empty.
  if (!m_other) {
    m_diff = {};
  } else {
    m_diff.points = m_otherHasCurves ? diffCalibrationSets(m_app.map().calibration(), m_other->calibration())
                                     : std::vector<CurvePointDifference>{};
    m_diff.params = m_otherHasParams ? diffParamImages(m_app.map().params(), m_other->params())
                                     : std::vector<ParamFieldDifference>{};
  }
  fillTree();
  Q_EMIT compared();
}

void TCompareForm::fillTree() {
  // Keeps the selection on the same point (or group) when the list is built again.
  int selectedChar = -2;
  int selectedCurve = 0;
  int selectedPosition = -1;
  if (const CurvePointDifference* d = selectedPoint()) {
    selectedChar = d->characteristic;
    selectedCurve = d->loadCurve;
    selectedPosition = d->position;
  } else if (!DiffTree->selectedItems().isEmpty()) {
    // A group or parameter row has no point index, so only its characteristic is remembered.
    selectedChar = DiffTree->selectedItems().front()->data(0, kCharacteristicRole).toInt();
  }
  // Signals are blocked so that clearing and reselecting do not run selectionChanged and move the
  // map window. updateButtons is then called by hand at the end.
  const QSignalBlocker block(DiffTree);
  DiffTree->clear();
  QTreeWidgetItem* reselect = nullptr;
  QTreeWidgetItem* group = nullptr;
  int groupChar = -1;
  int groupCount = 0;
  // A group's caption is written once its rows are counted, e.g. the characteristic's name
  // followed by " (3)".
  auto closeGroup = [&] {
    if (group != nullptr) {
      group->setText(
          0, QString::fromStdString(characteristicName(groupChar)) + QStringLiteral(" (%1)").arg(groupCount));
    }
  };
  for (std::size_t i = 0; i < m_diff.points.size(); ++i) {
    const CurvePointDifference& d = m_diff.points[i];
    // Consecutive points of the same characteristic share one group; a change of characteristic
    // opens a new group.
    if (group == nullptr || d.characteristic != groupChar) {
      closeGroup();
      group = new QTreeWidgetItem(DiffTree);
      groupChar = d.characteristic;
      groupCount = 0;
      group->setData(0, kPointRole, -1);
      group->setData(0, kCharacteristicRole, groupChar);
      group->setExpanded(true);
      if (selectedChar == groupChar && selectedPosition < 0) reselect = group;
    }
    ++groupCount;
    // x is shown as a whole number; the fraction is cut off by the cast.
    QString where = QString::number(static_cast<long long>(d.x));
    // Points on load curve 2 read as the prefix, then "2, ", then x.
    if (d.loadCurve > 0) {
      where = mapsText(kLoadCurveItemPrefix) + QString::number(d.loadCurve) + QStringLiteral(", ") + where;
    }
    auto* item =
        new QTreeWidgetItem(group, {where, number(d.ours), number(d.theirs), number(d.theirs - d.ours)});
    // The row stores its index into m_diff.points. The match below uses characteristic, curve and
    // position instead, because indexes can shift when the list is rebuilt.
    item->setData(0, kPointRole, static_cast<int>(i));
    item->setData(0, kCharacteristicRole, d.characteristic);
    if (d.characteristic == selectedChar && d.loadCurve == selectedCurve && d.position == selectedPosition) {
      reselect = item;
    }
  }
  closeGroup();
  if (!m_diff.params.empty()) {
    // Parameter rows carry -1 in both roles, so selecting one enables none of the take buttons.
    auto* params = new QTreeWidgetItem(DiffTree, {mapsText(text::kCompareParams)});
    params->setData(0, kPointRole, -1);
    params->setData(0, kCharacteristicRole, -1);
    for (const ParamFieldDifference& p : m_diff.params) {
      auto* item = new QTreeWidgetItem(params, {QString::fromStdString(p.caption), number(p.ours),
                                                number(p.theirs), number(p.theirs - p.ours)});
      item->setData(0, kPointRole, -1);
      item->setData(0, kCharacteristicRole, -1);
    }
    params->setExpanded(true);
  }
  // The "equal" row appears only when another map is compared and no difference was found.
  if (m_other && m_diff.empty()) {
    auto* equal = new QTreeWidgetItem(DiffTree, {mapsText(text::kCompareEqual)});
    equal->setData(0, kPointRole, -1);
    equal->setData(0, kCharacteristicRole, -1);
  }
  if (reselect != nullptr) {
    DiffTree->setCurrentItem(reselect);
  }
  updateButtons();
}

// The pointer points into m_diff.points, which refresh replaces, so callers copy the value before
// doing anything that may refresh.
const CurvePointDifference* TCompareForm::selectedPoint() const {
  const QList<QTreeWidgetItem*> items = DiffTree->selectedItems();
  if (items.isEmpty()) return nullptr;
  const int index = items.front()->data(0, kPointRole).toInt();
  // Group, parameter and "equal" rows store -1, which gives nullptr here.
  if (index < 0 || static_cast<std::size_t>(index) >= m_diff.points.size()) return nullptr;
  return &m_diff.points[static_cast<std::size_t>(index)];
}

void TCompareForm::updateButtons() {
  const bool point = selectedPoint() != nullptr;
  const QList<QTreeWidgetItem*> items = DiffTree->selectedItems();
  // Point rows and group rows carry a characteristic of at least 0, so either one allows taking
  // the whole characteristic.
  const bool characteristic = !items.isEmpty() && items.front()->data(0, kCharacteristicRole).toInt() >= 0;
  TakePointB->setEnabled(point);
  TakeCurveB->setEnabled(point);
  TakeCharacteristicB->setEnabled(characteristic);
  ControllerB->setEnabled(m_form.history().lastControllerRead().has_value());
}

void TCompareForm::selectionChanged() {
  updateButtons();
  // The map window shows the selected point's curve beside the other map's.
  if (const CurvePointDifference* d = selectedPoint()) {
    // The point is copied because the map window's calls below can lead to a refresh that replaces
    // m_diff.
    const CurvePointDifference target = *d;
    if (m_form.characteristic() != target.characteristic) m_form.showCharacteristic(target.characteristic);
    // On a load curve, its number is set in the map window before the point is shown.
    if (target.loadCurve > 0) m_form.RashNum->setValue(target.loadCurve);
    m_form.showPoint(target.position);
  }
}

// --- taking the other map's values ---

void TCompareForm::takePoint() {
  const CurvePointDifference* selected = selectedPoint();
  if (selected == nullptr || !m_other) return;
  const CurvePointDifference d = *selected;
  // The copy runs inside a history step. The step's index change then triggers refresh through the
  // connection made in the constructor.
  m_form.history().step(QString::fromStdString(takePointStep(d.characteristic, d.loadCurve, d.x)), [&] {
    zelt::takePoint(m_app.map().calibration(), m_other->calibration(), d.characteristic, d.loadCurve,
                    d.position);
  });
  // The map window redraws itself with the values it was given.
  m_form.refreshAfterChange();
}

void TCompareForm::takeCurve() {
  const CurvePointDifference* selected = selectedPoint();
  if (selected == nullptr || !m_other) return;
  const CurvePointDifference d = *selected;
  m_form.history().step(QString::fromStdString(takeCurveStep(d.characteristic, d.loadCurve)), [&] {
    zelt::takeCurve(m_app.map().calibration(), m_other->calibration(), d.characteristic, d.loadCurve);
  });
  m_form.refreshAfterChange();
}

void TCompareForm::takeCharacteristic() {
  const QList<QTreeWidgetItem*> items = DiffTree->selectedItems();
  if (items.isEmpty() || !m_other) return;
  // A characteristic below 0 marks a parameter row or the "equal" row, and those rows have nothing
  // to take.
  const int c = items.front()->data(0, kCharacteristicRole).toInt();
  if (c < 0) return;
  m_form.history().step(QString::fromStdString(takeCharacteristicStep(c)), [&] {
    zelt::takeCharacteristic(m_app.map().calibration(), m_other->calibration(), c);
  });
  m_form.refreshAfterChange();
}

void TCompareForm::showEvent(QShowEvent* event) {
  // The base class handles the event first; the buttons are then updated, since a controller read
  // may have happened while the window was hidden.
  QWidget::showEvent(event);
  updateButtons();
  Q_EMIT compared();  // the map window draws the other curve again
}

void TCompareForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  Q_EMIT compared();  // the map window drops the other curve
}

}  // namespace zelt
