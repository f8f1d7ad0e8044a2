/*
 * Builds the selective loading window's state from the file's format and keeps each control's
 * checked and enabled flags in step with the MapLoadSelection that loading reads. Setters ignore
 * disabled controls and out-of-range numbers. Each accepted change is written both to the control
 * and to the selection, so load passes on what the window shows.
 */
#include "maps/map_load_window.h"

#include <utility>

#include "maps/characteristic_profile.h"
#include "text/maps_texts.h"

namespace zelt {

MapLoadWindow::MapLoadWindow(std::filesystem::path fileName)
    : m_fileName(std::move(fileName)), m_format(mapFileFormatOf(m_fileName)) {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    // The editor's item without its last four characters (all of them padding spaces).
    const std::string_view item = kCharacteristicItems[i];
    m_items[i] = item.substr(0, item.size() - 4);
  }
  // The target list is copied before the .kvz rename below, so it keeps the four editor names.
  m_targetItems = m_items;
  m_singleCurves[0] = {true, true};
  m_singleCurves[1] = {true, true};
  // For a .kvz file the characteristic selector is off, and the target switch starts enabled but
  // unticked, with characteristic 0 as its target.
  if (m_format == MapFileFormat::Kvz) {
    m_items[0] = kKvzFormatName;
    m_targetSwitch = {true, false};
    m_target = 0;
  } else {
    m_targetSwitch = {false, false};
  }
  // Only a .zfd file enables the system parameters and the slot 66 and 67 boxes; for other formats
  // those stay unticked and disabled.
  if (m_format == MapFileFormat::Zfd) {
    m_systemParams = {true, true};
    m_singleCurves[2] = {true, true};
    m_singleCurves[3] = {true, true};
  }
  m_selection.systemParams = m_systemParams.checked;
  // kvzTarget never holds −1: when there is no target it is 0.
  m_selection.kvzTarget = m_target < 0 ? 0 : m_target;
}

void MapLoadWindow::showCharacteristic(int characteristic) {
  if (characteristicSelectorEnabled() && isLoadCharacteristic(characteristic)) {
    m_selection.shownCharacteristic = characteristic;
  }
}

bool MapLoadWindow::loadCurveTicked(int loadCurve) const {
  if (loadCurve < 1 || loadCurve > kLoadCurvesPerCharacteristic) {
    return false;
  }
  // The load curve number becomes a slot within the shown characteristic, so ticks, selectAll and
  // selectNone act on that characteristic's curves only.
  return m_selection
      .slotFlags[static_cast<std::size_t>(CalibrationSet::slotOf(shownCharacteristic(), loadCurve))];
}

void MapLoadWindow::setLoadCurveTicked(int loadCurve, bool ticked) {
  if (loadCurve < 1 || loadCurve > kLoadCurvesPerCharacteristic) {
    return;
  }
  m_selection.slotFlags[static_cast<std::size_t>(CalibrationSet::slotOf(shownCharacteristic(), loadCurve))] =
      ticked;
}

void MapLoadWindow::selectAll() {
  for (int n = 1; n <= kLoadCurvesPerCharacteristic; ++n) setLoadCurveTicked(n, true);
}

void MapLoadWindow::selectNone() {
  for (int n = 1; n <= kLoadCurvesPerCharacteristic; ++n) setLoadCurveTicked(n, false);
}

CheckBoxState* MapLoadWindow::singleCurveBox(int slot) {
  if (slot < kStartSlot || slot > kDwellSlot) {
    return nullptr;
  }
  return &m_singleCurves[static_cast<std::size_t>(slot - kStartSlot)];
}

CheckBoxState MapLoadWindow::singleCurve(int slot) const {
  if (slot < kStartSlot || slot > kDwellSlot) {
    return {};
  }
  return m_singleCurves[static_cast<std::size_t>(slot - kStartSlot)];
}

void MapLoadWindow::setSingleCurve(int slot, bool ticked) {
  CheckBoxState* box = singleCurveBox(slot);
  if (box == nullptr || !box->enabled) {
    return;
  }
  box->checked = ticked;
  m_selection.slotFlags[static_cast<std::size_t>(slot)] = ticked;
}

void MapLoadWindow::setSystemParams(bool ticked) {
  if (m_systemParams.enabled) {
    m_systemParams.checked = ticked;
    m_selection.systemParams = ticked;
  }
}

void MapLoadWindow::setTargetSwitch(bool ticked) {
  if (m_targetSwitch.enabled) {
    // Ticking only opens the target list; m_target keeps its value until setTargetCharacteristic
    // changes it.
    m_targetSwitch.checked = ticked;
  }
}

void MapLoadWindow::setTargetCharacteristic(int characteristic) {
  if (targetSelectorEnabled() && isLoadCharacteristic(characteristic)) {
    m_target = characteristic;
    m_selection.kvzTarget = characteristic;
  }
}

MapLoadResult MapLoadWindow::load(MapImage& map) {
  MapLoadResult result = loadSelectedMapFile(map, m_fileName, m_selection);
  if (result.paramsExcluded) {
    // A .zfd whose magic was rejected gives no parameters, so the box is unticked and disabled for
    // any later load from this window.
    m_systemParams = {false, false};
    m_selection.systemParams = false;
  }
  return result;
}

}  // namespace zelt
