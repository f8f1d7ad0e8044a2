#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "maps/map_file_format.h"
#include "maps/map_loading.h"

namespace zelt {

struct CheckBoxState {
  bool checked = false;
  bool enabled = false;
  bool operator==(const CheckBoxState&) const = default;
};

// State of the selective loading window for one file: what each control shows and whether it
// can be used, so that a window only binds its controls to it. Created anew for every file;
// every curve slot starts selected.
class MapLoadWindow {
 public:
  explicit MapLoadWindow(std::filesystem::path fileName);

  [[nodiscard]] const std::filesystem::path& fileName() const { return m_fileName; }
  [[nodiscard]] MapFileFormat format() const { return m_format; }

  // `UOZNum`: the four load characteristics ("KVRN-LT" first for a .kvz file).
  [[nodiscard]] const std::array<std::string_view, 4>& characteristicItems() const { return m_items; }
  [[nodiscard]] bool characteristicSelectorEnabled() const { return m_format != MapFileFormat::Kvz; }
  [[nodiscard]] int shownCharacteristic() const { return m_selection.shownCharacteristic; }
  void showCharacteristic(int characteristic);

  // The check list `RashListBox`, load curves 1..16 of the shown characteristic.
  [[nodiscard]] bool loadCurveTicked(int loadCurve) const;
  void setLoadCurveTicked(int loadCurve, bool ticked);
  void selectAll();
  void selectNone();

  // "Пусковая характеристика", "Характеристика холостого хода", "Температурная коррекция",
  // "Накопление катушки зажигания" for slots 64, 65, 66, 67.
  [[nodiscard]] CheckBoxState singleCurve(int slot) const;
  void setSingleCurve(int slot, bool ticked);

  // "Параметры системы".
  [[nodiscard]] CheckBoxState systemParams() const { return m_systemParams; }
  void setSystemParams(bool ticked);

  // "В характеристику" and its list `UOZNum1` (−1: the list shows nothing).
  [[nodiscard]] CheckBoxState targetSwitch() const { return m_targetSwitch; }
  void setTargetSwitch(bool ticked);
  [[nodiscard]] const std::array<std::string_view, 4>& targetItems() const { return m_targetItems; }
  [[nodiscard]] bool targetSelectorEnabled() const { return m_targetSwitch.checked; }
  [[nodiscard]] int targetCharacteristic() const { return m_target; }
  void setTargetCharacteristic(int characteristic);

  [[nodiscard]] const MapLoadSelection& selection() const { return m_selection; }

  // "Загрузить выбранные данные": reads the file into the map. A .zfd with a wrong magic also
  // unticks and disables "Параметры системы" here.
  [[nodiscard]] MapLoadResult load(MapImage& map);

 private:
  [[nodiscard]] CheckBoxState* singleCurveBox(int slot);

  std::filesystem::path m_fileName;
  MapFileFormat m_format;
  MapLoadSelection m_selection;
  std::array<std::string_view, 4> m_items{};
  std::array<std::string_view, 4> m_targetItems{};
  std::array<CheckBoxState, 4> m_singleCurves{};  // slots 64..67
  CheckBoxState m_systemParams;
  CheckBoxState m_targetSwitch;
  int m_target = -1;
};

}  // namespace zelt
