// convert.cpp -- the Convert commands: the whole source archive is extracted into the folder
// "tmp41720" of the work directory, then everything there is moved into a new archive built
// in the work directory, which takes its name beside the source once it is proved. A source
// that the conversion replaces (ZIP 1.x to 2.x) goes only once the new archive has tested clean,
// carries every member of the old one, and stands whole in its place.
#include <string>
#include <vector>

#include "manager/common/shared_routines.h"
#include "manager/manager_state.h"
#include "manager/operations/core/convert_rules.h"
#include "manager/operations/drag_internal.h"
#include "manager/operations/exact_members.h"
#include "manager/operations/operations.h"
#include "manager/operations/run_command.h"
#include "manager/res/manager_res.h"
#include "manager/windows/drop.h"
#include "manager/windows/file_panel.h"
#include "manager/windows/lists.h"
#include "shared/win32/file_calls.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string WithoutSlash(std::string dir) {
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir;
}

using ops::ShowFilled;

bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0, size = GetFileSize(f, &high);
  bool ok = high == 0 && size != INVALID_FILE_SIZE;
  if (ok) {
    out->resize(size);
    DWORD got = 0;
    ok = size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size);
  }
  CloseHandle(f);
  return ok;
}

// What the file holds: ZIP data where the ZIP reader finds it, else by the first bytes.
mgr::ArchiveKind KindOfFile(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return mgr::ArchiveKind::kUnknown;
  uint8_t head[16] = {};
  DWORD got = 0;
  ReadFile(f, head, sizeof head, &got, nullptr);
  mgr::ArchiveKind kind = mgr::KindBySignature(head, got);
  if (kind == mgr::ArchiveKind::kUnknown) {
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    if (FindZipStart(f)) kind = mgr::ArchiveKind::kZip;
  }
  CloseHandle(f);
  return kind;
}

// The files of a folder and of its folders.
int CountFiles(const std::string& folder) {
  int n = 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    else if (name != "." && name != "..") n += CountFiles(folder + "\\" + name);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

// The folder every conversion shares, emptied of what an earlier one left (its files would
// otherwise be moved into this archive) and made current. Its full path, or "" after a message.
std::string FreshTempFolder(const std::string& work) {
  std::string folder = work + "\\" + mgr::kConvertFolder;
  SetCurrentDir(work.c_str());
  if (Exists(folder)) DeleteTree(folder.c_str());
  CreateDirectoryA(folder.c_str(), nullptr);
  char full[MAX_PATH] = "";
  if (SetCurrentDir(folder.c_str()) != 0 || !GetCurrentDirectoryA(sizeof full, full) || CountFiles(folder) != 0) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_ARCHIVE_NOT_CREATED, folder.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return "";
  }
  return WithoutSlash(full);
}

// A path a DOS line can carry, also for an archive that does not exist yet: its folder's
// short form and its own name.
bool DosTarget(HWND owner, const std::string& path, std::string* out) {
  if (Exists(path)) return ops::DosPath(owner, path, out);
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos || path.find(' ', slash) != std::string::npos) {
    MsgBoxIdFormat(owner, IDS_ARCHIVE_NOT_CREATED, path.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  std::string parent = path.substr(0, slash), dir;
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  if (!ops::DosPath(owner, parent, &dir)) return false;
  *out = WithoutSlash(dir) + path.substr(slash);
  return true;
}

// A file phase 1 extracted: its path below the temporary folder, CRC-32 and length.
struct ExtractedFile {
  std::string name;
  uint32_t crc = 0, size = 0;
};
bool ListExtracted(const std::string& folder, const std::string& below, std::vector<ExtractedFile>* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    const std::string name = fd.cFileName, path = folder + "\\" + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name != "." && name != "..") ok = ListExtracted(path, below + name + "\\", out) && ok;
      continue;
    }
    ExtractedFile f;
    f.name = below + name;
    ok = drag::FileCrc(path, &f.crc, &f.size) && ok;
    out->push_back(f);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return ok;
}

// The ZIP that replaces its source tests clean in the unzip engine and carries every member of
// the source.
bool TestsCleanAndCarriesTheSource(const std::string& source, const std::string& built, const std::string& work) {
  mgr::CommandContext c;
  c.flags = SwitchFlags;
  c.view_progress = true;
  c.program_dir = WithoutSlash(ops::ProgramDirectory());
  c.work_dir = work;
  mgr::BuiltCommand test = mgr::TestZip(c, built, false, false, nullptr);
  if (CallUnzipEngine(test.text.c_str()) != 0) return false;
  std::vector<uint8_t> old_bytes, new_bytes;
  std::vector<mgr::ZipMemberSum> old_members, new_members;
  if (!ReadWhole(source, &old_bytes) || !ReadWhole(built, &new_bytes)) return false;
  if (!mgr::ReadZipMembers(old_bytes.data(), old_bytes.size(), &old_members) ||
      !mgr::ReadZipMembers(new_bytes.data(), new_bytes.size(), &new_members))
    return false;
  return mgr::MissingAfterConversion(old_members, new_members).empty();
}

// Every conversion builds its new archive aside, in the work directory, and puts it in place
// only once it holds whole what phase 1 extracted: an existing archive of the new name is
// replaced only when the user says so, and a failed step stops the run with what it made
// removed, but for a proved copy that a message names.
class Conversion {
 public:
  Conversion(HWND owner, ArchiveWindowSlot* slot, const mgr::ConvertPlan& plan)
      : owner_(owner), slot_(slot), plan_(plan) {}
  ~Conversion() { ops::Wipe(&password_); }
  int Run();

 private:
  // Removes what the run made: the temporary folder with what it holds, and the new archive
  // it began, unless a message named it. The work directory is left current.
  void Clean() {
    std::string folder = work_ + "\\" + mgr::kConvertFolder;
    if (Exists(folder)) DeleteTree(folder.c_str());
    if (made_proof_ && !keep_proof_) DeleteFileA(ProofPath().c_str());
  }
  int Fail() {
    Clean();
    return 0;
  }
  bool Choose();
  std::string ProofPath() const {
    return work_ + "\\" + (plan_.target == mgr::ArchiveKind::kZip ? mgr::kConvertProofArchive : mgr::kConvertProofArj);
  }
  bool LosesNoMember();
  bool KeepsLeftProof();
  bool TargetMayBeReplaced();
  bool Extract();
  bool Pack();
  bool Proved();
  bool PutInPlace();
  void StepFailed(const std::string& program) {
    ShowFilled(ActiveArchiveWindow, IDS_CONVERT_STEP_FAILED, program, source_);
  }

  HWND owner_;
  ArchiveWindowSlot* slot_;
  mgr::ConvertPlan plan_;
  std::string work_, temp_, dir_, name_, source_, new_path_, built_, password_;
  std::vector<ExtractedFile> extracted_;
  bool engine_ = false, with_password_ = false, takes_sources_name_ = false, made_proof_ = false, keep_proof_ = false;
};

// The first selected line of the directory list, of the kind the command reads.
bool Conversion::Choose() {
  std::vector<std::string> lines = SelectedLines(slot_->DirectoryList, 3);
  if (lines.empty()) {
    MsgBoxId(ActiveArchiveWindow, IDS_NO_SELECTION);
    return false;
  }
  name_ = LineName(lines[0]);
  mgr::ArchiveKind by_name = mgr::KindByName(name_);
  if (by_name == mgr::ArchiveKind::kUnknown) {
    MsgBoxId(ActiveArchiveWindow, IDS_ZIP_INVALID);
    return false;
  }
  dir_ = WithoutSlash(slot_->CurrentDirectory);
  source_ = dir_ + "\\" + name_;
  if (mgr::IsExeName(name_) && !ops::HoldsZipData(source_)) {
    MsgBoxId(nullptr, IDS_ZIP_INVALID);
    return false;
  }
  // The command decides which program extracts: a file of another kind would be handed to
  // the wrong one, and a replacing conversion would then lose it.
  if (by_name != plan_.source || KindOfFile(source_) != plan_.source) {
    ShowFilled(ActiveArchiveWindow, IDS_CONVERT_WRONG_KIND, mgr::KindText(plan_.source), source_);
    return false;
  }
  new_path_ = mgr::ConvertedArchivePath(source_, plan_.extension);
  takes_sources_name_ = plan_.replaces_source && !lstrcmpiA(new_path_.c_str(), source_.c_str());
  return true;
}

// The extraction keeps no folders (but for the ZIP that replaces its source; an ARC has none):
// members of one name in different folders would overwrite one another, and the new archive
// would carry one.
bool Conversion::LosesNoMember() {
  const bool zip = plan_.source == mgr::ArchiveKind::kZip, lzh = plan_.source == mgr::ArchiveKind::kLzh;
  if (plan_.replaces_source || plan_.source == mgr::ArchiveKind::kArc) return true;
  std::vector<std::string> names;
  std::vector<mgr::HeldMember> held;
  std::vector<uint8_t> bytes;
  const bool read = lzh ? ReadWhole(source_, &bytes) && mgr::ReadLzhNames(bytes.data(), bytes.size(), &names)
                        : drag::ReadHeld(source_, zip, false, &held);
  if (!read) {
    ShowFilled(ActiveArchiveWindow, IDS_MEMBERS_UNREADABLE, source_);
    return false;
  }
  for (const mgr::HeldMember& m : held) names.push_back(m.name);
  const std::vector<std::string> namesakes = mgr::NamesakesWithoutFolders(names);
  if (namesakes.empty()) return true;
  ShowFilled(ActiveArchiveWindow, IDS_CONVERT_NAMESAKES, source_, ops::NameLines(namesakes));
  return false;
}

// A proved copy that an earlier conversion could not put in its place may be the only good
// one: it goes only when the user says so.
bool Conversion::KeepsLeftProof() {
  const std::string proof = ProofPath();
  if (!Exists(proof)) return false;
  keep_proof_ = true;
  if (ShowFilled(ActiveArchiveWindow, IDS_CONVERT_PROOF_LEFT, proof, "", MB_YESNO | MB_ICONQUESTION) != IDYES) return true;
  if (!DeleteFileA(proof.c_str())) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_ARCHIVE_NOT_CREATED, proof.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return true;
  }
  keep_proof_ = false;
  return false;
}

// An archive that already has the new name is the user's: it is replaced only after Yes, and
// what cannot be replaced (a folder, a read-only file) is refused.
bool Conversion::TargetMayBeReplaced() {
  if (takes_sources_name_) return true;
  const DWORD a = GetFileAttributesA(new_path_.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return true;
  if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    ShowFilled(ActiveArchiveWindow, IDS_CONVERT_TARGET_REFUSED, new_path_);
    return false;
  }
  return ShowFilled(ActiveArchiveWindow, IDS_CONVERT_TARGET_EXISTS, new_path_, "", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool Conversion::Extract() {
  mgr::CommandContext c;
  mgr::BuiltCommand b;
  const bool zip = plan_.source == mgr::ArchiveKind::kZip;
  const bool by_engine = zip && engine_ && !with_password_;
  std::string program = by_engine ? "the unzip engine" : zip ? "PKUNZIP" : "ARJ";
  if (by_engine) {
    if (!ops::Context(owner_, false, &c)) return false;
    b = mgr::ConvertExtractZip(c, dir_, name_, temp_, true, nullptr, plan_.replaces_source);
  } else {
    std::string dos_source, dos_temp;
    if (!ops::Context(owner_, true, &c) || !ops::DosPath(owner_, source_, &dos_source) ||
        !ops::DosPath(owner_, temp_, &dos_temp))
      return false;
    size_t slash = dos_source.rfind('\\');
    std::string d = dos_source.substr(0, slash), n = dos_source.substr(slash + 1);
    const std::string* pw = with_password_ ? &password_ : nullptr;
    if (plan_.source == mgr::ArchiveKind::kArc || plan_.source == mgr::ArchiveKind::kLzh) {
      SettingsLock s;
      if (s) program = plan_.source == mgr::ArchiveKind::kArc ? s->ArcProgram : s->LzhProgram;
    }
    switch (plan_.source) {
      case mgr::ArchiveKind::kZip: b = mgr::ConvertExtractZip(c, d, n, dos_temp, false, pw, plan_.replaces_source); break;
      case mgr::ArchiveKind::kArj: b = mgr::ConvertExtractArj(c, d, n, dos_temp, pw); break;
      case mgr::ArchiveKind::kArc: b = mgr::ConvertExtractArc(c, program, d, n, dos_temp); break;
      default: b = mgr::ConvertExtractLzh(c, program, d, n, dos_temp); break;
    }
  }
  const ops::Outcome outcome = ops::RunChecked(&b);
  if (outcome == ops::Outcome::kNotRun) return false;
  SetCurrentDir((work_ + "\\" + mgr::kConvertFolder).c_str());
  // A program that stopped half-way leaves part of the members: they go into no archive.
  if (outcome != ops::Outcome::kDone) {
    StepFailed(program);
    return false;
  }
  if (CountFiles(temp_) == 0) {
    ShowFilled(ActiveArchiveWindow, IDS_CONVERT_NOTHING_EXTRACTED, source_);
    return false;
  }
  if (!ListExtracted(temp_, "", &extracted_)) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_ARCHIVE_NOT_CREATED, temp_.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  return true;
}

bool Conversion::Pack() {
  built_ = ProofPath();
  if (Exists(built_)) return false;
  made_proof_ = true;
  mgr::CommandContext c;
  mgr::BuiltCommand b;
  std::string program = "ARJ";
  if (plan_.target == mgr::ArchiveKind::kZip && engine_) {
    program = "the zip engine";
    if (!ops::Context(owner_, false, &c)) return false;
    b = mgr::ConvertMoveToZip(c, built_, true, plan_.replaces_source);
  } else {
    std::string dos_target;
    if (!ops::Context(owner_, true, &c) || !DosTarget(owner_, built_, &dos_target)) return false;
    if (plan_.target == mgr::ArchiveKind::kZip) {
      program = "PKZIP";
      b = mgr::ConvertMoveToZip(c, dos_target, false, plan_.replaces_source);
    } else {
      b = mgr::ConvertMoveToArj(c, dos_target, with_password_ ? &password_ : nullptr);
    }
  }
  ops::Wipe(&password_);
  const ops::Outcome outcome = ops::RunChecked(&b);
  if (outcome == ops::Outcome::kNotRun) return false;
  if (outcome != ops::Outcome::kDone) {
    StepFailed(program);
    return false;
  }
  return true;
}

// The new archive reads back whole, holds every file phase 1 extracted, and, when it replaces
// its source, tests clean and carries every member of the source.
bool Conversion::Proved() {
  const bool zip = plan_.target == mgr::ArchiveKind::kZip;
  std::vector<mgr::HeldMember> held;
  bool ok = Exists(built_) && drag::ReadHeld(built_, zip, true, &held);
  for (size_t i = 0; ok && i < extracted_.size(); ++i) {
    const ExtractedFile& f = extracted_[i];
    ok = mgr::SafelyHeld(held, {f.name, mgr::MemberBaseName(f.name)}, f.crc, f.size);
  }
  if (ok && plan_.replaces_source) ok = TestsCleanAndCarriesTheSource(source_, built_, work_);
  if (!ok) ShowFilled(ActiveArchiveWindow, IDS_CONVERT_SOURCE_KEPT, source_);
  return ok;
}

// The proved copy takes the new name in one step on that drive: renamed there when it lies on
// the same one, else copied whole beside it first. On a failure the old file is checked: it
// is called kept only when it is as it was.
bool Conversion::PutInPlace() {
  uint32_t crc = 0, size = 0;
  const bool had = Exists(new_path_);
  if (had && !drag::FileCrc(new_path_, &crc, &size)) {
    MsgBoxIdFormat(ActiveArchiveWindow, IDS_ARCHIVE_NOT_CREATED, new_path_.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  DWORD error = tk::win32::MoveReplacing(built_.c_str(), new_path_.c_str(), MOVEFILE_WRITE_THROUGH);
  if (error == ERROR_NOT_SAME_DEVICE) error = tk::win32::ReplaceByCopy(built_.c_str(), new_path_.c_str());
  if (error != 0) {
    keep_proof_ = true;
    uint32_t now_crc = 0, now_size = 0;
    const bool unchanged = had ? drag::FileCrc(new_path_, &now_crc, &now_size) && now_crc == crc && now_size == size
                               : !Exists(new_path_);
    if (!unchanged) ShowFilled(ActiveArchiveWindow, IDS_CONVERT_SOURCE_CHANGED, new_path_, built_);
    else if (takes_sources_name_) ShowFilled(ActiveArchiveWindow, IDS_CONVERT_NOT_REPLACED, source_, built_);
    else ShowFilled(ActiveArchiveWindow, IDS_CONVERT_NOT_WRITTEN, new_path_, built_);
    return false;
  }
  if (Exists(built_)) DeleteFileA(built_.c_str());
  // A self-extractor made anew as a ZIP beside it goes once that is in place.
  if (plan_.replaces_source && !takes_sources_name_) DeleteFileA(source_.c_str());
  return true;
}

int Conversion::Run() {
  work_ = WithoutSlash(ops::WorkDirectory());
  temp_ = FreshTempFolder(work_);
  if (temp_.empty()) return 0;
  with_password_ = (SwitchFlags & mgr::kSwExtractWithPassword) != 0;
  engine_ = !mgr::ZipUsesOutsideProgram(SwitchFlags) && !with_password_;
  if (!Choose() || !LosesNoMember() || KeepsLeftProof() || !TargetMayBeReplaced()) return Fail();
  // The password extracts the ZIP or ARJ source, and garbles an ARJ target; ARC and LZH
  // sources ask for it only for that.
  bool asks = with_password_ && (plan_.source == mgr::ArchiveKind::kZip || plan_.source == mgr::ArchiveKind::kArj ||
                                 plan_.target == mgr::ArchiveKind::kArj);
  if (!asks) with_password_ = false;
  if (asks && !ops::AskForPassword(owner_, &password_)) return Fail();
  if (!Extract() || !Pack() || !Proved() || !PutInPlace()) return Fail();
  Clean();
  SetCurrentDir(SavedDirectory);
  RefreshDirList(slot_);
  return 1;
}

}  // namespace

LRESULT ConvertArchive(HWND owner, UINT, WPARAM wparam, LPARAM) {
  if (!ActiveArchiveWindow) return 0;
  ArchiveWindowSlot* slot = ops::ActiveSlot();
  mgr::ConvertPlan plan;
  if (!slot || !mgr::ConvertPlanFor(LOWORD(wparam), &plan)) return 0;
  ops::OperationScope scope;
  if (!scope.ok()) return 0;
  Conversion run(owner, slot, plan);
  return run.Run();
}

LRESULT ConvertZipToNewFormat(HWND owner, UINT message, WPARAM wparam, LPARAM lparam) {
  return ConvertArchive(owner, message, wparam, lparam);
}
