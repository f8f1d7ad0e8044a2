/*
 * Holds every fixed answer text of the repository service as string_view constants. They fall into
 * the three outcome words the client matches exactly, the text placed inside the other-version
 * item, and the error texts for refused requests. A group at the end explains why an upload body
 * was refused. Callers pair each text with its own status; the constants carry no status
 * themselves.
 */
#pragma once

#include <string_view>

// The service's own answer texts. The client tells the outcomes apart by the protocol words
// ("Good", "File_exist", "GoodF") and by the marked items; everything else is read by people
// (an administrator with curl, a log), so it is plain ASCII and never holds a marker.
namespace zelt::repo {

// Sent with status 200 only after the store reported a successful insertion.
inline constexpr std::string_view kAnswerStored = "Good";
// Sent with status 200 both when the check before hashing finds the entry and when the insertion
// itself reports a duplicate.
inline constexpr std::string_view kAnswerExists = "File_exist";
// Sent with status 200 only when the store's removal returned Ok.
inline constexpr std::string_view kAnswerDeleted = "GoodF";

// Inside the "*&" … "&*" item for a client of another protocol version.
inline constexpr std::string_view kAnswerOtherVersion = "Client version not supported, use version 3";

// Answered with 404 for any path other than kServicePath.
inline constexpr std::string_view kErrorUnknownPath = "Error: unknown path";
// Covers a version that is missing, repeated or not 1 to 9 plain digits; a well-formed but
// different number gets the version item instead.
inline constexpr std::string_view kErrorVersion = "Error: the version must be given once, as a number";
// A mode outside 1 to 4, or one missing or repeated, gets this text with 400.
inline constexpr std::string_view kErrorMode = "Error: the mode must be given once, as 1, 2, 3 or 4";
// Goes with 405: a read mode without GET or HEAD, or a change mode without POST.
inline constexpr std::string_view kErrorMethod = "Error: wrong method for this mode";
// Shared by the download key "number" and the deletion key "ID"; a value outside 1 to kMaxEntryId
// also gets it.
inline constexpr std::string_view kErrorEntryId = "Error: the entry number must be given once, as a number";
// Only repetition is refused; an absent code is checked as an empty one.
inline constexpr std::string_view kErrorCode = "Error: the password code may be given at most once";
inline constexpr std::string_view kErrorNoEntry = "Error: no such entry";
inline constexpr std::string_view kErrorWrongPassword = "Error: wrong password";
inline constexpr std::string_view kErrorUploadPart = "Error: the upload needs one file part named file";
// Goes with 503 for every store status that has no outcome of its own.
inline constexpr std::string_view kErrorStorage = "Error: the storage is not available, try again later";
// Goes with 507 when the store reports Full, whether for bytes or for numbers.
inline constexpr std::string_view kErrorFull = "Error: the repository is full";
inline constexpr std::string_view kErrorTooLarge = "Error: the request is too large";
inline constexpr std::string_view kErrorBadRequest = "Error: malformed request";
inline constexpr std::string_view kErrorInternal = "Error: internal error";
inline constexpr std::string_view kErrorLengthRequired =
    "Error: a request body must come with one Content-Length and no Transfer-Encoding";
inline constexpr std::string_view kErrorEncoded = "Error: request bodies are taken without Content-Encoding";
inline constexpr std::string_view kErrorRange = "Error: Range requests are not served";
inline constexpr std::string_view kErrorBrowser = "Error: changes are not taken from web pages";
inline constexpr std::string_view kErrorTooManyUploads =
    "Error: too many uploads from your address, try later";
inline constexpr std::string_view kErrorTooManyDeletions =
    "Error: too many deletion attempts for this entry, try later";
inline constexpr std::string_view kErrorTooManyDeletionAttempts =
    "Error: too many deletion attempts from your address, try later";
inline constexpr std::string_view kErrorTimeout = "Error: the request did not arrive in time";
inline constexpr std::string_view kErrorTooManyConnections = "Error: too many connections from your address";
inline constexpr std::string_view kErrorBusy = "Error: the service is busy, try again later";

// Why an upload body was refused.
inline constexpr std::string_view kErrorBodyLength =
    "Error: the upload body does not start with the header length";
inline constexpr std::string_view kErrorBodySize = "Error: the upload body has the wrong size";
inline constexpr std::string_view kErrorHeaderShape =
    "Error: the upload header is not six fields between $# and $";
inline constexpr std::string_view kErrorFieldMissing =
    "Error: author, vehicle make, note and engine volume must not be empty";
inline constexpr std::string_view kErrorFieldTooLong = "Error: a field of the upload header is too long";
inline constexpr std::string_view kErrorFieldCharacters =
    "Error: a field of the upload header holds control characters or list markers";
inline constexpr std::string_view kErrorPasswordCode = "Error: the password code is not hexadecimal";

}  // namespace zelt::repo
