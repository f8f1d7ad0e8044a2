#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "io/repository_client.h"
#include "repository_entries.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace zelt {

class AppContext;
class RepositoryTempFile;

// The repository window: the maps stored on the repository service, chosen by make and engine
// volume; downloads a map into the selective loading window, uploads the map in memory with
// its file info, deletes a stored map after asking for its password. Created for one visit,
// shown modally and destroyed when closed; the list is fetched anew each time it is shown.
//
// One exchange runs at a time; a click while one runs is ignored. Lists and downloads come
// back in the background, with the progress bar moving.
class TRepozit : public QDialog {
  Q_OBJECT
 public:
  explicit TRepozit(AppContext& app, QWidget* parent = nullptr);
  ~TRepozit() override;

  // Creates the window, shows it modally and destroys it when it closes. The map window's
  // command "Глобальное хранилище настроек" calls this.
  static void showRepository(AppContext& app, QWidget* parent);

  // --- what the user does; tests call these too ---
  // Fetches the list (when the window is shown, after an upload or a deletion).
  void refreshList();
  void SaveDataRClick();
  void LoadDataRClick();
  void DeleteDataRClick();
  void AvtoChange();
  void EngineVlChange();

  [[nodiscard]] const RepositoryEntries& entries() const { return m_entries; }
  // The entries the grid shows, as indices into `entries()`, in row order.
  [[nodiscard]] const std::vector<std::size_t>& shownEntries() const { return m_shown; }
  // The entry of the grid's current row, if any.
  [[nodiscard]] const RepositoryEntry* selectedEntry() const;
  [[nodiscard]] bool busy() const { return m_pending != Pending::None; }
  [[nodiscard]] RepositoryClient& client() { return m_client; }

  // TRepozit.png with a list shown, and TPass.png.
  void saveScreenshots(const QString& folder);

  // --- what the window asks of the user; tests replace these ---
  // A message with one OK button (shown as plain text: parts of it may come from the service).
  std::function<void(const QString&)> showMessage;
  // The upload question with Yes and No; true for Yes.
  std::function<bool(const QString&)> askYesNo;
  // The password window: the typed text, or nothing when it was closed without "Применить".
  std::function<std::optional<QString>()> askPassword;
  // The selective loading window on a downloaded map file, shown until it closes.
  std::function<void(const QString& mapFile)> runLoadWindow;

  // --- controls ---
  QComboBox* Avto = nullptr;
  QComboBox* EngineVl = nullptr;
  QTableWidget* DBGrid = nullptr;
  QPushButton* SaveDataR = nullptr;
  QPushButton* LoadDataR = nullptr;
  QPushButton* DeleteDataR = nullptr;
  QProgressBar* Progress = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  enum class Pending { None, List, Download, Upload, Delete };

  void buildLayout();
  void useStandardDialogs();
  void connectControls();
  void showEntries();
  void applyFilter();
  void setButtons(bool upload, bool loadAndDelete);

  bool startAnswerFile();
  void onProgress(qint64 received, qint64 total);
  void onFinished(RepositoryMode mode, const QByteArray& answer);
  void onFailed(RepositoryMode mode, RepositoryFailure why, const QString& detail);
  void listArrived(const QByteArray& answer);
  void downloadArrived(const QByteArray& answer);
  void uploadAnswered(const QByteArray& answer);
  void deleteAnswered(const QByteArray& answer);
  [[nodiscard]] QByteArray takeAnswer();
  void stopExchange();

  AppContext& m_app;
  RepositoryClient m_client;
  RepositoryEntries m_entries;
  std::vector<std::size_t> m_shown;
  Pending m_pending = Pending::None;
  bool m_listedOnce = false;
  bool m_closing = false;
  // The password typed for the deletion that runs.
  QString m_password;
  std::unique_ptr<RepositoryTempFile> m_answerFile;  // "Request.tmp"
  std::unique_ptr<RepositoryTempFile> m_bodyFile;    // "Data_a.tmp"
};

}  // namespace zelt
