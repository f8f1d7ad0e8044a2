#include "OnlineFormAdd_f.h"

#include "shell/app_context.h"
#include "shell/settings_file.h"

namespace zelt {

TOnlineFormAdd::TOnlineFormAdd(AppContext& app, QWidget* parent) : QWidget(parent), m_app(app) {
  setWindowTitle(QStringLiteral("Дополнительно"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(330, 170);
  restoreWindowPosition(m_app.settings(), "OnlineFormAdd", *this);
}

void TOnlineFormAdd::showRecord(const TelemetryRecord&) {}
void TOnlineFormAdd::saveState() { saveWindowPosition(m_app.settings(), "OnlineFormAdd", *this); }

}  // namespace zelt
