/*
 * Serves the four request modes at one path over a MapStore. handle() runs refusedOutright on the
 * path, version, mode and method, then hands the request to list, download, upload or remove;
 * triage() answers what it can from the kept list alone. The list lives in m_items, which maps
 * each number to its rendered item and lock flag and changes only under m_writeMutex.
 * publishLocked renders it into a fresh immutable ListSnapshot whose pointer is swapped under
 * m_snapshotMutex, so readers copy a shared_ptr. reloadLocked rereads the store when the snapshot
 * is older than listRefresh or an earlier read failed.
 */
#include "repo_service.h"

#include <algorithm>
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

// The reply owns its body; shared stays null, so text() returns this body.
ServiceReply text(int status, std::string_view body) {
  return {status, std::string(body), std::string(kPlain), nullptr};
}

// Status 200 regardless of content: it carries the version item and, with an empty body and shared
// set afterwards, the list.
ServiceReply page(std::string body) {
  return {200, std::move(body), std::string(kPlain), nullptr};
}

// The answer for every store status that has no outcome of its own.
ServiceReply storageFailed() {
  return text(503, kErrorStorage);
}

// The entry number of a download ("number") or a deletion ("ID"): given once, a number that fits
// the list's 8-character field.
std::optional<std::int64_t> entryIdOf(const ServiceRequest& request, std::string_view key) {
  // Both an absent key and a repeated one give nullopt, so "ID=5&ID=6" is refused rather than
  // settled by picking one.
  const std::vector<std::string> values = paramValues(request, key);
  if (values.size() != 1) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> id = parseDecimal(values.front());
  // parseDecimal takes up to nine digits, so the range is checked here; 0 is refused and "007"
  // passes as 7.
  if (!id || *id < 1 || *id > kMaxEntryId) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

std::vector<std::string> paramValues(const ServiceRequest& request, std::string_view key) {
  // A linear scan that copies each matching value; the order of the request is kept.
  std::vector<std::string> values;
  for (const auto& [k, v] : request.params) {
    if (k == key) {
      values.push_back(v);
    }
  }
  return values;
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  // Nine digits at most, so the value stays below 10^9 and the int64 arithmetic cannot overflow. A
  // sign, space or empty text gives nullopt.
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

namespace {

// The checks every request passes before its mode is served: an answer when it fails them.
std::optional<ServiceReply> refusedOutright(const ServiceRequest& request, std::int64_t& mode) {
  // An exact comparison, so a trailing slash or a different case gives 404.
  if (request.path != kServicePath) {
    return text(404, kErrorUnknownPath);
  }
  const std::vector<std::string> versions = paramValues(request, "version");
  const std::optional<std::int64_t> version =
      versions.size() == 1 ? parseDecimal(versions.front()) : std::optional<std::int64_t>();
  if (!version) {
    return text(400, kErrorVersion);
  }
  // A well-formed but different version gets status 200 and the version item, not an error, so
  // that client can show the text.
  if (*version != kProtocolVersion) {
    return page(buildOtherVersionAnswer());
  }
  const std::vector<std::string> modes = paramValues(request, "mode");
  const std::optional<std::int64_t> m =
      modes.size() == 1 ? parseDecimal(modes.front()) : std::optional<std::int64_t>();
  if (!m || *m < 1 || *m > 4) {
    return text(400, kErrorMode);
  }
  const bool read = request.method == "GET" || request.method == "HEAD";
  // Modes 1 and 2 need GET or HEAD, and modes 3 and 4 need POST. For example, mode 3 by GET fails
  // the first test (false != true), and mode 3 by PUT passes it but fails the second.
  if ((*m <= 2) != read || (*m >= 3 && request.method != "POST")) {
    return text(405, kErrorMethod);
  }
  // mode is written only when every check has passed.
  mode = *m;
  return std::nullopt;
}

}  // namespace

std::optional<bool> ListSnapshot::lockedOf(std::int64_t id) const {
  // The binary search relies on ids being ascending, which publishLocked gets by walking the
  // std::map in key order.
  const auto it = std::lower_bound(ids.begin(), ids.end(), id);
  if (it == ids.end() || *it != id) {
    return std::nullopt;
  }
  // locked runs parallel to ids, so the same offset gives that entry's flag.
  return locked[static_cast<std::size_t>(it - ids.begin())] != 0;
}

RepoService::RepoService(MapStore& store, ServiceOptions options) : m_store(store), m_options(options) {
  // A failed first read leaves m_snapshot null and m_itemsValid false; the service still starts,
  // and list() tries again.
  std::lock_guard lock(m_writeMutex);
  (void)reloadLocked();
}

// On failure the kept items are dropped and the snapshot is nulled under its own mutex, because
// snapshot() reads it from other threads. list() then answers 503, and triage lets deletions
// through as unknown.
bool RepoService::reloadLocked() {
  const ListResult listed = m_store.list();
  if (listed.status != StoreStatus::Ok) {
    m_itemsValid = false;
    m_items.clear();
    std::lock_guard lock(m_snapshotMutex);
    m_snapshot.reset();
    return false;
  }
  m_items.clear();
  for (const EntrySummary& e : listed.entries) {
    // Keyed by number, so a repeated number in the result keeps the last item read.
    m_items[e.id] = Item{buildListItem(e), e.locked};
  }
  m_itemsValid = true;
  publishLocked();
  return true;
}

void RepoService::publishLocked() {
  auto snap = std::make_shared<ListSnapshot>();
  // The length is summed first so the answer is built with one allocation.
  std::size_t size = listAnswerStart().size() + listAnswerEnd().size();
  for (const auto& [id, item] : m_items) {
    size += item.text.size();
  }
  std::string answer;
  answer.reserve(size);
  answer += listAnswerStart();
  snap->ids.reserve(m_items.size());
  snap->locked.reserve(m_items.size());
  for (const auto& [id, item] : m_items) {
    answer += item.text;
    snap->ids.push_back(id);
    snap->locked.push_back(item.locked ? 1 : 0);
  }
  answer += listAnswerEnd();
  // Each publish makes a new text, so replies still holding an older one keep it alive and
  // unchanged.
  snap->answer = std::make_shared<const std::string>(std::move(answer));
  // Set on every publish, so a change made here also restarts the listRefresh interval before the
  // next full reread.
  snap->loaded = std::chrono::steady_clock::now();
  // Only the pointer swap happens under the lock; the building above does not hold up readers.
  std::lock_guard lock(m_snapshotMutex);
  m_snapshot = std::move(snap);
}

std::shared_ptr<const ListSnapshot> RepoService::snapshot() const {
  std::lock_guard lock(m_snapshotMutex);
  return m_snapshot;
}

Triage RepoService::triage(const ServiceRequest& request) const {
  Triage t;
  std::int64_t mode = 0;
  // triage repeats the checks that handle makes, so a malformed request is answered here and never
  // queued.
  if (std::optional<ServiceReply> refused = refusedOutright(request, mode)) {
    t.reply = std::move(refused);
    return t;
  }
  const std::shared_ptr<const ListSnapshot> snap = snapshot();
  if (mode == 1) {
    // Fresh means younger than listRefresh. With 30 s, a snapshot 29 s old is answered here; one
    // 30 s old gets no reply, so list() rereads it.
    if (snap && std::chrono::steady_clock::now() - snap->loaded < m_options.listRefresh) {
      ServiceReply r = page({});
      r.shared = snap->answer;
      t.reply = std::move(r);
    }
    return t;
  }
  // Downloads and uploads always need the store, so they get no reply here.
  if (mode != 4) {
    return t;
  }
  const std::optional<std::int64_t> id = entryIdOf(request, "ID");
  if (!id) {
    t.reply = text(400, kErrorEntryId);
    return t;
  }
  // An absent COD is allowed here; only repetition is refused, as in remove().
  if (paramValues(request, "COD").size() > 1) {
    t.reply = text(400, kErrorCode);
    return t;
  }
  t.entry = *id;
  if (!snap) {
    // Not known: treated as an entry that is there and has a password.
    t.needsHash = true;
    return t;
  }
  const std::optional<bool> locked = snap->lockedOf(*id);
  // A number the snapshot lacks gets 404 without the store, including one added by other means
  // since the last reread.
  if (!locked) {
    t.reply = text(404, kErrorNoEntry);
    return t;
  }
  t.knownEntry = true;
  t.needsHash = *locked;
  return t;
}

ServiceReply RepoService::handle(const ServiceRequest& request) {
  std::int64_t mode = 0;
  if (std::optional<ServiceReply> refused = refusedOutright(request, mode)) {
    // refusedOutright runs again because handle() can be reached without triage.
    return std::move(*refused);
  }
  switch (mode) {
    case 1: return list();
    case 2: return download(request);
    case 3: return upload(request);
    // Mode is 1 to 4 by now, so the default is the deletion.
    default: return remove(request);
  }
}

ServiceReply RepoService::list() {
  std::shared_ptr<const ListSnapshot> snap = snapshot();
  // Stale when there is no snapshot or it is at least listRefresh old, the same limit triage uses.
  const bool stale = !snap || std::chrono::steady_clock::now() - snap->loaded >= m_options.listRefresh;
  // One reader at a time reads the list again; the others answer with the one kept meanwhile.
  if (stale && !m_refreshing.exchange(true)) {
    {
      // The reread takes the write mutex so it does not interleave with an upload or deletion
      // changing m_items.
      std::lock_guard lock(m_writeMutex);
      (void)reloadLocked();
    }
    // Cleared only after the lock is released. If the reread failed, the snapshot read next is
    // null and this request gets 503.
    m_refreshing = false;
    snap = snapshot();
  }
  if (!snap) {
    return storageFailed();
  }
  ServiceReply r = page({});
  // Every list reply points at the same text rather than copying it.
  r.shared = snap->answer;
  return r;
}

ServiceReply RepoService::download(const ServiceRequest& request) {
  const std::optional<std::int64_t> id = entryIdOf(request, "number");
  if (!id) {
    return text(400, kErrorEntryId);
  }
  // The store itself is asked, not the snapshot, so entries added by other means are found too.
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
  // Parts with other names are ignored; a second part named "file" is refused.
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
    // The parser's own text becomes the answer.
    return text(400, parsed.error);
  }
  UploadRequest& up = parsed.request;
  // Checked before the slow hash so that repeated uploads cost little; the database checks
  // again on insertion.
  const StoreStatus present = m_store.exists(up.vehicle, up.engineVolume, up.author);
  if (present == StoreStatus::Duplicate) {
    // Status 200: the client tells this outcome apart by its text.
    return text(200, kAnswerExists);
  }
  // Anything but a clear "not there" counts as a storage failure.
  if (present != StoreStatus::NotFound) {
    return storageFailed();
  }
  NewEntry entry;
  // With an empty code no hash is stored, so the entry counts as unlocked and anyone may delete
  // it.
  if (!up.passwordCode.empty()) {
    std::optional<std::string> hash = hashPasswordCode(up.passwordCode, m_options.hashIterations);
    if (!hash) {
      return text(500, kErrorInternal);
    }
    entry.passwordHash = std::move(*hash);
  }
  // Blanked after the hash was taken from passwordCode and before the image is stored.
  blankPasswordCode(up.image);
  entry.author = std::move(up.author);
  entry.vehicle = std::move(up.vehicle);
  entry.note = std::move(up.note);
  entry.engineVolume = std::move(up.engineVolume);
  entry.magic = std::move(up.magic);
  entry.image = std::move(up.image);
  // Copies are taken because entry still goes to insert. The number 0 is replaced once insert
  // assigns one, and locked follows whether a hash is stored.
  EntrySummary listed{0, entry.author, entry.vehicle, entry.note, entry.engineVolume, entry.magic,
                      !entry.passwordHash.empty()};
  // Held across the insertion and the list change, so no deletion or reread can come between them.
  std::lock_guard lock(m_writeMutex);
  const InsertResult inserted = m_store.insert(entry);
  if (inserted.status == StoreStatus::Ok) {
    // The kept list changes before the client hears "Good": its next list holds the map.
    if (m_itemsValid) {
      listed.id = inserted.id;
      m_items[inserted.id] = Item{buildListItem(listed), listed.locked};
      publishLocked();
    } else {
      (void)reloadLocked();
    }
  }
  switch (inserted.status) {
    case StoreStatus::Ok: return text(200, kAnswerStored);
    // This duplicate comes from the store's own unique key, as when another upload got in after
    // the check above.
    case StoreStatus::Duplicate: return text(200, kAnswerExists);
    // Full covers both running out of bytes and running out of numbers.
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
  // The hash comes from the store, not the snapshot; this read happens without m_writeMutex.
  const FindResult found = m_store.find(*id);
  if (found.status == StoreStatus::NotFound) {
    // Gone by other means: the kept list lets it go too.
    std::lock_guard lock(m_writeMutex);
    // The list is republished only when it actually held the number.
    if (m_itemsValid && m_items.erase(*id) > 0) {
      publishLocked();
    }
    return text(404, kErrorNoEntry);
  }
  if (found.status != StoreStatus::Ok) {
    return storageFailed();
  }
  // An entry stored without a password may be deleted by anyone.
  if (!found.map.passwordHash.empty()) {
    // An absent COD is checked as an empty code; a given one is trimmed first.
    const std::string code = codes.empty() ? std::string() : trimRepositoryText(codes.front());
    if (!passwordCodeMatches(code, found.map.passwordHash)) {
      return text(403, kErrorWrongPassword);
    }
  }
  // The lock is taken only after the slow password check, so such checks do not hold up other
  // changes.
  std::lock_guard lock(m_writeMutex);
  const StoreStatus removed = m_store.remove(*id);
  // NotFound here means the entry went between find and remove; the kept list drops it just the
  // same.
  if (removed == StoreStatus::Ok || removed == StoreStatus::NotFound) {
    if (m_itemsValid && m_items.erase(*id) > 0) {
      publishLocked();
    } else if (!m_itemsValid) {
      (void)reloadLocked();
    }
  }
  switch (removed) {
    case StoreStatus::Ok: return text(200, kAnswerDeleted);
    case StoreStatus::NotFound: return text(404, kErrorNoEntry);
    default: return storageFailed();
  }
}

}  // namespace zelt::repo
