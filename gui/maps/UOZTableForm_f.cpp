/*
 * Shows the map window's characteristic as an editable table of load curves over engine speeds,
 * beside a 3-D surface of the same values. Every change (a typed cell, a button operation, a
 * paste) goes through edit(), which runs the core table function inside one step of the map
 * window's history and then has the map window redraw. The current cell follows the map window's
 * editor both ways, through followEditor() and currentCellChanged(), with m_following stopping
 * each side from echoing the other. Surface redraws are gathered into one zero-delay timer call,
 * and telemetry records outline the engine's cell through the delegate.
 */
#include "UOZTableForm_f.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/map_editor_state.h"
#include "maps/table_clipboard.h"
#include "maps_dialogs.h"
#include "shell/app_context.h"
#include "shell/settings_file.h"
#include "text/table_texts.h"
#include "uoz_surface.h"
#include "uoz_table_model.h"

namespace zelt {
namespace {

// Settings group under which the constructor restores, and closeEvent saves, the window's
// position.
constexpr const char* kGroup = "UOZTableForm";

// Draws the cells as the model says and outlines the engine's cell.
class LiveCellDelegate : public QStyledItemDelegate {
 public:
  LiveCellDelegate(UOZTableModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}
  // Draws the cell normally first, then a 3-pixel frame inset by 1 and 2 pixels so it stays inside
  // the cell; save and restore keep the pen and brush from reaching the cells drawn after it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const auto live = m_model.liveCell();
    if (live && live->first == index.row() && live->second == index.column()) {
      painter->save();
      painter->setPen(QPen(Qt::black, 3));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
      painter->restore();
    }
  }

 private:
  UOZTableModel& m_model;
};

QPushButton* button(QWidget* owner, const char* name, std::string_view caption) {
  auto* b = new QPushButton(mapsText(caption), owner);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);  // the keys stay with the table
  return b;
}

// The cell of a record on a table: the load curve of its load point (one row for a single
// curve) and the shown point nearest to its engine speed.
std::optional<std::pair<int, int>> liveCellOf(const MapTable& table, const TelemetryRecord& record) {
  // Only work modes 1 to 3 with a positive engine speed have a cell; the negated comparison also
  // rejects a NaN speed.
  const int mode = record.workMode();
  if (mode < 1 || mode > 3 || !(record.engineSpeed > 0)) return std::nullopt;
  const LiveFollowTarget target = liveFollowTarget(mode, record.flagByte, record.loadPoint);
  // A record aimed at another characteristic than the one shown outlines nothing.
  if (target.characteristic != table.characteristic() || table.columns() < 1) return std::nullopt;
  // The load curve is 1-based and is clamped into the table before becoming a row index: curve 9
  // on a 6-row table gives row 5; no load curve gives row 0.
  const int row = target.loadCurve ? std::clamp(*target.loadCurve, 1, table.rows()) - 1 : 0;
  // Nearest axis point wins; the strict comparison keeps the lower column on a tie, e.g. axis 600,
  // 800, 1000 and speed 900 gives column 1 (800).
  int best = 0;
  for (int c = 1; c < table.columns(); ++c)
    if (std::abs(table.axisValue(c) - record.engineSpeed) < std::abs(table.axisValue(best) - record.engineSpeed))
      best = c;
  return std::pair{row, best};
}

}  // namespace

TUOZTableForm::TUOZTableForm(AppContext& app, TUOZForm& form, QWidget* parent)
    : QWidget(parent, Qt::Window), m_app(app), m_form(form) {
  setObjectName(QStringLiteral("UOZTableForm"));
  setWindowTitle(mapsText(text::kTableWindowCaption));
  // The model works on the calibration held by the app's map, which is the same data the history
  // records.
  m_model = new UOZTableModel(app.map().calibration(), this);
  m_model->decimalSeparator = systemDecimalSeparator();
  // A value typed into a cell goes through typeValue, so it becomes a history step like the
  // buttons' operations.
  m_model->typed = [this](int row, int column, const QString& text) { return typeValue(row, column, text); };
  buildLayout();
  // Undo and redo of the map window work here too.
  addActions({form.UndoA, form.RedoA});
  resize(1100, 760);
  restoreWindowPosition(app.settings(), QString::fromLatin1(kGroup), *this);
  // Called last, so the table opens on the editor's characteristic, curve and point.
  followEditor();
}

TUOZTableForm::~TUOZTableForm() = default;

void TUOZTableForm::buildLayout() {
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("Table"));
  Table->setModel(m_model);
  Table->setItemDelegate(new LiveCellDelegate(*m_model, Table));
  // A contiguous selection stays one rectangle, which is what selection() reports as the bounding
  // box of the selected cells.
  Table->setSelectionMode(QAbstractItemView::ContiguousSelection);
  Table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed);
  Table->setTabKeyNavigation(true);
  Table->setWordWrap(false);
  Table->horizontalHeader()->setDefaultSectionSize(46);
  Table->horizontalHeader()->setMinimumSectionSize(30);
  Table->verticalHeader()->setDefaultSectionSize(24);
  // The filter catches the copy and paste keys before the table handles them.
  Table->installEventFilter(this);

  ArgumentEdit = new QLineEdit(QStringLiteral("1"), this);
  ArgumentEdit->setObjectName(QStringLiteral("ArgumentEdit"));
  ArgumentEdit->setMaximumWidth(70);
  CellContentBox = new QComboBox(this);
  CellContentBox->setObjectName(QStringLiteral("CellContentBox"));
  for (auto item : {text::kCellShowsValue, text::kCellShowsShare, text::kCellShowsBoth})
    CellContentBox->addItem(mapsText(item));

  SetToB = button(this, "SetToB", text::kTableSetTo);
  AddB = button(this, "AddB", text::kTableAdd);
  SubtractB = button(this, "SubtractB", text::kTableSubtract);
  PercentB = button(this, "PercentB", text::kTablePercent);
  InterpolateRowsB = button(this, "InterpolateRowsB", text::kTableInterpolateRows);
  InterpolateColumnsB = button(this, "InterpolateColumnsB", text::kTableInterpolateColumns);
  InterpolateBothB = button(this, "InterpolateBothB", text::kTableInterpolateBoth);
  SmoothB = button(this, "SmoothB", text::kTableSmooth);
  CopyB = button(this, "CopyB", text::kTableCopy);
  PasteB = button(this, "PasteB", text::kTablePaste);
  CopyB->setToolTip(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
  PasteB->setToolTip(QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText));

  const std::pair<QPushButton*, TableOperation> operations[] = {
      {SetToB, TableOperation::SetTo},
      {AddB, TableOperation::Add},
      {SubtractB, TableOperation::Subtract},
      {PercentB, TableOperation::Percent},
      {InterpolateRowsB, TableOperation::InterpolateRows},
      {InterpolateColumnsB, TableOperation::InterpolateColumns},
      {InterpolateBothB, TableOperation::InterpolateBoth},
      {SmoothB, TableOperation::Smooth},
  };
  for (const auto& [b, operation] : operations) {
    // The operation is captured by value because the array is local to this function.
    connect(b, &QPushButton::clicked, this, [this, op = operation] { runOperation(op); });
  }
  connect(CopyB, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(copyText()); });
  connect(PasteB, &QPushButton::clicked, this, [this] { pasteText(QApplication::clipboard()->text()); });
  // Applies the same analysis grid again with the newly chosen cell content.
  connect(CellContentBox, &QComboBox::currentIndexChanged, this, [this] { setVisits(m_visits); });

  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setWordWrap(true);

  Surface = new UOZSurfaceView(this);
  connect(Surface, &UOZSurfaceView::cellClicked, this, [this](int row, int column) {
    // The surface may report a cell beyond the table; both coordinates are clamped into it.
    const int r = std::clamp(row, 0, m_model->rowCount() - 1);
    Table->setCurrentIndex(m_model->index(r, std::clamp(column, 0, m_model->columnCount() - 1)));
  });

  auto* first = new QHBoxLayout;
  first->addWidget(new QLabel(mapsText(text::kCellShowsLabel), this));
  first->addWidget(CellContentBox);
  first->addSpacing(16);
  first->addWidget(new QLabel(mapsText(text::kTableArgument), this));
  first->addWidget(ArgumentEdit);
  for (QPushButton* b : {SetToB, AddB, SubtractB, PercentB}) first->addWidget(b);
  first->addStretch(1);
  auto* second = new QHBoxLayout;
  for (QPushButton* b : {InterpolateRowsB, InterpolateColumnsB, InterpolateBothB, SmoothB}) second->addWidget(b);
  second->addSpacing(16);
  second->addWidget(CopyB);
  second->addWidget(PasteB);
  second->addStretch(1);

  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->addWidget(Table);
  m_splitter->addWidget(Surface);
  m_splitter->setStretchFactor(0, 1);
  m_splitter->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(first);
  layout->addLayout(second);
  layout->addWidget(m_splitter, 1);
  layout->addWidget(MessageLabel);

  connect(Table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { currentCellChanged(); });
  connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { scheduleSurface(); });
}

void TUOZTableForm::followEditor() {
  const MapTable& table = m_model->table();
  // A different characteristic or point count needs the model rebuilt; otherwise only the values
  // are refreshed.
  const int characteristic = m_form.characteristic();
  const int columns = m_form.editor().pointCount();
  if (table.characteristic() != characteristic || table.columns() != columns) {
    m_model->show(characteristic, m_form.hiddenTopPoints());
    setVisits(m_visits);
  } else {
    m_model->valuesChanged();
  }
  // Moving the current cell fires currentChanged; the flag keeps currentCellChanged from sending
  // it back to the editor.
  if (!m_following) {
    m_following = true;
    // Load characteristics have one row per load curve, numbered from 1 in the editor.
    const int row = isLoadCharacteristic(characteristic) ? m_form.editor().loadCurve() - 1 : 0;
    const QModelIndex cell = m_model->index(row, m_form.editor().selectedPoint());
    if (cell.isValid() && Table->currentIndex() != cell) {
      // Keep a block the user selected around the editor's cell.
      const bool inSelection = Table->selectionModel()->isSelected(cell);
      Table->selectionModel()->setCurrentIndex(
          cell, inSelection ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    }
    m_following = false;
  }
  scheduleSurface();
}

void TUOZTableForm::currentCellChanged() {
  // The surface marks the current cell, so it is redrawn even when the change came from the
  // editor.
  scheduleSurface();
  const QModelIndex cell = Table->currentIndex();
  if (m_following || !cell.isValid()) return;
  m_following = true;
  // The curve spin box counts from 1, rows from 0.
  if (isLoadCharacteristic(m_model->table().characteristic()) && m_form.RashNum->value() != cell.row() + 1) {
    m_form.RashNum->setValue(cell.row() + 1);
  }
  if (m_form.editor().selectedPoint() != cell.column()) m_form.showPoint(cell.column());
  m_following = false;
}

void TUOZTableForm::showLiveCell(const TelemetryRecord& record) {
  const auto cell = liveCellOf(m_model->table(), record);
  // Records for the same cell cause no repaint.
  if (cell == m_model->liveCell()) return;
  m_model->setLiveCell(cell);
  scheduleSurface();
}

void TUOZTableForm::setVisits(std::shared_ptr<const CellGrid> grid) {
  m_visits = std::move(grid);
  // An empty combo box gives index -1, clamped to 0; indexes follow the order of the items added
  // in buildLayout.
  const auto content = static_cast<CellContent>(std::max(0, CellContentBox->currentIndex()));
  m_model->setVisits(m_visits, content);
  // Shares asked for without an analysis are reported, not as an error.
  if (content != CellContent::Value && !m_visits) showMessage(mapsText(text::kNoAnalysis), false);
}

CellRect TUOZTableForm::selection() const {
  const QModelIndexList cells = Table->selectionModel()->selectedIndexes();
  // With nothing selected the current cell is the block, or cell (0, 0) when there is none.
  if (cells.isEmpty()) {
    const QModelIndex c = Table->currentIndex();
    const int r = c.isValid() ? c.row() : 0;
    const int k = c.isValid() ? c.column() : 0;
    return {r, k, r, k};
  }
  CellRect rect{cells.front().row(), cells.front().column(), cells.front().row(), cells.front().column()};
  for (const QModelIndex& c : cells) {
    rect.top = std::min(rect.top, c.row());
    rect.bottom = std::max(rect.bottom, c.row());
    rect.left = std::min(rect.left, c.column());
    rect.right = std::max(rect.right, c.column());
  }
  return rect;
}

void TUOZTableForm::selectBlock(CellRect block) {
  // The block is clipped into the table first, so out-of-range blocks select what overlaps.
  block = m_model->table().clip(block);
  // Setting the current index also selects that cell; the block selection after it replaces that.
  Table->setCurrentIndex(m_model->index(block.top, block.left));
  Table->selectionModel()->select(
      QItemSelection(m_model->index(block.top, block.left), m_model->index(block.bottom, block.right)),
      QItemSelectionModel::ClearAndSelect);
}

bool TUOZTableForm::runOperation(TableOperation operation) {
  double argument = 0;
  // Only the four arithmetic operations read the argument; interpolation and smoothing get 0.
  const bool needsArgument = operation == TableOperation::SetTo || operation == TableOperation::Add ||
                             operation == TableOperation::Subtract || operation == TableOperation::Percent;
  if (needsArgument && !parseDecimal(ArgumentEdit->text().toStdString(), argument)) {
    // At most 24 characters of the bad text are echoed back.
    showMessage(mapsText(text::kNotANumber).arg(ArgumentEdit->text().left(24)), true);
    return false;
  }
  const CellRect block = selection();
  // The step's name is made from the table before the operation changes it.
  const QString step = QString::fromStdString(
      tableStepName(m_model->table(), block, operation, argument, systemDecimalSeparator()));
  return edit(step, [&](MapTable& table) { return applyTableOperation(table, block, operation, argument); });
}

bool TUOZTableForm::typeValue(int row, int column, const QString& text) {
  double value = 0;
  if (!parseDecimal(text.toStdString(), value)) {
    showMessage(mapsText(text::kNotANumber).arg(text.left(24)), true);
    return false;
  }
  const MapTable& table = m_model->table();
  const std::string what = std::string(text::kTableTyped) + " " + formatDecimal(value, systemDecimalSeparator());
  const QString step = QString::fromStdString(tableStepName(table, {row, column, row, column}, what, '.'));
  return edit(step, [&](MapTable& t) { return setTableCell(t, row, column, value); });
}

bool TUOZTableForm::pasteText(const QString& text) {
  ValueBlock block;
  std::string error;
  if (!parseTableText(text.toStdString(), block, error)) {
    showMessage(QString::fromStdString(error), true);
    return false;
  }
  const CellRect selected = selection();
  CellRect target = selected;
  // A multi-cell block pasted onto one selected cell names the area it covers from there: a 3-by-4
  // block at (2, 5) names rows 2 to 4, columns 5 to 8. A single value, or a larger selection,
  // names the selection itself; the paste itself still receives the selection.
  if (!(block.size() == 1 && block.front().size() == 1) && selected.cells() == 1 && !block.empty()) {
    target = {selected.top, selected.left, selected.top + static_cast<int>(block.size()) - 1,
              selected.left + static_cast<int>(block.front().size()) - 1};
  }
  const QString step =
      QString::fromStdString(tableStepName(m_model->table(), target, text::kTablePaste, systemDecimalSeparator()));
  return edit(step, [&](MapTable& table) { return pasteTableBlock(table, selected, block); });
}

QString TUOZTableForm::copyText() const {
  return QString::fromStdString(copyTableBlock(m_model->table(), selection(), systemDecimalSeparator()));
}

bool TUOZTableForm::edit(const QString& step, const std::function<TableEdit(MapTable&)>& operation) {
  TableEdit result;
  // The history step brackets the operation with begin and record; a cell change marks the curves
  // as filled by the user before the step is recorded, so the step's origin after it says so.
  m_form.history().step(step, [&] {
    result = operation(m_model->table());
    if (result.changedCells > 0) m_app.curveOrigin().edited();
  });
  // A refused operation only shows its reason; the map window is not refreshed.
  if (!result.ok) {
    showMessage(QString::fromStdString(result.error), true);
    return false;
  }
  // The editor shows the new values as they are; its redraw brings the table and surface along.
  if (result.changedCells > 0) {
    m_form.refreshAfterChange();
  } else {
    m_model->valuesChanged();
  }
  QString message = QString::fromStdString(
      clampReportText(result.clamps, m_model->table().profile(), systemDecimalSeparator()));
  // Clamps are reported when any occurred; otherwise an operation that changed no cell says so.
  if (message.isEmpty() && result.changedCells == 0) message = mapsText(text::kNothingChanged);
  // A clamp is shown in the error colour even though the edit went through.
  showMessage(message, result.clamps.any());
  return true;
}

void TUOZTableForm::showMessage(const QString& text, bool error) {
  MessageLabel->setText(text);
  MessageLabel->setStyleSheet(error ? QStringLiteral("color: #a00000") : QString());
}

void TUOZTableForm::scheduleSurface() {
  // Many signals in one event pass cause only one redraw, run once control returns to the event
  // loop.
  if (!Surface->available() || m_surfaceQueued) return;
  m_surfaceQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_surfaceQueued = false;
    redrawSurface();
  });
}

void TUOZTableForm::redrawSurface() {
  // A hidden window or an unavailable surface skips the drawing.
  if (!Surface->available() || !isVisible()) return;
  const QModelIndex c = Table->currentIndex();
  std::optional<std::pair<int, int>> current;
  if (c.isValid()) current = std::pair{c.row(), c.column()};
  Surface->show(m_model->table(), m_model->scale(), selection(), current, m_model->liveCell());
}

bool TUOZTableForm::eventFilter(QObject* watched, QEvent* event) {
  // ShortcutOverride is accepted as well, so window shortcuts do not take these keys; the action
  // runs on KeyPress only, so it runs once.
  if (watched == Table && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    const bool paste = key->matches(QKeySequence::Paste);
    if (copy || paste) {  // while a cell is edited, its editor has the keys
      event->accept();
      if (event->type() == QEvent::KeyPress) {
        if (copy) QApplication::clipboard()->setText(copyText());
        if (paste) pasteText(QApplication::clipboard()->text());
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUOZTableForm::closeEvent(QCloseEvent* event) {
  saveWindowPosition(m_app.settings(), QString::fromLatin1(kGroup), *this);
  event->accept();
}

void TUOZTableForm::saveScreenshot(const QString& path) {
  redrawSurface();
  // Lets pending layout and painting finish before the window is grabbed.
  QApplication::processEvents();
  QPixmap picture = grab();
  // The OpenGL window inside the container is not part of the widget's own picture: it is
  // rendered apart and laid over its place.
  if (auto* container = Surface->findChild<QWidget*>(QStringLiteral("Surface")); container != nullptr) {
    const QImage surface = Surface->picture(container->size());
    if (!surface.isNull()) {
      QPainter painter(&picture);
      // The surface picture is placed at the container's position in this window's coordinates.
      painter.drawImage(container->mapTo(this, QPoint(0, 0)), surface);
    }
  }
  picture.save(path);
}

}  // namespace zelt
