#pragma once

#include <string_view>

namespace zelt {

// What an upload's answer says. It is compared trimmed and without regard to letter case.
enum class UploadVerdict {
  Stored,         // "Good"
  AlreadyExists,  // begins with "File_exist"
  Failed,         // any other text
  NoAccess,       // nothing
};

[[nodiscard]] UploadVerdict classifyUploadAnswer(std::string_view answer);
// The message shown for each verdict.
[[nodiscard]] std::string_view uploadVerdictText(UploadVerdict verdict);

// A deletion succeeded exactly when the answer is "GoodF" (trimmed, any letter case).
[[nodiscard]] bool deleteAnswerSucceeded(std::string_view answer);

}  // namespace zelt
