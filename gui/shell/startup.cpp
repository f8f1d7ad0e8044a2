#include "startup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "Logo_f.h"
#include "MainForm_f.h"
#include "data_folder.h"
#include "recovery_keeper.h"
#include "link/SettingForm_f.h"
#include "maps/UOZForm_f.h"
#include "monitor/AnalysisForm_f.h"
#include "monitor/LogViewForm_f.h"
#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "params/ParamsForm_f.h"
#include "text/shell_texts.h"

namespace zelt {

void saveAllScreenshots(AppContext& app, const QString& folder) {
  QDir().mkpath(folder);
  app.Main->grab().save(QDir(folder).filePath(QStringLiteral("TMain.png")));
  app.UOZForm->saveScreenshots(folder);
  app.OnlineForm->saveScreenshots(folder);
  app.OnlineFormAdd->saveScreenshots(folder);
  app.ParamsForm->saveScreenshots(folder);
  app.SettingForm->saveScreenshots(folder);
  saveAnalysisScreenshots(app, folder);
}

void initialiseApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("Zelt Tirel"));
  QApplication::setOrganizationName(QStringLiteral("Zelt"));
  QApplication::setApplicationVersion(QStringLiteral(ZELT_VERSION));
  // Qt's own texts ("Open", "Cancel", "Look in:", "Yes") in Russian, whatever the system's
  // language: the whole program speaks Russian. A missing catalogue leaves them in English.
  // Numbers, dates and sizes the Russian way too, also with LANG unset.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase_ru", "qtserialport_ru", "qtmultimedia_ru"}) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QString::fromLatin1(catalogue), folder)) {
      QCoreApplication::installTranslator(translator);
    } else {
      delete translator;
    }
  }
}

int runReportingErrors(const std::function<int()>& body, std::FILE* err,
                       const std::function<void(const QString&)>& show) {
  QString reason;
  try {
    return body();
  } catch (const std::exception& e) {
    reason = QString::fromLocal8Bit(e.what());
  } catch (...) {
    reason = QString::fromUtf8(shell_text::kUnknownError);
  }
  const QString text = QString::fromUtf8(shell_text::kStartupFailed) + reason;
  if (err != nullptr) {
    std::fprintf(err, "zelt-manager: %s\n", text.toLocal8Bit().constData());
    std::fflush(err);
  }
  if (show) show(text);
  return 1;
}

void showStartupError(const QString& text) {
  QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
}

bool parseCommandLine(const QStringList& arguments, StartOptions& options, int& exitCode) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Менеджер системы зажигания Zelt Tirel."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({"data-dir", QStringLiteral("Папка файла настроек и данных программы."), QStringLiteral("ПАПКА")});
  parser.addOption({"demo", QStringLiteral("Запустить встроенный имитатор блока и подключиться к нему.")});
  parser.addOption({"no-splash", QStringLiteral("Не показывать заставку.")});
  parser.addOption({"sim-arg", QStringLiteral("Параметр для имитатора в режиме --demo (можно повторять)."), QStringLiteral("ПАРАМЕТР")});
  parser.addOption({"analyze", QStringLiteral("Открыть анализ журналов на этом журнале и проанализировать (можно повторять)."), QStringLiteral("ЖУРНАЛ")});
  parser.addOption({"analyze-before", QStringLiteral("Журнал до изменения карты, для сравнения (можно повторять)."), QStringLiteral("ЖУРНАЛ")});
  parser.addOption({"view-log", QStringLiteral("Открыть просмотр журнала; журналы, названные после параметров, добавляются к нему."), QStringLiteral("ФАЙЛ")});
  parser.addOption({"screenshots", QStringLiteral("Через несколько секунд сохранить снимок каждого окна в ПАПКУ и завершиться."), QStringLiteral("ПАПКА")});
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
    exitCode = 2;
    return false;
  }
  if (parser.isSet("help")) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    exitCode = 0;
    return false;
  }
  if (parser.isSet("version")) {
    std::printf("zelt-manager %s\n", ZELT_VERSION);
    exitCode = 0;
    return false;
  }
  options.dataDir = parser.value("data-dir");
  options.demo = parser.isSet("demo");
  options.splash = !parser.isSet("no-splash");
  options.simulatorArguments = parser.values("sim-arg");
  options.screenshotsDir = parser.value("screenshots");
  options.analyzeLogs = parser.values("analyze");
  options.analyzeBeforeLogs = parser.values("analyze-before");
  options.viewLogs = parser.values("view-log");
  if (!options.viewLogs.isEmpty()) options.viewLogs += parser.positionalArguments();
  return true;
}

Application::Application(const StartOptions& options, LinkParts parts) : m_options(options) {
  if (options.demo) {
    m_simulator = std::make_unique<DemoSimulator>();
    // A fast line unless told otherwise, so the demo's first read takes a moment only.
    const QStringList simulatorArguments =
        options.simulatorArguments.isEmpty() ? QStringList{QStringLiteral("--baud"), QStringLiteral("115200")}
                                             : options.simulatorArguments;
    if (!m_simulator->start(simulatorArguments, m_demoError)) {
      m_simulator.reset();
    }
  }
  m_context = std::make_unique<AppContext>(resolveDataFolder(options.dataDir), std::move(parts));
  AppContext& app = *m_context;
  app.demo = m_simulator != nullptr;
  if (m_simulator) {
    app.setPortOverride(m_simulator->port(), m_simulator->gpsPort());
  }
  // The order matters: each window may use the ones created before it.
  app.Main = new TMain(app);
  app.UOZForm = new TUOZForm(app);
  app.OnlineForm = new TOnlineForm(app);
  app.ParamsForm = new TParamsForm(app);
  app.OnlineFormAdd = new TOnlineFormAdd(app);
  app.SettingForm = new TSettingForm(app);
  app.Logo = new TLogo();
}

Application::~Application() {
  AppContext& app = *m_context;
  delete app.Logo;
  delete app.SettingForm;
  delete app.OnlineFormAdd;
  delete app.ParamsForm;
  delete app.OnlineForm;
  delete app.UOZForm;
  delete app.Main;
  m_context.reset();
  m_simulator.reset();
}

void Application::start() {
  AppContext& app = *m_context;
  app.Main->show();
  if (!m_demoError.isEmpty()) {
    QMessageBox::warning(app.Main, QString(), m_demoError);
  }
  // The map of a run that did not end cleanly is offered before anything can replace it.
  app.Main->recovery().start();
  if (app.demo) {
    // The demo shows the simulated controller's own curves and parameters at once, without
    // touching the stored "read after connect" choice.
    app.link().setReadDataAfterConnect(true);
    // The simulated GPS receiver's speed goes into the demo's records and logs, so the log
    // analysis finds runs in them; the stored GPS choice stays as it is.
    app.link().setGpsOn(true);
    app.SettingForm->PortONClick();
  }
  if (!m_options.analyzeLogs.isEmpty()) {
    TAnalysisForm* analysis = openLogAnalysis(app);
    analysis->addLogs(m_options.analyzeLogs);
    analysis->addLogs(m_options.analyzeBeforeLogs, true);
    analysis->startAnalysis();
  }
  if (!m_options.viewLogs.isEmpty()) openLogViewer(app)->openLogs(m_options.viewLogs);
  if (!m_options.screenshotsDir.isEmpty()) {
    const QString folder = m_options.screenshotsDir;
    QTimer::singleShot(m_options.screenshotDelayMs, app.Main, [&app, folder] {
      saveAllScreenshots(app, folder);
      QApplication::quit();
    });
    return;
  }
  auto afterSplash = [&app] { app.Main->reopenWindows(); };
  if (m_options.splash) {
    // Shown modally once the event loop runs, like the main window's show handler does.
    QTimer::singleShot(0, app.Main, [&app, afterSplash] {
      app.Logo->exec();
      afterSplash();
    });
  } else {
    afterSplash();
  }
}

}  // namespace zelt
