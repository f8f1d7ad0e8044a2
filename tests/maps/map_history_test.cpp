#include <gtest/gtest.h>

#include <cstring>

#include "maps/history_steps.h"
#include "maps/map_editor_state.h"
#include "maps/map_history.h"

namespace zelt {
namespace {

// The little-endian bytes of a double as they sit in the curve array.
Bytes bytesOf(double value) {
  Bytes out(8);
  std::memcpy(out.data(), &value, 8);
  return out;
}

TEST(MapChange, KeepsOnlyTheChangedRunsAndSwapsBothWays) {
  MapImage map;
  const Bytes before = map.image();
  map.calibration().setValue(0, 3, 20.5);  // slot 0, position 3: offset 720 + 3 × 8
  map.calibration().setValue(67, 0, 12);   // slot 67, position 0
  const Bytes after = map.image();

  MapChange change = MapChange::between(before, after, kMapPartsEdited);
  ASSERT_FALSE(change.empty());
  EXPECT_EQ(change.parts(), static_cast<unsigned>(kMapPartCurves));
  EXPECT_LT(change.memoryBytes(), 200U);  // two doubles, not the 45 928-byte image

  Bytes image = after;
  ASSERT_TRUE(change.swapWith(image));
  EXPECT_EQ(image, before);
  ASSERT_TRUE(change.swapWith(image));
  EXPECT_EQ(image, after);
  const Bytes expected = bytesOf(20.5);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin() + 720 + 24));
}

TEST(MapChange, LeavesOutPartsNotAskedFor) {
  MapImage map;
  const Bytes before = map.image();
  map.params()[5] = 0x42;
  map.setFieldText(FileInfoField::Author, "IVANOV");
  const Bytes after = map.image();

  const MapChange edited = MapChange::between(before, after, kMapPartsEdited);
  EXPECT_EQ(edited.parts(), static_cast<unsigned>(kMapPartFileInfo));
  Bytes image = after;
  MapChange copy = edited;
  ASSERT_TRUE(copy.swapWith(image));
  EXPECT_EQ(image[kParamImageOffset + 5], 0x42);  // the parameter byte stays as it is

  const MapChange all = MapChange::between(before, after, kMapPartsAll);
  EXPECT_EQ(all.parts(), static_cast<unsigned>(kMapPartFileInfo | kMapPartParams));
}

TEST(MapChange, WrongSizesGiveNoChangeAndTouchNothing) {
  const Bytes good(kMapImageSize, 0);
  const Bytes shorter(kMapImageSize - 1, 1);
  EXPECT_TRUE(MapChange::between(good, shorter, kMapPartsAll).empty());
  MapImage map;
  map.calibration().setValue(1, 1, 5);
  MapChange change = MapChange::between(good, map.image(), kMapPartsAll);
  Bytes wrong(10, 7);
  EXPECT_FALSE(change.swapWith(wrong));
  EXPECT_EQ(wrong, Bytes(10, 7));
}

TEST(MapChange, AWholeNewCurveArrayCostsAboutOneCopyOfIt) {
  MapImage map;
  const Bytes before = map.image();
  for (int s = 0; s < kSlotCount; ++s)
    for (int p = 0; p < kPointCount; ++p) map.calibration().setValue(s, p, 1.5 + s + p);
  const MapChange change = MapChange::between(before, map.image(), kMapPartsEdited);
  EXPECT_LE(change.memoryBytes(), kCurveArrayImageSize + 4096);
}

TEST(MapHistoryRecorder, StepsUndoAndRedoToTheExactBytes) {
  MapImage map;
  map.calibration().setValue(2, 2, 7.25);  // a value off the editor's half steps survives
  MapHistoryRecorder recorder(map);
  const Bytes s0 = map.image();

  map.calibration().setValue(0, 0, 30);
  MapChange first = recorder.record();
  const Bytes s1 = map.image();
  map.setFieldText(FileInfoField::Note, "NOTE");
  map.calibration().setValue(5, 26, -3);
  MapChange second = recorder.record();
  const Bytes s2 = map.image();
  EXPECT_TRUE(recorder.record().empty());  // nothing changed since

  ASSERT_TRUE(recorder.apply(second));
  EXPECT_EQ(map.image(), s1);
  ASSERT_TRUE(recorder.apply(first));
  EXPECT_EQ(map.image(), s0);
  ASSERT_TRUE(recorder.apply(first));
  ASSERT_TRUE(recorder.apply(second));
  EXPECT_EQ(map.image(), s2);
}

TEST(MapHistoryRecorder, ParameterBytesPackedOutsideTheHistoryAreNeverUndone) {
  MapImage map;
  MapHistoryRecorder recorder(map);
  map.params()[0] = 4;  // packed from the parameters window: no step
  map.calibration().setValue(0, 0, 10);
  MapChange step = recorder.record();
  ASSERT_TRUE(recorder.apply(step));
  EXPECT_EQ(map.calibration().value(0, 0), 0.0);
  EXPECT_EQ(map.params()[0], 4);

  // A load that took the parameter image names them, and its undo puts them back.
  map.params()[0] = 6;
  MapChange load = recorder.record(kMapPartsAll);
  ASSERT_TRUE(recorder.apply(load));
  EXPECT_EQ(map.params()[0], 4);
}

// A load took image A over image B; then the parameters window packed C (bytes 1 and 9 changed
// outside the history). Undoing the load gives back B whole, never B's byte 5 mixed into C.
TEST(MapHistoryRecorder, UndoOfAParameterStepAfterAnOutsideChangeGivesTheWholeEarlierImage) {
  MapImage map;
  for (std::size_t i = 0; i < map.params().size(); ++i) map.params()[i] = 0x10;  // B
  MapHistoryRecorder recorder(map);
  map.params()[5] = 0xA5;  // the load's image A differs in byte 5
  MapChange load = recorder.record(kMapPartsAll);
  ASSERT_EQ(load.parts(), static_cast<unsigned>(kMapPartParams));
  map.params()[1] = 0xC1;  // packed from the window: C
  map.params()[9] = 0xC9;

  ASSERT_TRUE(recorder.apply(load));
  ParamImage b{};
  b.fill(0x10);
  EXPECT_EQ(map.params(), b);
  ASSERT_TRUE(recorder.apply(load));  // redo gives back the image undo found, whole
  EXPECT_EQ(map.params()[1], 0xC1);
  EXPECT_EQ(map.params()[5], 0xA5);
  EXPECT_EQ(map.params()[9], 0xC9);
}

TEST(MapHistoryRecorder, RebaseLeavesEarlierChangesOutOfTheNextStep) {
  MapImage map;
  MapHistoryRecorder recorder(map);
  map.calibration().setValue(67, 0, 1);  // the editor clamped a dwell point as it drew it
  recorder.rebase();
  map.calibration().setValue(0, 0, 10);
  MapChange step = recorder.record();
  ASSERT_TRUE(recorder.apply(step));
  EXPECT_EQ(map.calibration().value(67, 0), 1.0);
  EXPECT_EQ(map.calibration().value(0, 0), 0.0);
}

TEST(MapEditorRefresh, TakesValuesUpWithoutClampingOrWriting) {
  CalibrationSet set;
  MapEditor editor(set);
  editor.changeCharacteristic(7);    // dwell: 1..50
  set.setValue(kDwellSlot, 3, 0.2);  // below the limit, off the half steps
  set.setValue(kDwellSlot, 4, 70);
  const CalibrationSet before = set;
  editor.refresh();
  editor.select(3);
  EXPECT_EQ(editor.selectedPoint(), 3);
  EXPECT_EQ(editor.value(3), 0.2);
  editor.select(99);
  EXPECT_EQ(editor.selectedPoint(), 15);
  EXPECT_TRUE(set == before);
}

TEST(HistorySteps, Descriptions) {
  struct Case {
    std::string got;
    std::string expected;
  };
  const Case cases[] = {
      {pointShiftStep(0, 5, 1.5, ','), "Сдвиг кривой Бензин 1, расход 5: +1,5°"},
      {pointShiftStep(3, 16, -2, ','), "Сдвиг кривой Газ 2, расход 16: -2°"},
      {pointShiftStep(4, 1, 0.5, '.'), "Сдвиг кривой Пусковая: +0.5°"},
      {pointShiftStep(7, 1, 1, ','), "Сдвиг кривой Накопление: +1 мс"},
      {onePointStep(0, 5, 1221, 0.5, ','), "Точка Бензин 1, расход 5, 1221 об/мин: +0,5°"},
      {onePointStep(4, 1, 600, -1.5, '.'), "Точка Пусковая, 600 об/мин: -1.5°"},
      {onePointStep(6, 1, -10, 2, ','), "Точка Температура, -10: +2°"},
      {changeByStep(1, -3, ','), "Изменить на -3°: Газ 1"},
      {setToStep(0, 20.5, ','), "Установить на 20,5°: Бензин 1"},
      {copyToStep(0, 2), "Копировать в Бензин 2: Бензин 1"},
      {clearSelectedStep(2), "Очистить выбранные расходы: Бензин 2"},
      {autoBuildStep(0), "Автоматическое перестроение: Бензин 1"},
      {pasteStep(1, 3), "Вставка из буфера: Газ 1, расход 3"},
      {takePointStep(0, 5, 1221), "Из сравнения: Бензин 1, расход 5, 1221 об/мин"},
      {takePointStep(6, 1, -10), "Из сравнения: Температура, -10"},
      {takeCurveStep(5, 1), "Из сравнения кривая Холостой ход"},
      {takeCharacteristicStep(3), "Из сравнения характеристика Газ 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace zelt
