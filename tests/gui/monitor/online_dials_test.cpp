/*
 * Exercises the live window's analog dials through LiveRig: the designed dial table, swapping
 * dials by drag and drop, and right-click recolouring that reaches the needle, chart series, value
 * label and the map's live marker. It also covers saving arrangement, colours, toggles and speed
 * and reading them back, proportional resizing, the extra window, the analyzer page switch, and
 * text layout inside each dial. Persistence tests build one rig on a temporary folder in an inner
 * block, call saveState, let it be destroyed, then build a second rig on the same folder to read
 * what the first wrote. Colour choice is scripted through rig.nextColor, which the rig's
 * chooseColor hook returns; an empty optional plays a cancelled dialog.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "gauge/gauge_plan.h"
#include "maps/UOZForm_f.h"
#include "online_rig.h"

namespace zelt::test {
namespace {

// Presses the left button on `from` and releases it over `at` (a point of the dial page), as a
// drag reports it: every event goes to the pressed dial.
void drag(TA3nalogGauge& from, QPoint at) {
  // (70, 70) is a point inside the 155-pixel default dial, so the press lands on the dial being
  // dragged.
  QTest::mousePress(&from, Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
  // The target is given in page coordinates and mapped into the pressed dial's own coordinates,
  // because the release event is delivered to the pressed widget, not to the dial under the mouse.
  QTest::mouseRelease(&from, Qt::LeftButton, Qt::NoModifier, from.mapFrom(from.parentWidget(), at));
}

// Reads the designed values back from the models at the default window size, so dial positions and
// sizes here are the unscaled ones.
TEST(LiveDials, TheTableOfTheEightDials) {
  LiveRig rig;
  const GaugeModel& tmp = rig.dial("TMP").model();
  EXPECT_EQ(tmp.caption(), "Темпер.");
  EXPECT_EQ(tmp.captionD(), "С");
  EXPECT_EQ(tmp.posBegin(), -30);
  EXPECT_EQ(tmp.scale(), 120);
  EXPECT_EQ(tmp.indMinimum(), 80);
  EXPECT_EQ(tmp.indMaximum(), 100);
  EXPECT_EQ(tmp.numberMainTicks(), 12);
  EXPECT_EQ(tmp.angle(), 280);
  EXPECT_EQ(tmp.margin(), 15);
  EXPECT_EQ(tmp.arrowWidth(), 3);
  const GaugeModel& uoz = rig.dial("UOZ").model();
  // UOZ has equal lower and upper limits (55 and 55), and the test expects that case to draw no
  // middle zone.
  EXPECT_EQ(uoz.indMinimum(), 55);
  EXPECT_EQ(uoz.indMaximum(), 55);
  EXPECT_FALSE(uoz.showsMidZone());
  const GaugeModel& usk = rig.dial("USK").model();
  EXPECT_EQ(usk.posScale(), 10);
  EXPECT_EQ(usk.overRangeLimit(), 3000);
  EXPECT_EQ(rig.dial("RPM").pos(), QPoint(0, 157));
  EXPECT_EQ(rig.dial("DD").size(), QSize(155, 155));
  EXPECT_FALSE(rig.dial("DD").model().faceOptions().contains(TFaceOption::ShowSubTicks));
}

TEST(LiveDials, DraggingOneDialOntoAnotherSwapsThem) {
  LiveRig rig;
  rig.form.show();
  TA3nalogGauge& nap = rig.dial("NAP");
  TA3nalogGauge& tmp = rig.dial("TMP");
  // NAP starts at (468, 0) and TMP at (0, 0); dropping NAP on TMP's centre exchanges the two
  // positions.
  drag(nap, tmp.geometry().center());
  EXPECT_EQ(nap.pos(), QPoint(0, 0));
  EXPECT_EQ(tmp.pos(), QPoint(468, 0));

  // Dropped on the dial itself or on no dial, nothing moves.
  drag(nap, nap.geometry().center());
  EXPECT_EQ(nap.pos(), QPoint(0, 0));
  // WorkModeText's corner is taken into form coordinates and then made relative to the Pribor
  // page's origin, giving a page point over a label and not over any dial.
  drag(tmp,
       rig.form.WorkModeText->mapTo(&rig.form, QPoint(2, 2)) - rig.form.Pribor->mapTo(&rig.form, QPoint()));
  // TMP keeps the position it got from the swap above, so a drop on no dial leaves both dials as
  // they were.
  EXPECT_EQ(tmp.pos(), QPoint(468, 0));

  // A right button release is no drop.
  QTest::mousePress(&nap, Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
  // The press is with the left button, but the release reports the right one over DD's centre, and
  // no swap follows.
  QTest::mouseRelease(&nap, Qt::RightButton, Qt::NoModifier,
                      nap.mapFrom(rig.form.Pribor, rig.dial("DD").geometry().center()));
  EXPECT_EQ(nap.pos(), QPoint(0, 0));
}

// The RPM series is checked by index: after the first record and one recolouring, indices 39 and
// 40 both hold 120 for an engine speed of 1200, so the newest point sits at index 40.
TEST(LiveDials, RightClickRecoloursNeedleSeriesAndLabelAndShowsTheRecordAgain) {
  LiveRig rig;
  TelemetryRecord r;
  r.engineSpeed = 1200;
  rig.show(r);
  rig.nextColor = QColor(Qt::blue);
  // The right click takes nextColor through chooseColor and applies it to the dial, its series,
  // its value label and the form's stored colour.
  QTest::mouseClick(&rig.dial("RPM"), Qt::RightButton);
  EXPECT_EQ(rig.dial("RPM").arrowColor(), QColor(Qt::blue));
  EXPECT_EQ(rig.form.series("RPM_S")->pen().color(), QColor(Qt::blue));
  EXPECT_EQ(rig.form.valueLabel("RPM_V")->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(rig.form.arrowColorOf("RPM"), QColor(Qt::blue));
  // One more point: the record went through the update again.
  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 39), 120);
  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 40), 120);

  rig.nextColor.reset();  // cancelled: nothing changes
  QTest::mouseClick(&rig.dial("RPM"), Qt::RightButton);
  EXPECT_EQ(rig.dial("RPM").arrowColor(), QColor(Qt::blue));
  // After the cancelled click index 38 is still 0, so no further update ran; one more update would
  // have shifted the two 120 points down to index 38.
  EXPECT_DOUBLE_EQ(rig.seriesValue("RPM_S", 38), 0);
}

// The map window's live marker is drawn in the advance dial's arrow colour, and follows it.
TEST(LiveDials, TheMapsLiveMarkerTakesTheAdvanceDialsColour) {
  LiveRig rig;
  TUOZForm& map = *rig.context().UOZForm;
  EXPECT_EQ(map.liveMarkerColour(), QColor(255, 0, 0));  // the dial's design colour, red
  // Big enough to find on the chart among the curve's own points, with an outline.
  EXPECT_GE(map.LiveMarker->scatterStyle().size(), 9);
  EXPECT_EQ(map.LiveMarker->scatterStyle().pen().color(), QColor(Qt::black));
  rig.nextColor = QColor(10, 200, 30);
  // Recolouring the UOZ dial carries the new colour straight to the map window's marker, without a
  // restart.
  QTest::mouseClick(&rig.dial("UOZ"), Qt::RightButton);
  EXPECT_EQ(map.liveMarkerColour(), QColor(10, 200, 30));
  rig.nextColor = QColor(Qt::blue);
  QTest::mouseClick(&rig.dial("RPM"), Qt::RightButton);  // another dial: the marker stays
  EXPECT_EQ(map.liveMarkerColour(), QColor(10, 200, 30));
}

// The form must be exposed before widths are compared, since the layout only settles once the
// window is on screen.
TEST(LiveWindow, TheSliderTakesTheFreeWidthAndTheButtonsTellTheirKeys) {
  LiveRig rig;
  rig.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  // The slider is expected to take at least half the form's width.
  EXPECT_GE(rig.form.PacketSlider->width(), rig.form.width() / 2);
  EXPECT_TRUE(rig.form.PacketCaption->isHidden());  // no log loaded
  const std::pair<QToolButton*, QString> hints[] = {
      {rig.form.Play, QStringLiteral("Воспроизвести журнал (Ctrl+P)")},
      {rig.form.Pause, QStringLiteral("Пауза или продолжение воспроизведения (Ctrl+U)")},
      {rig.form.Stop, QStringLiteral("Остановить запись или воспроизведение (Ctrl+S)")},
      {rig.form.Rec, QStringLiteral("Записать журнал (Ctrl+R)")},
  };
  // Each tooltip is compared in full, shortcut text included; the object name in the failure
  // message tells which button differed.
  for (const auto& [button, hint] : hints)
    EXPECT_EQ(button->toolTip(), hint) << button->objectName().toStdString();
  EXPECT_EQ(rig.form.PacketSlider->toolTip(),
            QStringLiteral("Запись журнала на паузе: F9 — назад, F10 — вперёд"));
}

// Each kind of state is changed once in the first rig: a swap, a UOZ colour, the DD chart toggle,
// the speed, the current page and the window position.
TEST(LiveState, ArrangementColoursTogglesAndSpeedSurviveARestart) {
  QTemporaryDir dir;
  {
    LiveRig rig(dir.path());
    rig.form.show();
    drag(rig.dial("NAP"), rig.dial("TMP").geometry().center());
    rig.nextColor = QColor(10, 20, 30);
    QTest::mouseClick(&rig.dial("UOZ"), Qt::RightButton);
    rig.form.toggle("DD_G")->trigger();
    rig.form.Speed->setValue(30);
    rig.form.PageControl->setCurrentWidget(rig.form.Extras);
    rig.form.move(40, 50);
    // The first rig writes its state only here; without this call nothing is stored, as the next
    // test shows.
    rig.form.saveState();
  }
  // A second rig on the same folder reads the saved state at construction, before the form is
  // shown.
  LiveRig rig(dir.path());
  EXPECT_EQ(rig.dial("NAP").pos(), QPoint(0, 0));
  EXPECT_EQ(rig.dial("TMP").pos(), QPoint(468, 0));
  EXPECT_EQ(rig.dial("UOZ").arrowColor(), QColor(10, 20, 30));
  EXPECT_EQ(rig.form.series("UOZ_S")->pen().color(), QColor(10, 20, 30));
  EXPECT_FALSE(rig.form.toggle("DD_G")->isChecked());
  // A toggle saved off also hides its series after the restart, while untouched toggles such as
  // RPM_G stay on.
  EXPECT_FALSE(rig.form.series("DD_S")->visible());
  EXPECT_TRUE(rig.form.toggle("RPM_G")->isChecked());
  EXPECT_EQ(rig.form.Speed->value(), 30);
  EXPECT_EQ(rig.context().UOZForm->liveMarkerColour(), QColor(10, 20, 30));
  rig.form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.form));
  // The position is read only once the window is exposed.
  EXPECT_EQ(rig.form.pos(), QPoint(40, 50));
}

// Building and destroying a rig without saveState must leave neither settings group in the ini
// file of the folder.
TEST(LiveState, NothingIsStoredUntilTheExitAsksForIt) {
  QTemporaryDir dir;
  { LiveRig rig(dir.path()); }
  QSettings file(dir.filePath("Settings_tirel.ini"), QSettings::IniFormat);
  EXPECT_FALSE(file.childGroups().contains("OnlineForm"));
  EXPECT_FALSE(file.childGroups().contains("OnlineFormAdd"));
}

// A full valid arrangement is saved first, then single keys are overwritten with bad values, and
// sync writes them to disk before the rig goes away.
TEST(LiveState, ADamagedArrangementFallsBackToTheDesignedOne) {
  QTemporaryDir dir;
  {
    LiveRig rig(dir.path());
    rig.form.saveState();
    QSettings& s = rig.context().settings();
    // Putting NAP at (0, 0) makes it collide with TMP, and the whole arrangement falls back to the
    // designed one, not just NAP's entry.
    s.setValue("OnlineForm/NAP/Left", 0);  // on top of the temperature dial
    s.setValue("OnlineForm/NAP/Top", 0);
    s.setValue("OnlineForm/RPM/ArrowColor", "not a colour");
    s.setValue("OnlineForm/Speed/Value", -7);
    s.sync();
  }
  LiveRig rig(dir.path());
  EXPECT_EQ(rig.dial("NAP").pos(), QPoint(468, 0));
  EXPECT_EQ(rig.dial("TMP").pos(), QPoint(0, 0));
  // A colour that does not parse gives the dial's designed colour, and a speed of -7 gives 1.
  EXPECT_EQ(rig.dial("RPM").arrowColor(), QColor(0, 128, 128));
  EXPECT_EQ(rig.form.Speed->value(), 1);
}

// The window keeps a width-to-height ratio of 1.6: a height of 500 brings the width to 800, and a
// width of 960 brings the height to 600.
TEST(LiveWindow, ResizingKeepsTheProportions) {
  LiveRig rig;
  rig.form.show();
  const QSize start = rig.form.size();
  rig.form.resize(start.width(), 500);
  // The other side follows the resize only after it, so the test polls for the new value.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.width() == 800; }));
  EXPECT_EQ(rig.form.height(), 500);
  rig.form.resize(960, 500);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.form.height() == 600; }));
  EXPECT_EQ(rig.form.width(), 960);
}

TEST(LiveWindow, TheDialsAndTheirTextsGrowWithTheWindowAndKeepTheirArrangement) {
  QTemporaryDir dir;
  {
    LiveRig rig(dir.path());
    rig.form.show();
    const int baseFont = rig.dial("RPM").font().pointSize();
    // Doubling the window scales every dial by size / 155, the default dial width.
    rig.form.resize(1268, 756);  // twice the default
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dial("RPM").width() > 250; }));
    const int size = rig.dial("RPM").width();
    EXPECT_EQ(rig.dial("RPM").height(), size);
    // Dial positions scale by the same factor: RPM's designed y of 157 and NAP's designed x of 468
    // are expected within 2 pixels of 157 × scale and 468 × scale.
    const double scale = size / 155.0;
    EXPECT_NEAR(rig.dial("RPM").y(), 157 * scale, 2.0);
    EXPECT_NEAR(rig.dial("NAP").x(), 468 * scale, 2.0);
    EXPECT_GT(rig.dial("RPM").font().pointSizeF(), baseFont * 1.5) << "the texts grow with the dial";
    // No two dials overlap, and every dial stays on its page.
    const QList<TA3nalogGauge*> dials = rig.form.dials();
    for (TA3nalogGauge* a : dials) {
      EXPECT_TRUE(rig.form.Pribor->rect().contains(a->geometry())) << a->objectName().toStdString();
      for (TA3nalogGauge* b : dials) {
        if (a != b) {
          EXPECT_FALSE(a->geometry().intersects(b->geometry())) << a->objectName().toStdString();
        }
      }
    }
    // Dragging at the large size swaps places as at the default one; the stored places are the
    // default size's.
    drag(rig.dial("NAP"), rig.dial("TMP").geometry().center());
    EXPECT_EQ(rig.dial("NAP").pos(), QPoint(0, 0));
    EXPECT_NEAR(rig.dial("TMP").x(), 468 * scale, 2.0);
    rig.form.saveState();
  }
  // The restarted rig, still unshown, puts the dials at the default-size positions, (0, 0) and
  // (468, 0).
  LiveRig rig(dir.path());
  EXPECT_EQ(rig.dial("NAP").pos(), QPoint(0, 0));
  EXPECT_EQ(rig.dial("TMP").pos(), QPoint(468, 0)) << "the arrangement, at the size the window comes back with";
  rig.form.show();
  // Once shown, the window comes back large and the dials scale up again, NAP still at the origin.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.dial("TMP").width() > 250; }));
  EXPECT_EQ(rig.dial("NAP").pos(), QPoint(0, 0));
}

TEST(LiveWindow, TheExtraWindowComesFromItsButton) {
  LiveRig rig;
  TOnlineFormAdd* add = rig.context().OnlineFormAdd;
  EXPECT_EQ(add->windowTitle(), QStringLiteral("Дополнительные данные Zelt"));
  // The extra window is kept above others, and its button stays disabled for as long as the window
  // is open.
  EXPECT_TRUE(add->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(add->DADOnline->model().caption(), "ДАД");
  EXPECT_EQ(add->DTOnline->model().scale(), 5);
  rig.form.AddOnline->click();
  EXPECT_TRUE(add->isVisible());
  EXPECT_FALSE(rig.form.AddOnline->isEnabled());
  add->close();
  EXPECT_FALSE(add->isVisible());
  EXPECT_TRUE(rig.form.AddOnline->isEnabled());
}

TEST(LiveWindow, TheAnalyzerSwitchShowsOnlyItsPage) {
  LiveRig rig;
  QTabWidget* pages = rig.form.PageControl;
  auto visible = [pages](QWidget* page) { return pages->isTabVisible(pages->indexOf(page)); };
  EXPECT_TRUE(visible(rig.form.Pribor));
  EXPECT_FALSE(visible(rig.form.Analisator));
  // The options are changed before onAnalyzerSwitched is called, so the slot sees the new oscill
  // value.
  rig.setOptions([](DisplayOptions& o) { o.oscill = true; });
  rig.form.onAnalyzerSwitched(true);
  // With the analyzer on, only the Analisator tab is visible and it becomes current on show;
  // switching off restores Pribor as the current page.
  EXPECT_FALSE(visible(rig.form.Pribor));
  EXPECT_FALSE(visible(rig.form.Extras));
  EXPECT_TRUE(visible(rig.form.Analisator));
  rig.form.show();
  EXPECT_EQ(pages->currentWidget(), rig.form.Analisator);
  rig.setOptions([](DisplayOptions& o) { o.oscill = false; });
  rig.form.onAnalyzerSwitched(false);
  EXPECT_TRUE(visible(rig.form.Extras));
  EXPECT_FALSE(visible(rig.form.Analisator));
  EXPECT_EQ(pages->currentWidget(), rig.form.Pribor);
}

TEST(LiveWindow, ClosingClearsTheReopenMark) {
  LiveRig rig;
  // Opening the form through the main window's action sets the main window's tag 1 to 1, and
  // closing the form resets it to 0.
  rig.context().Main->ShowSystem_A->trigger();
  EXPECT_TRUE(rig.form.isVisible());
  EXPECT_EQ(rig.context().Main->tag(1), 1);
  rig.form.close();
  EXPECT_EQ(rig.context().Main->tag(1), 0);
}

// Whatever the font, the texts of every dial of the live windows stay apart and inside the
// dial: measured with the font the dial draws with, at every dial quality and tachometer scale
// the settings offer.
TEST(LiveDials, NoTwoTextsOfADialOverlapInAnyFont) {
  // Every combination is tried: three tachometer limits, three dial qualities, each dial of both
  // windows and three fonts.
  LiveRig rig;
  QList<TA3nalogGauge*> dials = rig.form.dials();
  // The two dials of the extra window are added to the form's own dials.
  dials << rig.context().OnlineFormAdd->DADOnline << rig.context().OnlineFormAdd->DTOnline;
  QFont wide(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
  QFont serif(QStringLiteral("DejaVu Serif"), 9);
  const QFont fonts[] = {liveWindowFont(), wide, serif};
  for (const int maxRpm : {19531, 6510, 5580}) {
    rig.setOptions([&](DisplayOptions& o) { o.maxRpmVisible = maxRpm; });
    for (const int quality : {0, 1, 2}) {
      for (TA3nalogGauge* d : dials) {
        for (const QFont& font : fonts) {
          d->setFont(font);
          d->setAntiAliased(static_cast<TAntialiased>(quality));
          (void)d->picture();
          const GaugeFacePlan plan = d->facePlan();
          SCOPED_TRACE(d->objectName().toStdString() + " " + font.family().toStdString() + " quality " +
                       std::to_string(quality) + " rpm " + std::to_string(maxRpm));
          std::vector<std::pair<std::string, QRectF>> boxes;
          // Each text becomes a box centred on its centerX with its measured size; empty texts add
          // no box.
          const auto add = [&](const std::string& text, double centerX, double top, const TextFont& f) {
            if (text.empty()) return;
            const TextExtent e = d->measureText(text, f);
            boxes.emplace_back(text, QRectF(centerX - e.width / 2, top, e.width, e.height));
          };
          ASSERT_TRUE(plan.caption.has_value());
          const CaptionPlan& c = *plan.caption;
          const TextFont captionFont{c.captionFontIncrease, false, c.captionFontScale};
          add(c.caption.text, c.caption.centerX, c.caption.top, captionFont);
          add(c.captionD.text, c.captionD.centerX, c.captionD.top, captionFont);
          const TextFont readoutFont{c.readoutFontIncrease, true, c.readoutFontScale};
          const std::string sample = readoutSample(d->model());
          // The readout is placed by its bottom edge, so its top is that bottom less the sample's
          // measured height.
          add(sample, c.readoutCenterX, c.readoutBottom - d->measureText(sample, readoutFont).height,
              readoutFont);
          for (const TickLabel& l : plan.labels)
            add(l.text, l.centerX, l.top, TextFont{0, false, plan.labelFontScale});
          // The centre cap is a square of side 2 × k × centerRadius around the needle's pivot and
          // must not meet any text.
          const double cap = plan.k * d->model().centerRadius();
          boxes.emplace_back("centre cap", QRectF(plan.geometry.pivot.x - cap, plan.geometry.pivot.y - cap,
                                                  2 * cap, 2 * cap));
          // Texts must lie inside the face with the frame's pen width taken off each side.
          const double edge = plan.frame.penWidth;
          const QRectF inner(edge, edge, plan.width - 2 * edge, plan.height - 2 * edge);
          for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inner.contains(boxes[i].second)) << boxes[i].first;
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
              EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                  << boxes[i].first << " / " << boxes[j].first;
            }
          }
          // The scale starts with its first label.
          ASSERT_FALSE(plan.labels.empty());
          // The first tick label must read the scale's start, for example "-30" for the
          // temperature dial.
          EXPECT_EQ(plan.labels.front().text, std::to_string(d->model().posBegin()));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelt::test
