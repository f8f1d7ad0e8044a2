#include "repo_service.h"

#include <optional>

#include "answers.h"
#include "password_blanking.h"
#include "repo_texts.h"
#include "repository/upload_body.h"
#include "upload_request.h"

namespace zelt::repo {
namespace {

// Every answer is plain text: the list carries texts of any uploader, and a browser that opened
// it must show them, never run them.
constexpr std::string_view kPlain = "text/plain; charset=windows-1251";

ServiceReply text(int status, std::string_view body) {
  return {status, std::string(body), std::string(kPlain)};
}

ServiceReply page(std::string body) {
  return {200, std::move(body), std::string(kPlain)};
}

ServiceReply storageFailed() {
  return text(503, kErrorStorage);
}

// The entry number of a download ("number") or a deletion ("ID"): given once, a number that fits
// the list's 8-character field.
std::optional<std::int64_t> entryIdOf(const ServiceRequest& request, std::string_view key) {
  const std::vector<std::string> values = paramValues(request, key);
  if (values.size() != 1) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> id = parseDecimal(values.front());
  if (!id || *id < 1 || *id > kMaxEntryId) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

std::vector<std::string> paramValues(const ServiceRequest& request, std::string_view key) {
  std::vector<std::string> values;
  for (const auto& [k, v] : request.params) {
    if (k == key) {
      values.push_back(v);
    }
  }
  return values;
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 9) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

ServiceReply RepoService::handle(const ServiceRequest& request) {
  if (request.path != kServicePath) {
    return text(404, kErrorUnknownPath);
  }
  const std::vector<std::string> versions = paramValues(request, "version");
  const std::optional<std::int64_t> version =
      versions.size() == 1 ? parseDecimal(versions.front()) : std::optional<std::int64_t>();
  if (!version) {
    return text(400, kErrorVersion);
  }
  if (*version != kProtocolVersion) {
    return page(buildOtherVersionAnswer());
  }
  const std::vector<std::string> modes = paramValues(request, "mode");
  const std::optional<std::int64_t> mode =
      modes.size() == 1 ? parseDecimal(modes.front()) : std::optional<std::int64_t>();
  if (!mode || *mode < 1 || *mode > 4) {
    return text(400, kErrorMode);
  }
  const bool read = request.method == "GET" || request.method == "HEAD";
  const bool post = request.method == "POST";
  switch (*mode) {
    case 1: return read ? list() : text(405, kErrorMethod);
    case 2: return read ? download(request) : text(405, kErrorMethod);
    case 3: return post ? upload(request) : text(405, kErrorMethod);
    default: return post ? remove(request) : text(405, kErrorMethod);
  }
}

ServiceReply RepoService::list() {
  const ListResult listed = m_store.list();
  if (listed.status != StoreStatus::Ok) {
    return storageFailed();
  }
  return page(buildListAnswer(listed.entries));
}

ServiceReply RepoService::download(const ServiceRequest& request) {
  const std::optional<std::int64_t> id = entryIdOf(request, "number");
  if (!id) {
    return text(400, kErrorEntryId);
  }
  FindResult found = m_store.find(*id);
  if (found.status == StoreStatus::NotFound) {
    return text(404, kErrorNoEntry);
  }
  if (found.status != StoreStatus::Ok) {
    return storageFailed();
  }
  // Stored images are blanked on the way in; this covers entries that came in by other means.
  blankPasswordCode(found.map.image);
  return page(buildMapAnswer(found.map.image));
}

ServiceReply RepoService::upload(const ServiceRequest& request) {
  const UploadPart* file = nullptr;
  for (const UploadPart& part : request.parts) {
    if (part.name == "file") {
      if (file != nullptr) {
        return text(400, kErrorUploadPart);
      }
      file = &part;
    }
  }
  if (file == nullptr) {
    return text(400, kErrorUploadPart);
  }
  UploadParse parsed = parseUploadBody(file->content);
  if (!parsed.ok) {
    return text(400, parsed.error);
  }
  UploadRequest& up = parsed.request;
  // Checked before the slow hash so that repeated uploads cost little; the database checks
  // again on insertion.
  const StoreStatus present = m_store.exists(up.vehicle, up.engineVolume, up.author);
  if (present == StoreStatus::Duplicate) {
    return text(200, kAnswerExists);
  }
  if (present != StoreStatus::NotFound) {
    return storageFailed();
  }
  NewEntry entry;
  if (!up.passwordCode.empty()) {
    std::optional<std::string> hash = hashPasswordCode(up.passwordCode, m_options.hashIterations);
    if (!hash) {
      return text(500, kErrorInternal);
    }
    entry.passwordHash = std::move(*hash);
  }
  blankPasswordCode(up.image);
  entry.author = std::move(up.author);
  entry.vehicle = std::move(up.vehicle);
  entry.note = std::move(up.note);
  entry.engineVolume = std::move(up.engineVolume);
  entry.magic = std::move(up.magic);
  entry.image = std::move(up.image);
  switch (m_store.insert(entry).status) {
    case StoreStatus::Ok: return text(200, kAnswerStored);
    case StoreStatus::Duplicate: return text(200, kAnswerExists);
    case StoreStatus::Full: return text(507, kErrorFull);
    default: return storageFailed();
  }
}

ServiceReply RepoService::remove(const ServiceRequest& request) {
  const std::optional<std::int64_t> id = entryIdOf(request, "ID");
  if (!id) {
    return text(400, kErrorEntryId);
  }
  const std::vector<std::string> codes = paramValues(request, "COD");
  if (codes.size() > 1) {
    return text(400, kErrorCode);
  }
  const FindResult found = m_store.find(*id);
  if (found.status == StoreStatus::NotFound) {
    return text(404, kErrorNoEntry);
  }
  if (found.status != StoreStatus::Ok) {
    return storageFailed();
  }
  // An entry stored without a password may be deleted by anyone.
  if (!found.map.passwordHash.empty()) {
    const std::string code = codes.empty() ? std::string() : trimRepositoryText(codes.front());
    if (!passwordCodeMatches(code, found.map.passwordHash)) {
      return text(403, kErrorWrongPassword);
    }
  }
  switch (m_store.remove(*id)) {
    case StoreStatus::Ok: return text(200, kAnswerDeleted);
    case StoreStatus::NotFound: return text(404, kErrorNoEntry);
    default: return storageFailed();
  }
}

}  // namespace zelt::repo
