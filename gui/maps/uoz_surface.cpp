/*
 * Draws a characteristic's table as a Qt 3-D surface, or explains why it cannot. The view first
 * checks the platform and tries an OpenGL context; only when both work does it create a
 * UOZSurfaceGraph, which holds the graph with a coloured value series, a black wireframe series
 * for the selected block and a hidden marker label. Each call to show rebuilds both series from
 * the table through surfaceRows, sets the axis ranges and the chosen point, and places the marker.
 * Clicks on the value series come back as cellClicked, while the point show chooses itself is set
 * with signals blocked.
 */
#include "uoz_surface.h"

#include <Q3DSurface>
#include <QCustom3DLabel>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QLogValue3DAxisFormatter>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QVBoxLayout>
#include <QValue3DAxis>
#include <cmath>

#include "maps/characteristic_profile.h"
#include "maps_dialogs.h"
#include "text/table_texts.h"
#include "uoz_table_model.h"

namespace zelt {

// A platform named offscreen or minimal is refused without trying OpenGL; the reason text is built
// only when a check fails.
QString surfaceUnavailableReason() {
  const QString platform = QGuiApplication::platformName();
  QString why;
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    why = mapsText(text::kSurfaceOffscreen);
  } else {
    // A probe context is made current on a hidden offscreen surface; failure of any of the three
    // steps counts as no context. Both objects are local and go away on return.
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface)) {
      why = mapsText(text::kSurfaceNoContext);
    } else {
      context.doneCurrent();
    }
  }
  // An empty why means the surface can be shown; otherwise the detail is put into the general
  // no-OpenGL text.
  return why.isEmpty() ? QString() : mapsText(text::kSurfaceNoOpenGL).arg(why);
}

QSurfaceDataArray* surfaceRows(const MapTable& table, std::optional<CellRect> block) {
  // A missing block means the whole table; either way the block is clipped to the table first.
  const CellRect b = table.clip(block.value_or(table.whole()));
  auto* rows = new QSurfaceDataArray;
  rows->reserve(b.rows() + 1);
  // Each point is x = the column's axis value, y = the cell's value, z = a row position; table
  // rows sit at z = row + 1, so row 0 is at 1.
  auto addRow = [&](int r, float z) {
    auto* row = new QSurfaceDataRow;
    row->reserve(b.columns());
    for (int c = b.left; c <= b.right; ++c)
      row->append(QSurfaceDataItem(QVector3D(static_cast<float>(table.axisValue(c)),
                                             static_cast<float>(table.value(r, c)), z)));
    rows->append(row);
  };
  // With one row, the same row is added twice at z = top + 1 minus and plus 0.3, e.g. row 0 gives
  // z 0.7 and 1.3, a ribbon 0.6 wide.
  if (b.rows() == 1) {
    // A surface needs two rows: one curve (or one selected row) becomes a narrow ribbon.
    addRow(b.top, static_cast<float>(b.top + 1) - 0.3F);
    addRow(b.top, static_cast<float>(b.top + 1) + 0.3F);
  } else {
    for (int r = b.top; r <= b.bottom; ++r) addRow(r, static_cast<float>(r + 1));
  }
  // One column is widened the same way: each row's point moves to 98.5% of its x and a copy is
  // added at 101.5%, e.g. x = 1000 becomes 985 and 1015.
  if (b.columns() == 1) {
    // Likewise one column: two points close to each other.
    for (QSurfaceDataRow* row : *rows) {
      QSurfaceDataItem item = row->front();
      const float x = item.x();
      row->front().setX(x * 0.985F);
      item.setX(x * 1.015F);
      row->append(item);
    }
  }
  // The array and its rows are on the heap; resetArray in show hands them to the data proxy, which
  // takes ownership.
  return rows;
}

// The graph and its two series: the characteristic and the selected block over it.
class UOZSurfaceGraph {
 public:
  // The x and z axes show whole numbers and y one decimal. The value series is coloured by height
  // with a gradient through the same five stops as the table, while the selection series is only a
  // black wireframe over it. The marker is a red label that faces the camera and stays hidden
  // until show gets a live cell.
  UOZSurfaceGraph() {
    graph = new Q3DSurface;
    graph->setSelectionMode(QAbstract3DGraph::SelectionItem);
    graph->activeTheme()->setType(Q3DTheme::ThemeQt);
    graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    graph->axisX()->setLabelFormat(QStringLiteral("%.0f"));
    graph->axisZ()->setLabelFormat(QStringLiteral("%.0f"));
    graph->axisY()->setLabelFormat(QStringLiteral("%.1f"));
    graph->axisZ()->setTitle(mapsText(text::kSurfaceLoadAxis));
    for (QValue3DAxis* axis : {graph->axisX(), graph->axisY(), graph->axisZ()}) axis->setTitleVisible(true);
    values = new QSurface3DSeries;
    values->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
    QLinearGradient gradient;
    for (int i = 0; i < 5; ++i) gradient.setColorAt(kScaleStops[i], tableScaleStopColour(i));
    values->setBaseGradient(gradient);
    values->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    values->setFlatShadingEnabled(true);
    selection = new QSurface3DSeries;
    selection->setDrawMode(QSurface3DSeries::DrawWireframe);
    selection->setWireframeColor(Qt::black);
    selection->setBaseColor(Qt::black);
    graph->addSeries(values);
    graph->addSeries(selection);
    live = new QCustom3DLabel;
    live->setText(QStringLiteral("◆"));
    live->setTextColor(Qt::red);
    live->setBackgroundEnabled(false);
    live->setBorderEnabled(false);
    live->setFacingCamera(true);
    live->setScaling(QVector3D(0.6F, 0.6F, 0.6F));
    live->setVisible(false);
    graph->addCustomItem(live);
  }

  Q3DSurface* graph = nullptr;
  QSurface3DSeries* values = nullptr;
  QSurface3DSeries* selection = nullptr;
  QCustom3DLabel* live = nullptr;
  // The characteristic the axis titles and x formatter were last set for; -1 so the first show
  // always sets them.
  int characteristic = -1;
};

UOZSurfaceView::UOZSurfaceView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString why = surfaceUnavailableReason();
  // Without a surface only the reason label is added and m_graph stays null, so show and picture
  // do nothing and available() is false.
  if (!why.isEmpty()) {
    m_reason = new QLabel(why, this);
    m_reason->setObjectName(QStringLiteral("SurfaceReason"));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_reason);
    return;
  }
  m_graph = new UOZSurfaceGraph;
  // The Q3DSurface is a window, so a container widget holds it in this layout; strong focus lets
  // it take focus by click and Tab.
  QWidget* container = QWidget::createWindowContainer(m_graph->graph, this);
  container->setObjectName(QStringLiteral("Surface"));
  container->setMinimumSize(320, 240);
  container->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(container);
  // The value series always holds the whole table, so a surface point's row and column are the
  // table's; a cleared selection (the invalid position) emits nothing.
  connect(m_graph->values, &QSurface3DSeries::selectedPointChanged, this, [this](const QPoint& point) {
    if (point == QSurface3DSeries::invalidSelectionPosition()) return;
    Q_EMIT cellClicked(point.x(), point.y());
  });
}

// Deletes only the holder; the Q3DSurface belongs to its window container.
UOZSurfaceView::~UOZSurfaceView() { delete m_graph; }

QImage UOZSurfaceView::picture(QSize size) const {
  // Renders with 4 antialiasing samples at the given size; without a graph the image is null.
  return m_graph != nullptr ? m_graph->graph->renderToImage(4, size) : QImage();
}

QString UOZSurfaceView::reason() const { return m_reason != nullptr ? m_reason->text() : QString(); }

void UOZSurfaceView::show(const MapTable& table, std::pair<double, double> scale, CellRect selection,
                          std::optional<std::pair<int, int>> current, std::optional<std::pair<int, int>> live) {
  // Nothing is drawn without a graph or for a table with no columns.
  if (m_graph == nullptr || table.columns() < 1) return;
  Q3DSurface* graph = m_graph->graph;
  const CharacteristicProfile& profile = table.profile();
  // Titles and the logarithmic or linear x formatter change only with the characteristic; the axis
  // takes ownership of the new formatter.
  if (m_graph->characteristic != table.characteristic()) {
    m_graph->characteristic = table.characteristic();
    graph->axisX()->setTitle(mapsText(profile.xTitle));
    graph->axisY()->setTitle(mapsText(profile.yTitle));
    if (profile.logarithmic) {
      graph->axisX()->setFormatter(new QLogValue3DAxisFormatter);
    } else {
      graph->axisX()->setFormatter(new QValue3DAxisFormatter);
    }
  }
  graph->axisX()->setRange(static_cast<float>(table.axisValue(0)),
                           static_cast<float>(table.axisValue(table.columns() - 1)));
  // The colour gradient spans the y axis: the same scale as the table's.
  double lo = scale.first;
  double hi = scale.second;
  // An equal pair, e.g. 10 and 10, is widened to 9 and 11 so the y axis and the gradient have a
  // span.
  if (!(hi > lo)) {
    lo -= 1;
    hi += 1;
  }
  graph->axisY()->setRange(static_cast<float>(lo), static_cast<float>(hi));
  // Rows span z 1 to rows; a single-row table spans 0.5 to 1.5 to frame its ribbon at 0.7 to 1.3.
  graph->axisZ()->setRange(table.rows() > 1 ? 1.0F : 0.5F, table.rows() > 1 ? static_cast<float>(table.rows()) : 1.5F);
  m_graph->values->dataProxy()->resetArray(surfaceRows(table));
  m_graph->selection->dataProxy()->resetArray(surfaceRows(table, selection));
  // A block of one cell is not outlined.
  m_graph->selection->setVisible(selection.cells() > 1);
  {
    // The blocker keeps this chosen point from emitting cellClicked.
    const QSignalBlocker quiet(m_graph->values);
    // For a single-row table the current cell is chosen on surface row 0, the ribbon's first row.
    const int surfaceRow = table.rows() > 1 && current ? current->first : 0;
    m_graph->values->setSelectedPoint(current ? QPoint(surfaceRow, current->second)
                                              : QSurface3DSeries::invalidSelectionPosition());
  }
  // The marker uses the same x, y and z mapping as surfaceRows; a single-row table's marker sits
  // at z = 1, the middle of its ribbon.
  if (live) {
    m_graph->live->setPosition(QVector3D(static_cast<float>(table.axisValue(live->second)),
                                         static_cast<float>(table.value(live->first, live->second)),
                                         static_cast<float>(table.rows() > 1 ? live->first + 1 : 1)));
  }
  m_graph->live->setVisible(live.has_value());
}

}  // namespace zelt
