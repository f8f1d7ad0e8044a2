// "Экспорт в CSV": writes a chosen log as CSV, the same lines as the command-line tool's.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStatusBar>

#include "OnlineForm_f.h"
#include "log_captions.h"
#include "monitor/log_csv.h"
#include "monitor/log_reader.h"
#include "text/shell_texts.h"

namespace zelt {

void TOnlineForm::ExportCsvExecute() {
  if (!chooseOpenFile || !chooseSaveFile) return;
  const QString log =
      chooseOpenFile(QString::fromUtf8(log_text::kOpenDialogTitle), QString::fromUtf8(log_text::kLogFilter));
  if (log.isEmpty()) return;
  m_openDir = QFileInfo(log).absolutePath();
  QString csv =
      chooseSaveFile(QString::fromUtf8(log_text::kExportCsv), QString::fromUtf8(log_text::kCsvFilter));
  if (csv.isEmpty()) return;
  if (QFileInfo(csv).suffix().isEmpty()) csv += QStringLiteral(".csv");
  exportCsv(log, csv);
}

bool TOnlineForm::exportCsv(const QString& log, const QString& csv) {
  LogReader reader;
  const LogOpenResult opened = reader.open(log.toStdString());
  if (!opened.ok) {
    if (showMessage) showMessage(QString::fromStdString(opened.error));
    return false;
  }
  // QSaveFile writes beside the target and renames at the end: a failed or cancelled export
  // never leaves a half-written file, and the log is streamed record by record.
  QSaveFile out(csv);
  if (!out.open(QIODevice::WriteOnly)) {
    if (showMessage) showMessage(out.errorString());
    return false;
  }
  const std::int64_t count = reader.recordCount();
  // The progress runs in thousandths so that logs of any size fit an int.
  QProgressDialog progress(QString::fromUtf8(log_text::kExportCsv), QStringLiteral("Отмена"), 0, 1000, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  std::string chunk = logCsvHeader() + '\n';
  TelemetryRecord record;
  for (std::int64_t i = 0; i < count; ++i) {
    if (!reader.readRecord(i, record)) {
      out.cancelWriting();
      if (showMessage) showMessage(QString::fromUtf8("Ошибка чтения файла ") + log);
      return false;
    }
    chunk += logCsvRow(i, record);
    chunk += '\n';
    if (chunk.size() >= (1u << 20) || i + 1 == count) {
      if (out.write(chunk.data(), static_cast<qint64>(chunk.size())) != static_cast<qint64>(chunk.size())) {
        out.cancelWriting();
        if (showMessage) showMessage(out.errorString());
        return false;
      }
      chunk.clear();
      progress.setValue(static_cast<int>((i + 1) * 1000 / count));
      if (progress.wasCanceled()) {
        out.cancelWriting();
        return false;
      }
    }
  }
  if (count == 0) out.write(chunk.data(), static_cast<qint64>(chunk.size()));
  if (!out.commit()) {
    if (showMessage) showMessage(out.errorString());
    return false;
  }
  progress.setValue(1000);
  StatusBar->showMessage(
      QString::fromUtf8(shell_text::kCsvExported).arg(QDir::toNativeSeparators(csv), QString::number(count)),
      shell_text::kStatusMessageMs);
  return true;
}

}  // namespace zelt
