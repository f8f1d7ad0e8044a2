// The controls of the repository window, its standard dialogs and its picture.
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Pass_f.h"
#include "Repozit_f.h"
#include "maps/LoadUOZ_f.h"
#include "repository_captions.h"
#include "text/cp1251.h"
#include "text/history_texts.h"

namespace zelt {
namespace {

// Captions are stored as UTF-8 bytes.
QString tr8(const char* text) {
  return QString::fromUtf8(text);
}

// Sets the object name and returns the same widget, so each control is created and named in one
// expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// What the picture of the window shows when no list has come from a service. Entries hold
// code page 1251, as the service sends them.
RepositoryEntry sampleEntry(const char* id, const char* author, const char* make, const char* note,
                            const char* volume) {
  RepositoryEntry e;
  e.ID = id;
  // Text fields go through code page 1251 like service entries; ID and volume stay as given.
  e.Autor = utf8ToCp1251(author);
  e.Avto = utf8ToCp1251(make);
  e.Prim = utf8ToCp1251(note);
  e.EngineV = volume;
  e.VersionSystem = "ZTFD006";
  return e;
}

}  // namespace

void TRepozit::buildLayout() {
  setObjectName(QStringLiteral("Repozit"));
  setWindowTitle(tr8(captions::kRepozitCaption));
  resize(640, 460);

  Avto = named(new QComboBox(this), "Avto");
  EngineVl = named(new QComboBox(this), "EngineVl");
  for (QComboBox* box : {Avto, EngineVl}) {
    // Both boxes start disabled; showEntries enables them once a list has makes.
    box->setEnabled(false);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(12);
  }

  // Three columns: ID, author and note. Rows have a fixed 55 px height and text wraps, so a note
  // can take several lines. The ID column has a fixed width and the last column stretches.
  DBGrid = named(new QTableWidget(0, 3, this), "DBGrid");
  DBGrid->setHorizontalHeaderLabels({tr8(captions::kRepozitColumnId), tr8(captions::kRepozitColumnAuthor),
                                     tr8(captions::kRepozitColumnNote)});
  DBGrid->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
  DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid->setWordWrap(true);
  DBGrid->setTextElideMode(Qt::ElideRight);
  DBGrid->verticalHeader()->hide();
  DBGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  DBGrid->verticalHeader()->setDefaultSectionSize(55);
  DBGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  DBGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
  DBGrid->horizontalHeader()->setStretchLastSection(true);
  DBGrid->setColumnWidth(0, 60);
  DBGrid->setColumnWidth(1, 170);

  SaveDataR = named(new QPushButton(tr8(captions::kRepozitUpload), this), "SaveDataR");
  LoadDataR = named(new QPushButton(tr8(captions::kRepozitDownload), this), "LoadDataR");
  DeleteDataR = named(new QPushButton(tr8(captions::kRepozitDelete), this), "DeleteDataR");
  for (QPushButton* b : {SaveDataR, LoadDataR, DeleteDataR}) {
    // No autoDefault, so no button becomes the default when it takes the focus. All three buttons
    // stay off until a list arrives.
    b->setAutoDefault(false);
    b->setEnabled(false);
  }
  Progress = named(new QProgressBar(this), "Progress");
  // The range is replaced by onProgress once an exchange reports a total.
  Progress->setRange(0, 100);
  Progress->setValue(0);
  Progress->setTextVisible(false);

  auto* choices = new QGridLayout;
  choices->addWidget(new QLabel(tr8(captions::kRepozitVehicle), this), 0, 0);
  choices->addWidget(Avto, 1, 0);
  choices->addWidget(new QLabel(tr8(captions::kRepozitVolume), this), 0, 1);
  choices->addWidget(EngineVl, 1, 1);
  choices->setColumnStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SaveDataR);
  buttons->addWidget(LoadDataR);
  buttons->addWidget(DeleteDataR);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  // With stretch 1 the grid takes all extra height.
  layout->addWidget(DBGrid, 1);
  layout->addLayout(buttons);
  layout->addWidget(Progress);
}

void TRepozit::useStandardDialogs() {
  showMessage = [this](const QString& message) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), message, QMessageBox::Ok,
                    this);
    // Texts of the platform may carry what a service sent: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  };
  askYesNo = [this](const QString& question) {
    QMessageBox box(QMessageBox::Question, tr8(captions::kRepozitQuestionTitle), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    // No is the default, so Enter answers No to the upload question.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  };
  askPassword = [this] { return TPass::askPassword(this); };
  // The loading window runs modally and is destroyed when the lambda returns. That happens before
  // downloadArrived removes the file.
  runLoadWindow = [this](const QString& mapFile) {
    TLoadUOZ load(m_app, mapFile, this);
    load.sourceName = tr8(captions::kRepozitMapSource);
    // The history line is the repository step text followed by the chosen make.
    load.historyText =
        QString::fromUtf8(zelt::text::kStepLoadRepository.data(), zelt::text::kStepLoadRepository.size()) +
        Avto->currentText();
    load.exec();
  };
}

void TRepozit::saveScreenshots(const QString& folder) {
  ensurePolished();
  if (layout() != nullptr) {
    layout()->activate();
  }
  // With no list, three sample entries fill the grid for the picture and are cleared afterwards.
  // SaveDataR gets back its earlier state, and applyFilter disables load and delete again on the
  // empty list.
  const bool sample = m_entries.size() == 0;
  const bool saveOn = SaveDataR->isEnabled();
  if (sample) {
    m_entries.setEntries({
        sampleEntry("12", "ИВАНОВ", "ВАЗ", "Карбюратор, газ пропан, октан 95", "1600"),
        sampleEntry("17", "ПЕТРОВ", "ВАЗ", "Инжектор снят, стоковый распредвал", "1600"),
        sampleEntry("23", "СИДОРОВ", "ГАЗ", "Двигатель 402, газ метан", "2400"),
    });
    showEntries();
    setButtons(true, true);
  }
  grab().save(QDir(folder).filePath(QStringLiteral("TRepozit.png")));
  if (sample) {
    m_entries.clear();
    showEntries();
    SaveDataR->setEnabled(saveOn);
  }
  // TPass.png comes from a password window made only for the picture.
  TPass pass(this);
  pass.saveScreenshots(folder);
}

}  // namespace zelt
