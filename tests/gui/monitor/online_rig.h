#pragma once

#include <qcustomplot.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "monitor/online_chart.h"
#include "monitor/online_widgets.h"
#include "shell/MainForm_f.h"
#include "support/test_app.h"
#include "widgets/VDevice.h"

namespace zelt::test {

// The program on fakes with its live window's dialogs and beeps replaced by recorders.
class LiveRig {
 public:
  explicit LiveRig(const QString& folder = QString()) : app(folder), form(*app.context().OnlineForm) {
    form.beep = [this](int hz, int ms) { beeps << QStringLiteral("%1/%2").arg(hz).arg(ms); };
    form.showMessage = [this](const QString& text) { messages << text; };
    form.chooseColor = [this](const QColor&, QWidget*) { return nextColor; };
  }

  AppContext& context() { return app.context(); }

  // Makes `record` the current record and runs the per-record update.
  void show(const TelemetryRecord& record) {
    form.online().record() = record;
    form.ShowOnlineData();
  }

  void setOptions(const std::function<void(DisplayOptions&)>& edit) {
    DisplayOptions o = context().options();
    edit(o);
    context().setOptions(o);
  }

  // Shows the window on the chart page, active, with the chart laid out.
  void showChartPage() {
    form.show();
    form.PageControl->setCurrentWidget(form.Extras);
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowActive(&form);
    form.GraphOnline->replot();
  }

  // A mouse move over the chart at bottom-axis value `x`, halfway up the plot.
  void hoverAt(double x) {
    hoverAtPixel(static_cast<int>(std::lround(form.GraphOnline->xAxis->coordToPixel(x))));
  }
  void hoverAtPixel(int px) {
    const QRect plot = form.GraphOnline->axisRect()->rect();
    const QPointF at(px, plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, form.GraphOnline->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.GraphOnline, &move);
  }

  [[nodiscard]] double seriesValue(const char* name, int i) const {
    return form.series(QString::fromLatin1(name))->data()->at(i)->value;
  }
  [[nodiscard]] QString text(const char* valueLabel) const {
    return form.valueLabel(QString::fromLatin1(valueLabel))->text();
  }
  [[nodiscard]] QString counter(const char* name) const {
    return form.counterLabel(QString::fromLatin1(name))->text();
  }
  [[nodiscard]] bool lit(const char* name) const { return form.lamp(QString::fromLatin1(name))->isLit(); }
  [[nodiscard]] TA3nalogGauge& dial(const char* name) const { return *form.dial(QString::fromLatin1(name)); }

  TestApp app;
  TOnlineForm& form;
  QStringList beeps;
  QStringList messages;
  std::optional<QColor> nextColor;
};

// The system's decimal separator, as the readout labels use it.
inline QString decimals(QString text) {
  return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

}  // namespace zelt::test
