// The controls of the bulk operations window.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "UOZFormAdd_f.h"
#include "maps/characteristic_profile.h"
#include "maps/vehicle_lists.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// All buttons here have autoDefault off, so Enter in a field does not press one of them.
QPushButton* button(QWidget* parent, const char* name, std::string_view caption) {
  auto* b = new QPushButton(mapsText(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// Values are edited in steps of 0.5 with one decimal. Their range is set later by updateControls
// from m_ops.
QDoubleSpinBox* spinField(QWidget* parent, const char* name) {
  auto* field = new QDoubleSpinBox(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setDecimals(1);
  field->setSingleStep(0.5);
  return field;
}

}  // namespace

void TUOZFormAdd::buildLayout() {
  UOZNum = new QComboBox(this);
  UOZNum->setObjectName(QStringLiteral("UOZNum"));
  // Combo index i is the characteristic index passed to m_ops.setCharacteristic.
  for (std::string_view item : kCharacteristicItems) UOZNum->addItem(mapsText(item));

  RashListBox = new QListWidget(this);
  RashListBox->setObjectName(QStringLiteral("RashListBox"));
  for (int n = 1; n <= kLoadCurvesPerCharacteristic; ++n) {
    auto* item = new QListWidgetItem(mapsText(kLoadCurveItemPrefix) + QString::number(n), RashListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Each row gets a check state here, so the check box is shown before updateControls runs.
    item->setCheckState(Qt::Unchecked);
  }
  // Two columns of eight, in cells sized for the longest item and the check box.
  RashListBox->setFlow(QListView::TopToBottom);
  // With top-to-bottom flow and wrapping, rows fill a column and then continue in the next one.
  RashListBox->setWrapping(true);
  RashListBox->setResizeMode(QListView::Adjust);
  RashListBox->setUniformItemSizes(true);
  RashListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RashListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Sizes come from the list's own font and style, so the cells fit whatever font is in use.
  const QFontMetrics metrics(RashListBox->font());
  const QStyle* style = RashListBox->style();
  // "16" is the widest curve number. For example, a 40-pixel text and a 13-pixel indicator make
  // cells 40 + 13 + 24 = 77 wide. A 16-pixel font makes them max(16, 13) + 4 = 20 high.
  const QSize cell(metrics.horizontalAdvance(mapsText(kLoadCurveItemPrefix) + QStringLiteral("16")) +
                       style->pixelMetric(QStyle::PM_IndicatorWidth) + 24,
                   std::max(metrics.height(), style->pixelMetric(QStyle::PM_IndicatorHeight)) + 4);
  RashListBox->setGridSize(cell);
  const int frame = 2 * RashListBox->frameWidth();
  // For 77x20 cells and a 1-pixel frame, this gives 2*77 + 2 + 24 = 180 by 8*20 + 2 + 10 = 172.
  // The extra half row lets eight cells fit but not nine, so item 9 starts the second column.
  RashListBox->setFixedSize(2 * cell.width() + frame + 24, 8 * cell.height() + frame + cell.height() / 2);
  // The menu is opened by the customContextMenuRequested handler.
  RashListBox->setContextMenuPolicy(Qt::CustomContextMenu);

  // The three actions are connected in connectControls.
  RashListMenu = new QMenu(this);
  BufferCopyA = RashListMenu->addAction(mapsText(kBufferCopyItem));
  BufferPasteA = RashListMenu->addAction(mapsText(kBufferPasteItem));
  BufferShowA = RashListMenu->addAction(mapsText(kBufferShowItem));

  RashSelectAll = button(this, "RashSelectAll", kSelectAllCaption);
  RashNoAll = button(this, "RashNoAll", kSelectNoneCaption);

  ActionsBox = new QGroupBox(mapsText(kBulkActionsFrame), this);
  RashChangeOn = button(ActionsBox, "RashChangeOn", kChangeOnCaption);
  RashChangeOnValue = spinField(ActionsBox, "RashChangeOnValue");
  RashSetOn = button(ActionsBox, "RashSetOn", kSetOnCaption);
  RashSetOnValue = spinField(ActionsBox, "RashSetOnValue");
  RashCopyTo = button(ActionsBox, "RashCopyTo", kCopyToCaption);
  RashCopyToValue = new QComboBox(ActionsBox);
  RashCopyToValue->setObjectName(QStringLiteral("RashCopyToValue"));
  // The copy targets are the first kLoadCharacteristicCount entries of the characteristic list.
  for (int c = 0; c < kLoadCharacteristicCount; ++c)
    RashCopyToValue->addItem(mapsText(kCharacteristicItems[c]));
  // No target is shown chosen until the user picks one. Nothing is connected yet, so this index
  // change runs no handler.
  RashCopyToValue->setCurrentIndex(-1);
  RashAutoBuild = button(ActionsBox, "RashAutoBuild", kAutoBuildCaption);
  RashAutoBuild->setToolTip(mapsText(kAutoBuildHint));
  UOZSelectClear = button(ActionsBox, "UOZSelectClear", kClearSelectedCaption);
  UOZAllClear = button(ActionsBox, "UOZAllClear", kClearAllCaption);

  // Each button sits beside its value and unit, while the last three buttons span all three
  // columns.
  auto* actions = new QGridLayout(ActionsBox);
  actions->addWidget(RashChangeOn, 0, 0);
  actions->addWidget(RashChangeOnValue, 0, 1);
  actions->addWidget(new QLabel(mapsText(kDegreesUnit), ActionsBox), 0, 2);
  actions->addWidget(RashSetOn, 1, 0);
  actions->addWidget(RashSetOnValue, 1, 1);
  actions->addWidget(new QLabel(mapsText(kDegreesUnit), ActionsBox), 1, 2);
  actions->addWidget(RashCopyTo, 2, 0);
  actions->addWidget(RashCopyToValue, 2, 1, 1, 2);
  actions->addWidget(RashAutoBuild, 3, 0, 1, 3);
  actions->addWidget(UOZSelectClear, 4, 0, 1, 3);
  actions->addWidget(UOZAllClear, 5, 0, 1, 3);

  Autor = new QLineEdit(this);
  Autor->setObjectName(QStringLiteral("Autor"));
  // The edit stops input at the length the stored author field allows.
  Autor->setMaxLength(static_cast<int>(kAuthorMaxLength));
  Avto = new QComboBox(this);
  Avto->setObjectName(QStringLiteral("Avto"));
  for (std::string_view make : kVehicleMakes) Avto->addItem(mapsText(make));
  // Up to 20 entries show without scrolling.
  Avto->setMaxVisibleItems(20);
  EngineVl = new QComboBox(this);
  EngineVl->setObjectName(QStringLiteral("EngineVl"));
  for (std::string_view volume : kEngineVolumes) EngineVl->addItem(mapsText(volume));
  EngineVl->setMaxVisibleItems(20);
  Prim = new QPlainTextEdit(this);
  Prim->setObjectName(QStringLiteral("Prim"));
  Prim->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A fixed height keeps the note box from taking space the layout would otherwise give it.
  Prim->setFixedHeight(80);
  Pass = new QLineEdit(this);
  Pass->setObjectName(QStringLiteral("Pass"));
  // The edit stops input at the length the stored password allows.
  Pass->setMaxLength(static_cast<int>(kPasswordMaxLength));
  Pass->setEchoMode(QLineEdit::Password);
  Pass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  SaveDataAdd = button(this, "SaveDataAdd", kStoreFileInfoCaption);

  // The store button goes in the field column with an empty label, so it lines up under the
  // fields.
  auto* info = new QFormLayout;
  info->addRow(mapsText(kAuthorLabel), Autor);
  info->addRow(mapsText(kVehicleLabel), Avto);
  info->addRow(mapsText(kEngineVolumeLabel), EngineVl);
  info->addRow(mapsText(kNoteLabel), Prim);
  info->addRow(mapsText(kPasswordLabel), Pass);
  info->addRow(QString(), SaveDataAdd);

  auto* selector = new QHBoxLayout;
  selector->addWidget(new QLabel(mapsText(kBulkCharacteristicLabel), this));
  selector->addWidget(UOZNum, 1);
  auto* ticks = new QHBoxLayout;
  ticks->addWidget(RashSelectAll);
  ticks->addWidget(RashNoAll);
  auto* left = new QVBoxLayout;
  left->addLayout(selector);
  left->addWidget(RashListBox);
  left->addLayout(ticks);
  // The stretch keeps the fixed-size list at the top when the actions box is taller.
  left->addStretch(1);

  auto* curves = new QHBoxLayout;
  curves->addLayout(left);
  curves->addWidget(ActionsBox, 1);
  // The curve controls sit above, and the file info below, across the whole width.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(curves);
  layout->addLayout(info);
}

}  // namespace zelt
