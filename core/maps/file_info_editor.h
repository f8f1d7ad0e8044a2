#pragma once

#include <string>
#include <string_view>

#include "maps/map_image.h"

namespace zelt {

inline constexpr std::size_t kAuthorMaxLength = 30;
inline constexpr std::size_t kNoteMaxLength = 145;
inline constexpr std::size_t kPasswordMaxLength = 8;

struct FileInfoStoreResult {
  bool ok = false;
  std::string message;  // "Данные сохранены" or "Данные не сохранены,повторите еще раз"
};

// The file info fields of the bulk operations window: author, vehicle make, engine volume,
// note and password, filled from the map's file info when the window opens. Texts are UTF-8 at
// this interface and code page 1251 in the map; a character the code page cannot hold becomes
// "?" as it is entered, so the window shows what will be stored. Lengths count characters.
class FileInfoEditor {
 public:
  explicit FileInfoEditor(MapImage& map);

  // `Autor`: upper case, at most 30 characters.
  [[nodiscard]] std::string author() const;
  void setAuthor(std::string_view utf8);

  // `Avto` and `EngineVl`: indices into the make and volume lists, −1 for no choice.
  [[nodiscard]] int vehicleIndex() const { return m_vehicle; }
  void setVehicleIndex(int index);
  [[nodiscard]] int engineVolumeIndex() const { return m_volume; }
  void setEngineVolumeIndex(int index);

  // `Prim`: at most 145 characters.
  [[nodiscard]] std::string note() const;
  void setNote(std::string_view utf8);

  // `Pass`: at most 8 characters, shown as "*".
  [[nodiscard]] std::string password() const;
  void setPassword(std::string_view utf8);

  // "Сохранить данные о файле": each field, blanks around it removed, goes into the file info
  // in memory (engine volume, note, author, vehicle, then the coded password). A file gets
  // them when the map is saved.
  FileInfoStoreResult store();

 private:
  MapImage& m_map;
  std::string m_author;  // code page 1251 from here on
  std::string m_note;
  std::string m_password;
  int m_vehicle = -1;
  int m_volume = -1;
};

// Removes the blanks (spaces and control characters) around a text.
[[nodiscard]] std::string_view trimBlanks(std::string_view text);

}  // namespace zelt
