#pragma once

#include <qcustomplot.h>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <deque>
#include <functional>

#include "maps/UOZForm_f.h"
#include "maps/calibration_set.h"
#include "support/test_app.h"

namespace zelt::test {

// Stands in for the person at the screen: answers questions from a queue (OK when it is
// empty), records every message and question, and chooses the files it is told to.
struct ScriptedDialogs {
  QStringList messages;
  QStringList questions;
  std::deque<bool> answers;
  QString openName;
  QString saveName;
  OpenFileRequest lastOpen;
  SaveFileRequest lastSave;
  int chooseFilter = 0;  // 1-based filter the open dialog ends on; 0 keeps the offered one
  int chooseIndex = 0;   // the line a list choice takes; -1 cancels
  QStringList lastItems;  // the lines the last list choice offered

  MapsDialogs make() {
    MapsDialogs d;
    d.ask = [this](QWidget*, const QString& text) {
      questions << text;
      if (answers.empty()) return true;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    d.message = [this](QWidget*, const QString& text) { messages << text; };
    d.openFileName = [this](QWidget*, OpenFileRequest& request) {
      lastOpen = request;
      if (chooseFilter > 0) request.filterIndex = chooseFilter;
      return openName;
    };
    d.saveFileName = [this](QWidget*, const SaveFileRequest& request) {
      lastSave = request;
      return saveName;
    };
    d.chooseItem = [this](QWidget*, const QString&, const QString&, const QStringList& items) {
      lastItems = items;
      return chooseIndex;
    };
    return d;
  }
};

// The program on fakes with the map window shown and its dialogs scripted.
class MapWindowTest : public ::testing::Test {
 protected:
  MapWindowTest() {
    form = app.context().UOZForm;
    form->dialogs = script.make();
    form->resize(900, 620);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  }

  CalibrationSet& curves() { return app.context().map().calibration(); }
  void fillSlot(int slot, double value) {
    for (int i = 0; i < kPointCount; ++i) curves().setValue(slot, i, value);
  }

  // A mouse event on the chart with the given buttons held.
  void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos) {
    QWidget* target = form->GraphUOZ;
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  void leftClick(QPoint pos) {
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pos);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pos);
  }
  void rightClick(QPoint pos) {
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, pos);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, pos);
  }
  void selectPoint(int point) { leftClick(form->pointPosition(point)); }

  // Answers a whole curve read as a controller holding `source` would.
  void answerTableRead(const CalibrationSet& source) {
    app.answerTableRead(source);
    // A question that follows a backup read is shown from the event loop.
    QCoreApplication::processEvents();
  }
  // Acknowledges every page and short table of a curve write.
  void answerTableWrite() {
    for (int i = 0; i < 40 && app.context().link().transferRunning(); ++i) {
      app.receiveFrame({static_cast<std::uint8_t>(app.context().link().expectedReply())});
    }
  }

  TestApp app;
  ScriptedDialogs script;
  TUOZForm* form = nullptr;
};

}  // namespace zelt::test
