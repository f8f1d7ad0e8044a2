// The eight dials: their settings, what they show, and how the mouse swaps and recolours them.
#include <qcustomplot.h>
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QLabel>

#include "OnlineForm_f.h"
#include "maps/UOZForm_f.h"
#include "online_chart.h"
#include "online_tables.h"
#include "online_widgets.h"
#include "shell/app_context.h"
#include "widgets/VDevice.h"

namespace zelt {

void TOnlineForm::setUpDials() {
  using O = TFaceOption;
  for (const auto& row : online_table::kDials) {
    TA3nalogGauge* d = m_dials.value(QString::fromUtf8(row.name));
    d->setCaption(QString::fromUtf8(row.caption));
    d->setCaptionD(QString::fromUtf8(row.unit));
    // The divisor first, so that `Scale` computes the over-range limit with it; then the zones in
    // the order that the `Scale` rule allows.
    d->setPosScale(row.posScale);
    d->setScale(row.scale);
    d->setIndMaximum(row.indMaximum);
    d->setIndMinimum(row.indMinimum);
    d->setPosBegin(row.posBegin);
    d->setNumberMainTicks(row.mainTicks);
    d->setArrowColor(toQColor(row.arrow));
    d->setCircleColor(toQColor(row.circle));
    d->setMinColor(toQColor(vcl::kGreen));
    d->setMidColor(toQColor(vcl::kYellow));
    d->setMaxColor(toQColor(vcl::kRed));
    d->setFaceColor(toQColor(vcl::kBtnFace));
    d->setTicksColor(Qt::black);
    d->setValueColor(Qt::black);
    d->setCaptionColor(Qt::black);
    d->setMarginColor(Qt::black);
    d->setCenterColor(toQColor(vcl::kGray));
    d->setCenterRadius(3);
    d->setCircleRadius(2);
    d->setAngle(280);
    d->setMargin(15);
    d->setStyle(TStyle::CenterStyle);
    d->setDecimal(0);
    d->setArrowWidth(3);
    d->setLengthMainTicks(10);
    d->setLengthSubTicks(5);
    d->setAntiAliased(TAntialiased::aaBiline);
    TFaceOptions options{O::ShowCircles,      O::ShowMainTicks, O::ShowIndicatorMin, O::ShowIndicatorMid,
                         O::ShowIndicatorMax, O::ShowValues,    O::ShowCenter,       O::ShowFrame,
                         O::Show3D,           O::ShowCaption};
    if (!row.middleZone) options.erase(O::ShowIndicatorMid);
    d->setFaceOptions(options);
    // A stream of hundreds of records a second needs no more pictures than the eye takes in.
    d->setMinimumRepaintInterval(20);

    connect(d, &TA3nalogGauge::mouseDown, this,
            [this, d](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) { MouseDownPribor(d, button); });
    connect(d, &TA3nalogGauge::mouseUp, this,
            [this, d](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
              MouseUpPribor(d, button, at);
            });
  }
}

QList<TA3nalogGauge*> TOnlineForm::dials() const {
  QList<TA3nalogGauge*> list;
  for (const auto& row : online_table::kDials) list.append(m_dials.value(QString::fromUtf8(row.name)));
  return list;
}

QColor TOnlineForm::arrowColorOf(const QString& dialName) const {
  const TA3nalogGauge* d = m_dials.value(dialName);
  return d != nullptr ? d->arrowColor() : QColor();
}

void TOnlineForm::showDials() {
  const LiveHistory& h = m_online.history();
  for (const auto& row : online_table::kDials) {
    double value = h.newest(row.channel);
    if (row.channel == HistoryChannel::DisplaySpeed) value *= 10;  // the tachometer shows rpm
    m_dials.value(QString::fromUtf8(row.name))->setPosition(static_cast<float>(value));
  }
}

void TOnlineForm::MouseDownPribor(TA3nalogGauge* dial, Qt::MouseButton button) {
  if (button == Qt::LeftButton) {
    m_dragPlace = m_dialPlaces.value(dial->objectName());
    m_dragName = dial->objectName();
    m_dragging = true;
    return;
  }
  if (button != Qt::RightButton) return;
  const std::optional<QColor> chosen = chooseColor ? chooseColor(dial->arrowColor(), this) : std::nullopt;
  if (!chosen || !chosen->isValid()) return;
  recolourDial(dial, *chosen);
  // The history, the chart and a running recording take the current record once more.
  ShowOnlineData();
}

void TOnlineForm::recolourDial(TA3nalogGauge* dial, const QColor& color) {
  dial->setArrowColor(color);
  if (QCPGraph* s = series(dial->objectName() + QStringLiteral("_S"))) {
    QPen pen = s->pen();
    pen.setColor(color);
    s->setPen(pen);
    QCPScatterStyle scatter = s->scatterStyle();
    scatter.setPen(pen);
    scatter.setBrush(color);
    s->setScatterStyle(scatter);
  }
  if (QLabel* label = valueLabel(dial->objectName() + QStringLiteral("_V"))) {
    setTextColor(label, color);
  }
  scheduleChartReplot();
  syncLiveMarkerColour();
}

void TOnlineForm::syncLiveMarkerColour() {
  const QColor colour = arrowColorOf(QStringLiteral("UOZ"));
  if (m_app.UOZForm != nullptr && colour.isValid() && m_app.UOZForm->liveMarkerColour() != colour) {
    m_app.UOZForm->setLiveMarkerColour(colour);
  }
}

void TOnlineForm::MouseUpPribor(TA3nalogGauge* dial, Qt::MouseButton button, QPoint position) {
  if (button != Qt::LeftButton) return;
  // The control under the cursor: the release is reported to the pressed dial, in its coordinates.
  QWidget* page = dial->parentWidget();
  QWidget* target = page->childAt(dial->mapTo(page, position));
  if (target == nullptr) {
    const QPoint global = dial->mapToGlobal(position);
    target = QApplication::widgetAt(global);
  }
  if (!m_dragging || target == nullptr) return;  // over no control the mark stays
  auto* other = qobject_cast<TA3nalogGauge*>(target);
  TA3nalogGauge* dragged = m_dials.value(m_dragName);
  if (other != nullptr && dragged != nullptr && other->objectName() != m_dragName &&
      m_dials.value(other->objectName()) == other) {
    m_dialPlaces.insert(m_dragName, m_dialPlaces.value(other->objectName()));
    m_dialPlaces.insert(other->objectName(), m_dragPlace);
    layoutDials();
  }
  m_dragging = false;
}

void TOnlineForm::layoutDials() {
  const double base = online_table::kDialSize;
  const double width = 4 * 156;
  const double height = 157 + base;
  // In steps of 5 %: the default window keeps the designed layout exactly, and the dials'
  // pictures are not rebuilt for every pixel of a resize.
  const double fit = std::min(Pribor->width() / width, Pribor->height() / height);
  const double scale = std::max(1.0, std::floor(fit * 20) / 20);
  const bool fontChanged = std::abs(scale - m_dialScale) > 0.01;
  m_dialScale = scale;
  const int size = static_cast<int>(base * scale);
  QFont font = Pribor->font();
  if (scale > 1.0 && font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
  for (auto it = m_dials.cbegin(); it != m_dials.cend(); ++it) {
    const QPoint place = m_dialPlaces.value(it.key());
    it.value()->setGeometry(static_cast<int>(place.x() * scale), static_cast<int>(place.y() * scale), size, size);
    if (fontChanged) it.value()->setFont(font);
  }
  LogoI->setGeometry(static_cast<int>(468 * scale), 0, size, size);
  if (fontChanged) LogoI->setFont(font);
}

}  // namespace zelt
