/*
 * Presents the MapTable of the chosen characteristic as a Qt table model, with cell colours from a
 * five-stop scale and optional visit shares from an analysis. show rebuilds the MapTable, and
 * show, valuesChanged and setVisits take the colour scale again from the table's value range.
 * Typed edits are not stored here but passed to the typed callback, and the window calls
 * valuesChanged for the view to repaint after the set changes.
 */
#include "uoz_table_model.h"

#include <algorithm>
#include <cmath>

#include "maps/characteristic_name.h"
#include "maps/map_editor_state.h"

namespace zelt {
namespace {

const QColor kStops[5] = {QColor(80, 120, 255), QColor(70, 210, 230), QColor(90, 210, 90), QColor(250, 220, 60),
                          QColor(240, 80, 60)};

// Rounds to one decimal and swaps in the separator; a small negative value that rounds to "-0.0",
// e.g. -0.04, is shown as "0.0".
QString oneDecimal(double value, char separator) {
  QString text = QString::number(value, 'f', 1);
  if (text == QStringLiteral("-0.0")) text = QStringLiteral("0.0");
  return text.replace(QLatin1Char('.'), QLatin1Char(separator));
}

}  // namespace

QColor tableScaleStopColour(int stop) { return kStops[std::clamp(stop, 0, 4)]; }

// t is clamped to 0..1 and scaled to 0..4; i picks the lower stop and f the fraction towards the
// next, with i capped at 3 so t = 1 gives stop 3 at f = 1, the last colour. E.g. t = 0.6 gives
// 2.4: 40% of the way from stop 2 to stop 3. NaN and infinities count as 0.
QColor tableScaleColour(double t) {
  if (!std::isfinite(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0) * 4;
  const int i = std::min(3, static_cast<int>(t));
  const double f = t - i;
  const QColor& a = kStops[i];
  const QColor& b = kStops[i + 1];
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * f),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * f),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * f));
}

UOZTableModel::UOZTableModel(CalibrationSet& set, QObject* parent)
    : QAbstractTableModel(parent), m_set(set), m_table(std::make_unique<MapTable>(set, 0, 0)) {
  m_scale = m_table->valueRange();
}

void UOZTableModel::show(int characteristic, int hiddenTopPoints) {
  // A reset rather than dataChanged, since the row and column counts may change; the live cell is
  // dropped because it belonged to the old table.
  beginResetModel();
  m_table = std::make_unique<MapTable>(m_set, characteristic, hiddenTopPoints);
  m_scale = m_table->valueRange();
  m_live.reset();
  endResetModel();
}

void UOZTableModel::valuesChanged() {
  m_scale = m_table->valueRange();
  // An empty table emits nothing, since index(0, 0) would be invalid.
  if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void UOZTableModel::setLiveCell(std::optional<std::pair<int, int>> cell) {
  // Only the old and new cells are repainted; setting the same cell again does nothing.
  if (cell == m_live) return;
  const auto old = m_live;
  m_live = cell;
  for (const auto& c : {old, cell})
    if (c) Q_EMIT dataChanged(index(c->first, c->second), index(c->first, c->second));
}

void UOZTableModel::setVisits(std::shared_ptr<const CellGrid> grid, CellContent content) {
  m_visits = std::move(grid);
  m_content = content;
  valuesChanged();
}

// Shares exist only for characteristics with load curves in the grid and only for rows below that
// count; grid curves are 1-based, hence row + 1. The share is of time, or of records when no time
// was recorded; with neither, 0.
std::optional<double> UOZTableModel::share(int row, int column) const {
  const int c = m_table->characteristic();
  if (!m_visits || cellGridCurves(c) == 0 || row >= cellGridCurves(c)) return std::nullopt;
  const double total = m_visits->totalSeconds();
  const auto& s = m_visits->at(c, row + 1, column);
  if (total > 0) return s.seconds / total * 100;
  const double records = static_cast<double>(m_visits->totalRecords());
  return records > 0 ? s.records / records * 100 : 0.0;
}

QColor UOZTableModel::cellColour(double value) const {
  const double span = m_scale.second - m_scale.first;
  // With a zero span every cell gets 0.5, the middle colour.
  return tableScaleColour(span > 0 ? (value - m_scale.first) / span : 0.5);
}

int UOZTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table->rows(); }

int UOZTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_table->columns();
}

QVariant UOZTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const double v = m_table->value(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole: {
      // Share shows the percentage instead of the value and Both shows it on a second line; a cell
      // with no share shows only the value.
      const QString value = oneDecimal(v, decimalSeparator);
      const auto s = m_content == CellContent::Value ? std::nullopt : share(index.row(), index.column());
      if (!s) return value;
      const QString percent = oneDecimal(*s, decimalSeparator) + QStringLiteral("%");
      return m_content == CellContent::Share ? percent : value + QStringLiteral("\n") + percent;
    }
    // Editing and tooltips use formatDecimal rather than the one-decimal display text.
    case Qt::EditRole: return QString::fromStdString(formatDecimal(v, decimalSeparator));
    case Qt::BackgroundRole: return cellColour(v);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
      return QString::fromStdString(formatDecimal(v, decimalSeparator));
    default: return {};
  }
}

QVariant UOZTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Columns are headed by the rounded axis value; rows of a load characteristic are numbered from
  // 1, and other characteristics head each row with their name.
  if (orientation == Qt::Horizontal) return QString::number(std::lround(m_table->axisValue(section)));
  if (isLoadCharacteristic(m_table->characteristic())) return QString::number(section + 1);
  return QString::fromStdString(characteristicName(m_table->characteristic()));
}

Qt::ItemFlags UOZTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool UOZTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Without a typed callback nothing is stored; the callback decides whether the text is accepted,
  // and no dataChanged is emitted here.
  if (!index.isValid() || role != Qt::EditRole || !typed) return false;
  return typed(index.row(), index.column(), value.toString());
}

}  // namespace zelt
