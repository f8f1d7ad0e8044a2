#include "maps/file_info_editor.h"

#include "maps/password_coding.h"
#include "maps/vehicle_lists.h"
#include "text/cp1251.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

std::string toField(std::string_view utf8, std::size_t maxLength) {
  std::string bytes = utf8ToCp1251(utf8);
  if (bytes.size() > maxLength) {
    bytes.resize(maxLength);
  }
  return bytes;
}

// The list item whose text equals the field's. Both sides are compared without their
// surrounding blanks: the make "XIN KAI " is stored trimmed and must still be found.
template <typename List>
int indexOf(const List& items, std::string_view fieldCp1251) {
  const std::string field = cp1251ToUtf8(trimBlanks(fieldCp1251));
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (trimBlanks(items[i]) == field) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

FileInfoEditor::FileInfoEditor(MapImage& map) : m_map(map) {
  m_author = cp1251ToUpper(map.fieldText(FileInfoField::Author)).substr(0, kAuthorMaxLength);
  m_note = map.fieldText(FileInfoField::Note).substr(0, kNoteMaxLength);
  m_vehicle = indexOf(kVehicleMakes, map.fieldText(FileInfoField::Vehicle));
  m_volume = indexOf(kEngineVolumes, map.fieldText(FileInfoField::EngineVolume));
  // A code from a foreign file may decode to more than the edit holds; storing it back must
  // not run past the password's room in the header.
  m_password = DecodeString(trimBlanks(map.passwordCode())).substr(0, kPasswordMaxLength);
}

std::string FileInfoEditor::author() const {
  return cp1251ToUtf8(m_author);
}

void FileInfoEditor::setAuthor(std::string_view utf8) {
  m_author = cp1251ToUpper(toField(utf8, kAuthorMaxLength));
}

void FileInfoEditor::setVehicleIndex(int index) {
  m_vehicle = (index >= 0 && static_cast<std::size_t>(index) < kVehicleMakes.size()) ? index : -1;
}

void FileInfoEditor::setEngineVolumeIndex(int index) {
  m_volume = (index >= 0 && static_cast<std::size_t>(index) < kEngineVolumes.size()) ? index : -1;
}

std::string FileInfoEditor::note() const {
  return cp1251ToUtf8(m_note);
}

void FileInfoEditor::setNote(std::string_view utf8) {
  m_note = toField(utf8, kNoteMaxLength);
}

std::string FileInfoEditor::password() const {
  return cp1251ToUtf8(m_password);
}

void FileInfoEditor::setPassword(std::string_view utf8) {
  m_password = toField(utf8, kPasswordMaxLength);
}

FileInfoStoreResult FileInfoEditor::store() {
  const std::string volume =
      m_volume >= 0 ? utf8ToCp1251(trimBlanks(kEngineVolumes[static_cast<std::size_t>(m_volume)]))
                    : std::string();
  const std::string vehicle =
      m_vehicle >= 0 ? utf8ToCp1251(trimBlanks(kVehicleMakes[static_cast<std::size_t>(m_vehicle)]))
                     : std::string();
  const std::string passwordCode = EncodeString(trimBlanks(m_password));
  // Everything is checked before anything is written, so a refused store changes nothing.
  if (passwordCode.size() > kPasswordCodeMaxLength) {
    return {false, std::string(kFileInfoNotStoredText)};
  }
  m_map.setFieldText(FileInfoField::EngineVolume, volume);
  m_map.setFieldText(FileInfoField::Note, trimBlanks(m_note));
  m_map.setFieldText(FileInfoField::Author, trimBlanks(m_author));
  m_map.setFieldText(FileInfoField::Vehicle, vehicle);
  m_map.setPasswordCode(passwordCode);
  return {true, std::string(kFileInfoStoredText) + std::string(kFileInfoStoredWhere)};
}

}  // namespace zelt
