// start_rules.h -- what the manager does with the archive named on its command line, at its own
// start and when a second start hands the name over.
#pragma once

#include <optional>
#include <string>

namespace mgr {

constexpr size_t kArchiveArgumentMax = 271;  // characters kept in ArchiveArgument
constexpr size_t kHandOverView = 1024;       // bytes of the "TAMRIK" view
// The view's last byte: set by the running instance once it has read the text, so a sender
// whose wait ends early knows the name arrived.
constexpr size_t kHandOverTakenByte = kHandOverView - 1;
// The four bytes before it: the sender's mark for this hand-over, also the message's wParam.
// A message whose mark is not the view's is one whose sender gave up waiting: the view it
// meant is gone, and the one there now belongs to the next sender's own message.
constexpr size_t kHandOverMarkAt = kHandOverTakenByte - 4;
constexpr size_t kHandOverTextMax = kHandOverMarkAt - 1;
// Held by a second start from writing the view to the end of its hand-over: one name at a time.
constexpr const char* kHandOverLockName = "TAMRIK.HANDOVER";

// The archive name in a command-line tail: the whole tail, blanks inside kept. Blanks
// around it and one pair of enclosing double quotes (a launcher's quoting of a name with
// blanks) are removed.
std::string ArchiveNameFromTail(const std::string& tail);

enum class StartOpen {
  kEmptyWindow,  // no name: an empty ZIP window unless a reopened window is active
  kZip,          // *.ZIP, *.EXE
  kArj,          // *.ARJ
  kInvalid,      // message 3002
};
StartOpen ClassifyStartArgument(const std::string& name);

enum class HandOverOpen { kNothing, kZip, kArj };  // *.ZIP; *.ARJ or *.A0?
HandOverOpen ClassifyHandedOver(const std::string& name);

// The folder made current at start: cut at the last "\"; a bare "C:" then becomes "C:\".
// Nothing when the name holds no "\".
std::optional<std::string> StartFolder(const std::string& name);
// The folder made current on a hand-over: cut just behind the last "\", which stays.
std::optional<std::string> HandOverFolder(const std::string& name);

}  // namespace mgr
