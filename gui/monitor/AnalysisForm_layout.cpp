/*
 * Builds the analysis window's widgets and wires them together: two log lists with their buttons,
 * the action row, the status line, and four pages (grid, deviations, runs, comparison). The tables
 * are created empty and filled later by the page code. Double clicks on their rows read back what
 * that code stores under Qt::UserRole: a characteristic, curve and point on the deviations page,
 * and a set and run index on the runs page. Those are turned into calls on the map editor or the
 * log viewer. All pages are given one common minimum size, so switching tabs never moves the
 * controls above them.
 */
#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AnalysisForm_f.h"
#include "LogViewForm_f.h"
#include "analysis/grid_report.h"
#include "analysis_captions.h"
#include "text/analysis_texts.h"
#include "text/log_view_texts.h"

namespace zelt {
namespace {

// Converts a UTF-8 C string from the text tables; the second overload takes a string_view with an
// explicit length, so it does not need a terminating null.
QString tr8(const char* text) {
  return QString::fromUtf8(text);
}
QString tr8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds a read-only table with one column per header and no rows. Clicks select whole rows, so
// each selected row has exactly one selected item in column 0. Row numbers are hidden, and the
// last column stretches to the table's width.
QTableWidget* makeTable(QWidget* parent, const char* name, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(QString::fromUtf8(name));
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->setVisible(false);
  // Sized to their texts and headers once filled (AnalysisForm_pages.cpp); the user may widen them.
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

}  // namespace

// Must run before anything that touches the public widget pointers, which stay null until here.
void TAnalysisForm::buildControls() {
  // Builds one labelled list with Add and Remove buttons under it. The new widgets are written
  // back through the reference parameters, so the caller's members point at them.
  auto listBox = [this](const char* title, QListWidget*& list, QPushButton*& add, QPushButton*& remove,
                        const char* name) {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(tr8(title), box));
    list = new QListWidget(box);
    list->setObjectName(QString::fromUtf8(name));
    // Extended selection allows several logs to be removed at once.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFixedHeight(90);  // the pages below keep their place whatever page is shown
    v->addWidget(list);
    auto* row = new QHBoxLayout;
    add = new QPushButton(tr8(analysis_text::kAdd), box);
    remove = new QPushButton(tr8(analysis_text::kRemove), box);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    v->addLayout(row);
    return box;
  };
  auto* lists = new QHBoxLayout;
  lists->addWidget(listBox(analysis_text::kLogs, Logs, AddLogs, RemoveLogs, "Logs"), 1);
  lists->addWidget(
      listBox(analysis_text::kBeforeLogs, BeforeLogs, AddBeforeLogs, RemoveBeforeLogs, "BeforeLogs"), 1);

  Analyze = new QPushButton(tr8(analysis_text::kAnalyze), this);
  Analyze->setObjectName(QStringLiteral("Analyze"));
  Cancel = new QPushButton(tr8(analysis_text::kCancel), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  // Disabled until an analysis is running; export stays disabled until there is a result.
  Cancel->setEnabled(false);
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  // Progress is shown as a percentage, 0 to 100.
  Progress->setRange(0, 100);
  Progress->setValue(0);
  ExportCsv = new QPushButton(tr8(analysis_text::kExportCsv), this);
  ExportCsv->setObjectName(QStringLiteral("ExportCsv"));
  ExportCsv->setEnabled(false);
  ShowOnMap = new QCheckBox(tr8(analysis_text::kShowOnMap), this);
  ShowOnMap->setObjectName(QStringLiteral("ShowOnMap"));
  ShowOnMap->setChecked(true);
  auto* actions = new QHBoxLayout;
  actions->addWidget(Analyze);
  actions->addWidget(Cancel);
  actions->addWidget(Progress, 1);
  actions->addWidget(ShowOnMap);
  actions->addWidget(ExportCsv);
  // The moments of the cell last clicked in the grid, in the log viewer.
  auto* moments = new QPushButton(QString::fromUtf8(kLogViewButtonText.data(), kLogViewButtonText.size()), this);
  moments->setObjectName(QStringLiteral("LogMomentsB"));
  // Uses the grid's "lastCell" property, three ints for characteristic, curve and point. When it
  // holds them, each main log is queued in the viewer to show that cell's moments; otherwise each
  // log is simply opened. The viewer opens queued files one at a time.
  connect(moments, &QPushButton::clicked, this, [this] {
    TLogViewForm* viewer = openLogViewer(m_app);
    const auto v = Grid->property("lastCell").toList();
    for (int i = 0; i < Logs->count(); ++i) {
      // The full path is kept under Qt::UserRole; the visible text may differ from it.
      const QString path = Logs->item(i)->data(Qt::UserRole).toString();
      if (v.size() == 3) {
        viewer->showCellMoments(path, {v[0].toInt(), v[1].toInt(), v[2].toInt()});
      } else {
        viewer->openLogs({path});
      }
    }
  });
  actions->addWidget(moments);
  Status = new QLabel(this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);
  Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));

  // The grid page.
  auto* gridPage = new QWidget(Pages);
  auto* gv = new QVBoxLayout(gridPage);
  auto* gridTop = new QHBoxLayout;
  GridCharacteristic = new QComboBox(gridPage);
  GridCharacteristic->setObjectName(QStringLiteral("GridCharacteristic"));
  // Each item's data is the characteristic number itself, so code reading the combo uses itemData,
  // not the index; the idle characteristic is listed last.
  for (int c : {0, 1, 2, 3, kIdleCharacteristic}) {
    GridCharacteristic->addItem(QString::fromStdString(characteristicName(c)), c);
  }
  GridFigure = new QComboBox(gridPage);
  GridFigure->setObjectName(QStringLiteral("GridFigure"));
  // The figure is chosen by index and cast to CellFigure, so this list must stay in the enum's
  // order.
  for (const auto text : kCellFigureTexts) GridFigure->addItem(tr8(text));
  gridTop->addWidget(new QLabel(tr8(analysis_text::kCharacteristic), gridPage));
  gridTop->addWidget(GridCharacteristic);
  gridTop->addSpacing(12);
  gridTop->addWidget(new QLabel(tr8(analysis_text::kFigure), gridPage));
  gridTop->addWidget(GridFigure);
  gridTop->addStretch(1);
  gv->addLayout(gridTop);
  Grid = new CellGridView(gridPage);
  Grid->setObjectName(QStringLiteral("Grid"));
  gv->addWidget(Grid, 1);
  GridReadout = new QLabel(tr8(analysis_text::kGridHint), gridPage);
  GridReadout->setObjectName(QStringLiteral("GridReadout"));
  GridReadout->setWordWrap(true);
  // Room for the longest readout: pointing at a cell does not move the grid.
  GridReadout->setFixedHeight(3 * GridReadout->fontMetrics().lineSpacing() + 4);
  GridReadout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  gv->addWidget(GridReadout);
  Pages->addTab(gridPage, tr8(analysis_text::kPageGrid));
  // Switching the figure only redraws the grid; nothing is recomputed.
  connect(GridFigure, &QComboBox::currentIndexChanged, this,
          [this](int i) { Grid->setFigure(static_cast<CellFigure>(i)); });

  // The deviations page.
  auto* devPage = new QWidget(Pages);
  auto* dv = new QVBoxLayout(devPage);
  auto* devTop = new QHBoxLayout;
  Tolerance = new QDoubleSpinBox(devPage);
  Tolerance->setObjectName(QStringLiteral("Tolerance"));
  // Tolerance ranges from 0 to 30 degrees in half-degree steps and starts at 1.0; every change
  // refills the deviations table.
  Tolerance->setRange(0, 30);
  Tolerance->setSingleStep(0.5);
  Tolerance->setValue(1.0);
  devTop->addWidget(new QLabel(tr8(analysis_text::kTolerance), devPage));
  devTop->addWidget(Tolerance);
  devTop->addStretch(1);
  dv->addLayout(devTop);
  Deviations =
      makeTable(devPage, "Deviations",
                {QStringLiteral("Калибровка"), QStringLiteral("Расход"), QStringLiteral("Обороты"),
                 QStringLiteral("Записей"), QStringLiteral("Время, с"), QStringLiteral("УОЗ, °"),
                 QStringLiteral("По карте, °"), QStringLiteral("Разница, °"), QStringLiteral("ОЖ, °C")});
  dv->addWidget(Deviations, 1);
  Pages->addTab(devPage, tr8(analysis_text::kPageDeviations));
  connect(Tolerance, &QDoubleSpinBox::valueChanged, this, [this] { fillDeviations(); });
  connect(Deviations, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // Column 0 holds {characteristic, curve, point}, set by fillDeviations; any other shape is
    // ignored.
    const auto v = Deviations->item(row, 0)->data(Qt::UserRole).toList();
    if (v.size() == 3) selectOnMap({v[0].toInt(), v[1].toInt(), v[2].toInt()});
  });

  // The runs page.
  Runs = makeTable(Pages, "Runs",
                   {QStringLiteral("Набор"), QStringLiteral("Журнал"), QStringLiteral("Заезд"),
                    QStringLiteral("Время, с"), QStringLiteral("Записи"), QStringLiteral("УОЗ, °"),
                    QStringLiteral("ОЖ, °C"), QStringLiteral("Напряжение, В")});
  // Several runs may be picked at once and are overlaid on the comparison chart.
  Runs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Pages->addTab(Runs, tr8(analysis_text::kPageRuns));
  connect(Runs, &QTableWidget::itemSelectionChanged, this, [this] { drawRunChart(); });
  // A double click shows the run in the log viewer, the cursors at its first and last record.
  connect(Runs, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // Column 0 holds {set, run index}: set 0 is the main result, set 1 the result before the
    // change, as written by fillRuns.
    const auto v = Runs->item(row, 0)->data(Qt::UserRole).toList();
    const AnalysisResult* r = v.value(0).toInt() == 0 ? m_after.get() : m_before.get();
    if (v.size() != 2 || r == nullptr) return;
    const auto& run = r->runs[static_cast<std::size_t>(v[1].toInt())];
    const QString path = QString::fromStdString(r->logs[static_cast<std::size_t>(run.log)].path);
    openLogViewer(m_app)->showRecords(path, run.firstRecord, run.lastRecord);
  });

  // The comparison page: the table above, the chart of the chosen runs below.
  auto* split = new QSplitter(Qt::Vertical, Pages);
  Comparison = makeTable(
      split, "Comparison",
      {QStringLiteral("Заезд"), QStringLiteral("До: число"), QStringLiteral("До: лучшее, с"),
       QStringLiteral("До: медиана, с"), QStringLiteral("После: число"), QStringLiteral("После: лучшее, с"),
       QStringLiteral("После: медиана, с"), QStringLiteral("Разница лучших, с"),
       QStringLiteral("Разница медиан, с"), QStringLiteral("Итог")});
  // One row at a time: the chart draws the kind of run in the selected row.
  Comparison->setSelectionMode(QAbstractItemView::SingleSelection);
  RunChart = new QCustomPlot(split);
  RunChart->setObjectName(QStringLiteral("RunChart"));
  RunChart->setMinimumHeight(220);
  RunChart->legend->setVisible(true);
  RunChart->xAxis->setLabel(tr8(analysis_text::kTimeAxis));
  split->addWidget(Comparison);
  split->addWidget(RunChart);
  // Only the chart has a stretch factor, so extra height in the splitter goes to the chart rather
  // than the table.
  split->setStretchFactor(1, 2);
  Pages->addTab(split, tr8(analysis_text::kPageComparison));
  connect(Comparison, &QTableWidget::itemSelectionChanged, this, [this] { drawRunChart(); });

  // Every page asks for the same room and takes what is given: showing another page neither
  // resizes the window nor moves what is above the pages.
  QSize pageMinimum;
  // Takes the largest minimum size hint over all pages, in each dimension separately.
  for (int i = 0; i < Pages->count(); ++i) pageMinimum = pageMinimum.expandedTo(Pages->widget(i)->minimumSizeHint());
  for (int i = 0; i < Pages->count(); ++i) {
    Pages->widget(i)->setMinimumSize(pageMinimum);
    Pages->widget(i)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(actions);
  layout->addWidget(Status);
  // Only the pages take extra height; the lists, actions and status keep their natural size.
  layout->addWidget(Pages, 1);
  resize(900, 680);
}

}  // namespace zelt
