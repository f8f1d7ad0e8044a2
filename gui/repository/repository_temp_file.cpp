#include "repository_temp_file.h"

#include <QDir>
#include <QFileInfo>

namespace zelt {

RepositoryTempFile::RepositoryTempFile(const QString& folder, const QString& name)
    : m_path(QDir(folder).filePath(name)), m_file(m_path) {}

RepositoryTempFile::~RepositoryTempFile() {
  remove();
}

bool RepositoryTempFile::create() {
  remove();
  m_error.clear();
  // A leftover of an earlier run, or anything else under the name: a link is unlinked, not
  // followed, so nothing outside the folder is touched.
  if (QFileInfo(m_path).isSymLink() || QFileInfo::exists(m_path)) {
    QFile::remove(m_path);
  }
  if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
    m_error = m_file.errorString();
    return false;
  }
  m_created = true;
  return true;
}

bool RepositoryTempFile::createWith(const QByteArray& bytes) {
  if (!create()) {
    return false;
  }
  if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
    m_error = m_file.errorString();
    remove();
    return false;
  }
  return m_file.seek(0);
}

bool RepositoryTempFile::readBack(QByteArray& bytes) {
  bytes.clear();
  // Read through the handle that created the file, never again by its name.
  if (!m_created || !m_file.isOpen() || !m_file.flush() || !m_file.seek(0)) {
    m_error = m_file.errorString();
    return false;
  }
  bytes = m_file.readAll();
  return true;
}

void RepositoryTempFile::remove() {
  if (m_file.isOpen()) {
    m_file.close();
  }
  if (m_created) {
    QFile::remove(m_path);
    m_created = false;
  }
}

}  // namespace zelt
