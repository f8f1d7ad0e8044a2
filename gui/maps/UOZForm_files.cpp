// Map files, the windows for one task, and the transfers of the calibration map window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "LoadUOZ_f.h"
#include "UOZFormAdd_f.h"
#include "UOZForm_f.h"
#include "UOZHistory.h"
#include "maps/zfd_writer.h"
#include "maps_captions.h"
#include "params/ParamsForm_f.h"
#include "repository/Repozit_f.h"
#include "shell/app_context.h"
#include "text/maps_texts.h"

namespace zelt {

// Asks for a name, remembers the folder, packs the parameters window's values, then writes; the
// result's message is shown whether the write worked or not.
void TUOZForm::SaveDataToFileAExecute() {
  SaveFileRequest request;
  request.title = mapsText(kMapSaveDialogTitle);
  request.folder = m_saveFolder;
  request.filters = qtNameFilters(kMapSaveDialogFilter);
  request.defaultSuffix = QStringLiteral("zfd");
  const QString name = dialogs.saveFileName(this, request);
  // An empty name means the dialog was cancelled; nothing changes, not even the stored folder.
  if (name.isEmpty()) {
    return;
  }
  m_saveFolder = QFileInfo(name).absolutePath();
  // The file carries what the parameters window shows.
  if (m_app.ParamsForm != nullptr) {
    m_app.ParamsForm->PackEEPROM();
  }
  // encodeName gives the file system's 8-bit form of the name for the std::string path.
  const MapSaveResult result = SaveDataToFile(m_app.map(), QFile::encodeName(name).toStdString());
  if (result.ok) {
    // Only a successful write marks the history saved and tells the sync that the parameters were
    // kept.
    m_history->markSaved();
    m_app.sync().paramsSaved();
  }
  dialogs.message(this, QString::fromStdString(result.message));
}

void TUOZForm::LoadDataFromFileAExecute() {
  OpenFileRequest request;
  request.title = mapsText(kMapOpenDialogTitle);
  request.folder = m_openFolder;
  request.filters = mapOpenFilters();
  request.filterIndex = m_openFilterIndex;
  request.defaultSuffix = QStringLiteral("zfd");
  const QString name = dialogs.openFileName(this, request);
  // The chosen filter is kept even when the dialog is cancelled, but only if it lies in 1..filter
  // count.
  if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size()) {
    m_openFilterIndex = request.filterIndex;
  }
  if (name.isEmpty()) {
    return;
  }
  m_openFolder = QFileInfo(name).absolutePath();
  // The loading itself runs in the modal TLoadUOZ window, which uses the same dialogs.
  TLoadUOZ load(m_app, name, this);
  load.dialogs = dialogs;
  runModal(load);
}

QStringList TUOZForm::mapOpenFilters() {
  // The all-formats filter comes first, so stored index 1 selects it.
  return QStringList{mapsText(kMapOpenAllFilter)} + qtNameFilters(kMapOpenDialogFilter);
}

void TUOZForm::AddDataClick() {
  TUOZFormAdd add(m_app, m_editor.characteristic(), m_editor.hiddenTopPoints(), this);
  add.dialogs = dialogs;
  // Its operations are steps of the history, each an edit of what it changed.
  runModal(add);
}

void TUOZForm::RepozitAExecute() {
  // When set, the hook replaces the repository window.
  if (openRepository) {
    openRepository();
  } else {
    TRepozit::showRepository(m_app, this);
  }
}

}  // namespace zelt
