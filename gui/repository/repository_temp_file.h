#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zelt {

// One of the repository's temporary files in the data folder ("Request.tmp", "Data_a.tmp",
// "Data.zfd"). It is always created anew and exclusively: whatever lies under the name is
// removed first (a link planted there is removed, never followed), and the creation fails
// rather than open a file someone slipped in between. The file is removed when this object
// goes away, so no path leaves it behind.
class RepositoryTempFile {
 public:
  RepositoryTempFile(const QString& folder, const QString& name);
  ~RepositoryTempFile();
  RepositoryTempFile(const RepositoryTempFile&) = delete;
  RepositoryTempFile& operator=(const RepositoryTempFile&) = delete;

  [[nodiscard]] const QString& path() const { return m_path; }
  [[nodiscard]] QFile& file() { return m_file; }
  [[nodiscard]] const QString& errorString() const { return m_error; }

  // Creates the file empty and keeps it open for reading and writing; false with
  // `errorString()` set. The file is only ever used through this open handle.
  bool create();
  // Creates the file with these bytes and leaves it open, positioned at its start.
  bool createWith(const QByteArray& bytes);
  // Everything written into the file so far, read through the same handle.
  bool readBack(QByteArray& bytes);
  // Closes and removes the file, when this object created it.
  void remove();

 private:
  QString m_path;
  QFile m_file;
  QString m_error;
  bool m_created = false;
};

}  // namespace zelt
