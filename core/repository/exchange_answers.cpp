/*
 * Reads the service's short text answers to uploads and deletions, comparing them trimmed and
 * upper-cased, and maps each upload verdict to its message.
 */
#include "repository/exchange_answers.h"

#include <string>

#include "repository/upload_body.h"
#include "text/repository_texts.h"

namespace zelt {
namespace {

// Only ASCII letters change, so code page 1251 letters pass through as they are.
std::string upperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

}  // namespace

UploadVerdict classifyUploadAnswer(std::string_view answer) {
  const std::string text = upperAscii(trimRepositoryText(answer));
  if (text.empty()) {
    return UploadVerdict::NoAccess;
  }
  if (text == "GOOD") {
    return UploadVerdict::Stored;
  }
  // This is a prefix match, so any text after the marker still counts as already existing.
  if (text.starts_with("FILE_EXIST")) {
    return UploadVerdict::AlreadyExists;
  }
  return UploadVerdict::Failed;
}

std::string_view uploadVerdictText(UploadVerdict verdict) {
  switch (verdict) {
    case UploadVerdict::Stored: return kRepositoryUploadDone;
    case UploadVerdict::AlreadyExists: return kRepositoryFileExists;
    case UploadVerdict::Failed: return kRepositoryUploadFailed;
    case UploadVerdict::NoAccess: return kRepositoryNoAccess;
  }
  // Reached only for a value outside the four enumerators.
  return kRepositoryUploadFailed;
}

bool deleteAnswerSucceeded(std::string_view answer) {
  return upperAscii(trimRepositoryText(answer)) == "GOODF";
}

}  // namespace zelt
