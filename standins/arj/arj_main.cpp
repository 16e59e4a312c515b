// arj_main.cpp -- stand-in for the DOS ARJ.EXE that the manager runs through the runner: a
// console program over the portable ARJ core. It writes stored members only (method 0) and
// reads stored members of any ARJ archive; compressed or garbled members are reported, never
// decoded. Every run journals its command line (password masked), current directory, TKWORK
// and show state to %TK_JOURNAL%.
//
// New names (N) and comments (C) are answered one line each from the file named by
// TK_ARJ_ANSWERS when it is set, else from standard input; a console that gives no answer for
// 15 s counts as an empty answer, which keeps the name or comment.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standins/arj/core/arj_command.h"
#include "standins/arj/core/arj_edit.h"
#include "standins/arj/core/arj_format.h"
#include "standins/common/journal.h"
#include "standins/common/mask.h"

namespace {

using arj::Command;

// The run's exit code, shared by the whole program. The commands return it, but main drops those
// results and returns this variable after the exit line is journaled, so a failure counts as soon
// as it is raised, however deep in a command it happens.
int g_exit = arj::kExitOk;

// Keeps the highest code raised so far, so a late warning cannot hide an earlier fatal error. This
// relies on the exit codes being numbered by severity.
void Raise(int code) {
  if (code > g_exit) g_exit = code;
}
// Progress goes to stdout and is flushed line by line, so a program reading the output through a
// pipe sees it as the work proceeds and in order with the stderr lines.
void Say(const std::string& s) {
  std::fputs((s + "\n").c_str(), stdout);
  std::fflush(stdout);
}
// Reports and records a failure but does not stop anything: the caller must still return or
// continue after it.
void Problem(int code, const std::string& s) {
  std::fputs((s + "\n").c_str(), stderr);
  std::fflush(stderr);
  standin::Journal("arj", s);
  Raise(code);
}

// An unset variable, an empty one and one too long for the buffer all give "". For a value that
// does not fit, Windows returns the size needed, which the n < sizeof v test rejects.
std::string Env(const char* name) {
  char v[MAX_PATH] = "";
  DWORD n = GetEnvironmentVariableA(name, v, sizeof v);
  return n && n < sizeof v ? v : "";
}

// ---- Files.

bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  // Sharing is for reading alone, so the open fails while another program has the file open for
  // writing.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0, low = GetFileSize(f, &high);
  // Sizes of 2 GB and above are refused, so the length fits a single ReadFile call.
  bool ok = high == 0 && low != INVALID_FILE_SIZE && low < 0x7FFFFFFF;
  if (ok) {
    out->resize(low);
    DWORD got = 0;
    // An empty file succeeds without a read. A short read counts as failure, so on success the
    // caller has the whole file.
    ok = low == 0 || (ReadFile(f, out->data(), low, &got, nullptr) && got == low);
  }
  CloseHandle(f);
  return ok;
}

// Leaves either all the bytes at the path or no file there. CREATE_ALWAYS empties an existing file
// first, so its old content is gone even when the write fails; CommitArchive therefore writes to a
// temporary file instead.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = bytes.empty() || (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                              put == bytes.size());
  // CloseHandle stands first so that it runs even after a failed write. The file was opened
  // without sharing, so it must be closed before DeleteFileA can remove it.
  ok = CloseHandle(f) && ok;
  if (!ok) DeleteFileA(path.c_str());
  return ok;
}

// A path that does not exist is neither a file nor a folder: both this test and IsDir give false
// for it.
bool IsFile(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsDir(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Resolves against the current directory. When Windows cannot resolve the path or it does not fit,
// the path comes back as it was given.
std::string FullPath(const std::string& p) {
  char buf[MAX_PATH * 2] = "";
  DWORD n = GetFullPathNameA(p.c_str(), sizeof buf, buf, nullptr);
  return n && n < sizeof buf ? buf : p;
}
// Compares names, not files: case and relative parts are evened out, but an 8.3 name and its long
// form still differ. AddFiles adds SameIdentity for that.
bool SamePath(const std::string& a, const std::string& b) { return arj::Upper(FullPath(a)) == arj::Upper(FullPath(b)); }

// What an existing file is, whatever name reaches it (8.3 or long, any case); false when it
// cannot be asked.
bool IdentityOf(const std::string& p, BY_HANDLE_FILE_INFORMATION* info) {
  // Access 0 asks for metadata alone, so the query can succeed where opening the file for reading
  // would meet a sharing conflict.
  HANDLE f = CreateFileA(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(f, info) != 0;
  CloseHandle(f);
  return ok;
}
// A file index is unique only within one volume, so the volume serial number has to match as well.
bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The folder part of a path, with its "\" (or "X:"), or "".
std::string FolderOf(const std::string& p) {
  // "C:\A\B.TXT" gives "C:\A\", "C:B.TXT" gives "C:" and "B.TXT" gives "". The separator stays on,
  // so FolderOf(p) + BaseOf(p) is p again.
  size_t cut = p.find_last_of("\\/:");
  return cut == std::string::npos ? "" : p.substr(0, cut + 1);
}
std::string BaseOf(const std::string& p) { return p.substr(FolderOf(p).size()); }
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Packs local time as a DOS stamp, date in the high word and time in the low one, so a later time
// is a larger number and stamps compare with plain < and >. 1 January 1990, 0:00 gives date 10<<9
// | 1<<5 | 1 = 0x1421, stamp 0x14210000. DOS time counts in steps of two seconds; a time that DOS
// dates cannot hold gives 0.
uint32_t StampOf(const FILETIME& ft) {
  FILETIME local;
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
  return static_cast<uint32_t>(date) << 16 | time;
}
// The inverse of StampOf: takes the stamp as local time and gives UTC. False means the stamp could
// not be converted and *ft must not be used.
bool FileTimeOf(uint32_t stamp, FILETIME* ft) {
  FILETIME local;
  return DosDateTimeToFileTime(static_cast<WORD>(stamp >> 16), static_cast<WORD>(stamp), &local) &&
         LocalFileTimeToFileTime(&local, ft);
}
uint32_t NowStamp() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return StampOf(ft);
}
bool FileStamp(const std::string& path, uint32_t* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d)) return false;
  *stamp = StampOf(d.ftLastWriteTime);
  return true;
}
// Best effort: if the stamp does not convert or the file does not open, the file keeps the time it
// has and nothing is reported.
void SetStamp(const std::string& path, uint32_t stamp) {
  FILETIME ft;
  if (!FileTimeOf(stamp, &ft)) return;
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFileTime(f, nullptr, nullptr, &ft);
  CloseHandle(f);
}

// Creates the missing levels from the top down, since CreateDirectoryA makes just the last part of
// a path. For "C:\A\B" the prefix "C:\" is passed over as a root, then "C:\A" and "C:\A\B" are
// made. An empty path succeeds, and levels made before a failure stay.
bool MakeFolders(const std::string& folder) {
  std::string sofar;
  for (size_t i = 0; i < folder.size(); ++i) {
    sofar += folder[i];
    // A level is complete at a backslash or at the end of the text. The remaining tests pass over
    // "\", "C:" and "C:\", which cannot be created.
    if ((folder[i] == '\\' || i + 1 == folder.size()) && sofar.size() > 1 && sofar.back() != ':' &&
        !(sofar.size() == 3 && sofar[1] == ':')) {
      std::string d = sofar;
      if (d.back() == '\\') d.pop_back();
      if (!IsDir(d) && !CreateDirectoryA(d.c_str(), nullptr)) return false;
    }
  }
  return true;
}

// ---- Answers for N and C.

class Answers {
 public:
  // Reads the answer file once. If the variable is set but the file cannot be read, from_file_ is
  // still set, so Next reports no answers rather than turning to standard input.
  Answers() {
    std::string file = Env("TK_ARJ_ANSWERS");
    if (!file.empty()) {
      std::vector<uint8_t> b;
      if (ReadWhole(file, &b)) text_.assign(b.begin(), b.end());
      from_file_ = true;
    }
  }
  // One line of the answer; false when there is none left.
  bool Next(std::string* line) {
    line->clear();
    if (from_file_) {
      if (pos_ >= text_.size()) return false;
      size_t end = text_.find('\n', pos_);
      // A last line without a newline still counts as an answer. pos_ then lands one past the end,
      // and the next call returns false.
      if (end == std::string::npos) end = text_.size();
      *line = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
    } else {
      HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
      if (in == INVALID_HANDLE_VALUE || in == nullptr) return false;
      // The wait applies to a character device such as a console. A pipe or a redirected file goes
      // straight to ReadFile, which ends at the end of the input.
      if (GetFileType(in) == FILE_TYPE_CHAR && WaitForSingleObject(in, 15000) != WAIT_OBJECT_0) return false;
      char c = 0;
      DWORD got = 0;
      bool any = false;
      // Reads one byte at a time so that nothing beyond the newline is consumed and the next call
      // starts on the next line. `any` tells an empty line, which is an answer, from the end of
      // the input, which is not.
      while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
        any = true;
        if (c == '\n') break;
        *line += c;
      }
      if (!any) return false;
    }
    // Lines ending in CR LF lose the CR here, so an empty line in a DOS text file really comes out
    // empty and can end a comment.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }

 private:
  bool from_file_ = false;
  std::string text_;
  // Offset in text_ of the first character not yet handed out.
  size_t pos_ = 0;
};

// ---- The archive on disk.

// Reads the list files named on the line; a list that cannot be read is an error.
bool ListedNames(const Command& c, std::vector<std::string>* names) {
  *names = c.names;
  // Names from the command line come first, then those of the list files in the order given. On
  // failure the problem is already reported, so callers just return.
  for (const std::string& list : c.list_files) {
    std::vector<uint8_t> b;
    if (!ReadWhole(list, &b)) {
      Problem(arj::kExitCantOpen, "Can't open list file " + list);
      return false;
    }
    for (const std::string& n : arj::ListFileNames(std::string(b.begin(), b.end()))) names->push_back(n);
  }
  return true;
}

// Builds the exclusion patterns. An entry such as "!SKIP.LST" stands for the names inside the file
// SKIP.LST; others are patterns themselves.
bool Excludes(const Command& c, std::vector<std::string>* out) {
  out->clear();
  for (const std::string& x : c.excludes) {
    if (x[0] != '!') {
      out->push_back(x);
      continue;
    }
    std::vector<uint8_t> b;
    if (!ReadWhole(x.substr(1), &b)) {
      Problem(arj::kExitCantOpen, "Can't open list file " + x.substr(1));
      return false;
    }
    for (const std::string& n : arj::ListFileNames(std::string(b.begin(), b.end()))) out->push_back(n);
  }
  return true;
}

// Loads an archive to change. A missing one is new when `may_create`; a damaged one is never
// rewritten.
bool LoadArchive(const std::string& path, bool may_create, arj::Editable* e, bool* existed) {
  std::vector<uint8_t> bytes;
  *existed = IsFile(path);
  // With no file at the path, either the command needs one and fails, or an empty archive is set
  // up in memory. Nothing appears on disk until CommitArchive, so an add that finds no files
  // creates no archive.
  if (!*existed) {
    if (!may_create) {
      Problem(arj::kExitCantOpen, "Can't find archive " + path);
      return false;
    }
    *e = arj::Editable();
    e->main = arj::NewMainHeader(arj::Upper(BaseOf(path)), NowStamp());
    return true;
  }
  std::string error;
  if (!ReadWhole(path, &bytes)) {
    Problem(arj::kExitCantOpen, "Can't open archive " + path);
    return false;
  }
  // Commands that change an archive stop here when it does not load whole, because writing it back
  // would lose what could not be read.
  if (!arj::LoadEditable(bytes, e, &error)) {
    Problem(arj::kExitFatal, path + " is not a valid ARJ archive (" + error + "); it was not changed");
    return false;
  }
  return true;
}

// Writes the new archive beside the old one and only then puts it in place, so that a failure
// leaves the old archive whole. -k keeps the old one as .BAK; -s1 keeps the old archive's time,
// -s gives it the newest member's.
bool CommitArchive(const Command& c, const std::string& path, const arj::Editable& edited) {
  // Works on a copy, so the new change time does not show up in the caller's archive.
  arj::Editable e = edited;
  e.main.compressed = NowStamp();  // the main header's time of the last change
  std::vector<uint8_t> bytes;
  if (!arj::WriteEditable(e, &bytes)) {
    Problem(arj::kExitFatal, "A header is too long (name or comment); " + path + " was not changed");
    return false;
  }
  // The temporary file goes in the archive's own folder, so the final move is a rename on the same
  // volume. FullPath gives a bare "X.ARJ" its folder.
  std::string folder = FolderOf(FullPath(path));
  char temp[MAX_PATH] = "";
  // With a unique number of 0 this call also creates the empty file, so each failure from here on
  // has to delete it.
  if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "ARJ", 0, temp)) {
    Problem(arj::kExitCantOpen, "Can't create a temporary file beside " + path);
    return false;
  }
  if (!WriteWhole(temp, bytes)) {
    // Needed although WriteWhole removes its own partial file: when it cannot open the path at
    // all, the empty file made above is still there.
    DeleteFileA(temp);
    Problem(arj::kExitCantOpen, "Can't write " + path + " (disk full?); it was not changed");
    return false;
  }
  FILETIME old_time = {};
  WIN32_FILE_ATTRIBUTE_DATA d;
  // The old time must be read before the move, which replaces the file that carries it.
  const bool existed = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d) != 0;
  if (existed) old_time = d.ftLastWriteTime;
  if (existed && c.keep_backup) {
    std::string bak = path.substr(0, path.size() - BaseOf(path).size()) + BaseOf(path);
    size_t dot = bak.rfind('.');
    // Cuts the extension only when the dot lies inside the file name. "C:\A.B\X.ARJ" becomes
    // "C:\A.B\X.BAK"; in "C:\A.B\X" the last dot, at 4, lies before the folder length of 7, so the
    // name stays whole and also gives "C:\A.B\X.BAK".
    if (dot != std::string::npos && dot > FolderOf(bak).size()) bak.resize(dot);
    bak += ".BAK";
    // FALSE lets the copy replace an earlier backup. A failed copy raises a warning and the
    // archive is still replaced.
    if (!CopyFileA(path.c_str(), bak.c_str(), FALSE)) Problem(arj::kExitWarning, "Can't keep the backup " + bak);
  }
  if (!MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    DeleteFileA(temp);
    Problem(arj::kExitCantOpen, "Can't replace " + path + "; it was not changed");
    return false;
  }
  // Sets the time last, because the new file arrives with its own. The saved FILETIME is written
  // back directly, so no precision is lost through a DOS stamp. A newly created archive has no old
  // time to keep.
  if (c.archive_date == Command::ArchiveDate::kKeepOriginal && existed) {
    HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      SetFileTime(f, nullptr, nullptr, &old_time);
      CloseHandle(f);
    }
  } else if (c.archive_date == Command::ArchiveDate::kNewestMember && !e.members.empty()) {
    uint32_t newest = 0;
    for (const arj::OutMember& m : e.members)
      if (m.header.stamp > newest) newest = m.header.stamp;
    SetStamp(path, newest);
  }
  return true;
}

// ---- Adding: A, M, U, F.

struct Found {
  std::string path;    // as it is opened
  std::string stored;  // the member name
};

// Collects files of one folder, then goes down into its subfolders when recursion is on. dir and
// spec_dir stay the same throughout, while sub grows: "", then "SRC\", then "SRC\OLD\". It is
// empty or ends in a backslash, so the parts can simply be joined.
void FindFiles(const Command& c, const std::string& dir, const std::string& sub, const std::string& pattern,
               const std::string& spec_dir, std::vector<Found>* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + sub + pattern).c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Hidden and system files are left out unless asked for. The test covers files alone: the
      // recursion below enters folders whatever their attributes.
      if (!c.any_attributes && (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) continue;
      Found f;
      f.path = dir + sub + fd.cFileName;
      f.stored = arj::StoredName(f.path, spec_dir, c.paths);
      if (!f.stored.empty()) out->push_back(f);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  if (!c.recurse) return;
  // A second search with "*" is needed because the pattern selects files: with "*.C" a folder
  // named SRC would not be found.
  h = FindFirstFileA((dir + sub + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string n = fd.cFileName;
    // Following "." or ".." would search the same folders again without end.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || n == "." || n == "..") continue;
    FindFiles(c, dir, sub + n + "\\", pattern, spec_dir, out);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

// Declared early because the two call each other: AddFiles hands over a line with the
// self-extractor switch, and this function calls AddFiles back with that switch cleared.
int MakeSelfExtractor(const Command& c);

// Serves A, M, U and F. The members are merged in memory and the archive is written once at the
// end, so a failure before that leaves the disk as it was. M deletes its sources last, after
// reading the written archive back.
int AddFiles(const Command& c) {
  if (c.has_password) {
    // Storing the members in the clear would betray the password's purpose.
    Problem(arj::kExitUsage, "Garbling (-g) is not supported; nothing was added");
    return g_exit;
  }
  std::vector<std::string> specs, excludes;
  if (!ListedNames(c, &specs) || !Excludes(c, &excludes)) return g_exit;
  if (specs.empty()) specs.push_back("*.*");
  // M adds in the same way as A; it differs only in what happens to the sources afterwards.
  // kFreshen, unlike the other two modes, needs an archive that exists.
  const arj::AddMode mode = c.command == 'U' ? arj::AddMode::kUpdate
                            : c.command == 'F' ? arj::AddMode::kFreshen
                                               : arj::AddMode::kAdd;
  arj::Editable e;
  bool existed = false;
  if (c.self_extractor) return MakeSelfExtractor(c);
  if (!LoadArchive(c.archive, mode == arj::AddMode::kAdd || mode == arj::AddMode::kUpdate, &e, &existed)) return g_exit;
  // The archive is kept out of itself by what it is, not by how the line or the search names it.
  BY_HANDLE_FILE_INFORMATION archive_id;
  const bool archive_known = existed && IdentityOf(c.archive, &archive_id);

  // What is needed later to prove that a source reached the archive: where it lies, its member
  // name, and the CRC and size of the data as read.
  struct Moved {
    std::string path, stored;
    uint32_t crc, size;
  };
  std::vector<Moved> moved;
  size_t changed = 0;
  for (const std::string& spec : specs) {
    std::string dir = FolderOf(spec), pattern = BaseOf(spec);
    // A folder named without wildcards stands for its contents: "C:\SRC" is searched as "C:\SRC\"
    // with "*.*".
    if (!HasWildcard(spec) && IsDir(spec)) {
      dir = spec + (spec.back() == '\\' ? "" : "\\");
      pattern = "*.*";
    }
    std::vector<Found> found;
    FindFiles(c, dir, "", pattern, dir, &found);
    if (found.empty()) Problem(arj::kExitWarning, "No files match " + spec);
    for (const Found& f : found) {
      BY_HANDLE_FILE_INFORMATION id;
      if (SamePath(f.path, c.archive) || (archive_known && IdentityOf(f.path, &id) && SameIdentity(id, archive_id)))
        continue;
      bool excluded = false;
      // Exclusions are matched against the name the member would get, not the path on disk.
      for (const std::string& x : excludes) excluded = excluded || arj::MemberMatches(f.stored, x);
      if (excluded) continue;
      std::vector<uint8_t> data;
      WIN32_FILE_ATTRIBUTE_DATA d;
      if (!GetFileAttributesExA(f.path.c_str(), GetFileExInfoStandard, &d) || !ReadWhole(f.path, &data)) {
        Problem(arj::kExitWarning, "Can't open " + f.path);
        continue;
      }
      // Keeps the four DOS attributes; other Windows bits, such as the compressed one, are
      // dropped.
      uint16_t attrs = static_cast<uint16_t>(d.dwFileAttributes & (arj::kAttrReadOnly | arj::kAttrHidden |
                                                                   arj::kAttrSystem | arj::kAttrArchive));
      arj::OutMember m = arj::StoredMember(f.stored, StampOf(d.ftLastWriteTime), attrs, std::move(data));
      // Must be filled before MergeMember, because m is moved from on the next line.
      Moved mv{f.path, f.stored, m.header.crc, m.header.original};
      arj::AddResult r = arj::MergeMember(&e.members, std::move(m), mode);
      // A file the mode turned down is neither counted nor put in `moved`, so M leaves its source
      // alone.
      if (r == arj::AddResult::kSkipped) continue;
      Say((r == arj::AddResult::kAdded ? "Adding    " : "Replacing ") + f.stored);
      ++changed;
      if (c.command == 'M') moved.push_back(mv);
    }
  }
  // Without a change the archive is not rewritten, so its time stays as it was and no backup is
  // made.
  if (!changed) {
    if (!existed) Problem(arj::kExitWarning, "No files were added; " + c.archive + " was not created");
    else Say("No files to change in " + c.archive);
    return g_exit;
  }
  if (!CommitArchive(c, c.archive, e)) return g_exit;
  Say(std::to_string(changed) + " file(s) stored in " + c.archive);
  if (moved.empty()) return g_exit;

  // A move deletes a source only once the archive on disk holds it whole.
  std::vector<uint8_t> bytes;
  arj::Archive back;
  std::string error;
  if (!ReadWhole(c.archive, &bytes) || arj::ReadArchive(bytes, &back, &error) != arj::ReadStatus::kOk) {
    Problem(arj::kExitFatal, "Can't read " + c.archive + " back; no file was deleted");
    return g_exit;
  }
  for (const Moved& mv : moved) {
    bool safe = false;
    for (const arj::Member& m : back.members) {
      // Names are compared in upper case after DosName, so a difference in case or separators
      // between header and source does not matter.
      if (arj::Upper(arj::DosName(m.header.name)) != arj::Upper(mv.stored)) continue;
      std::vector<uint8_t> data;
      // CRC and size in the header must equal those of the source, and the data read back must
      // pass its own check. With no member of that name `safe` stays false and the source is kept.
      safe = m.header.crc == mv.crc && m.header.original == mv.size &&
             arj::MemberData(bytes, m, &data) == arj::DataStatus::kOk;
    }
    if (!safe) {
      Problem(arj::kExitWarning, mv.path + " was not deleted: the archive does not hold it whole");
      continue;
    }
    // DeleteFileA refuses a read-only file, so its attributes are cleared first.
    SetFileAttributesA(mv.path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileA(mv.path.c_str())) Problem(arj::kExitWarning, "Can't delete " + mv.path);
  }
  return g_exit;
}

// ---- -je: the archive (after the command's own change, if any) as "<name>.EXE" beside it.
int MakeSelfExtractor(const Command& c) {
  // Runs the add on a copy of the command. Clearing self_extractor is what ends the mutual calls:
  // with it set, AddFiles would come straight back here.
  Command change = c;
  change.self_extractor = false;
  change.names.clear();
  // "..." is the manager's way of naming no file: the archive is made executable as it is.
  for (const std::string& n : c.names)
    if (n != "...") change.names.push_back(n);
  // With no names left there is nothing to add, and calling AddFiles would make it take "*.*"
  // instead.
  if (!change.names.empty() || !change.list_files.empty()) {
    AddFiles(change);
    // Warnings, such as a pattern without files, do not prevent the program from being made;
    // anything worse does.
    if (g_exit > arj::kExitWarning) return g_exit;
  }
  std::vector<uint8_t> bytes, exe;
  std::string error;
  if (!ReadWhole(c.archive, &bytes)) {
    Problem(arj::kExitCantOpen, "Can't open archive " + c.archive);
    return g_exit;
  }
  if (!arj::MakeSelfExtractor(bytes, &exe, &error)) {
    Problem(arj::kExitFatal, c.archive + " is not a whole ARJ archive (" + error + "); no program was made");
    return g_exit;
  }
  std::string name = BaseOf(c.archive);
  // The name is separated from its folder first, so a dot in a folder name is not taken for the
  // extension. "C:\T\data.arj" gives "C:\T\DATA.EXE".
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  const std::string program = FolderOf(c.archive) + arj::Upper(name) + ".EXE";
  // An archive that already has the .EXE name would be overwritten by the program built from it.
  if (SamePath(program, c.archive)) {
    Problem(arj::kExitUsage, "The program would replace " + c.archive + "; nothing was made");
    return g_exit;
  }
  if (!WriteWhole(program, exe)) {
    Problem(arj::kExitCantOpen, "Can't write " + program);
    return g_exit;
  }
  Say("Self-extracting program " + program + " made");
  return g_exit;
}

// ---- Reading: E, X, T, L and "e -jr".

bool OpenForReading(const Command& c, std::vector<uint8_t>* bytes, arj::Archive* a, std::vector<arj::Member>* members) {
  if (!ReadWhole(c.archive, bytes)) {
    Problem(arj::kExitCantOpen, "Can't open archive " + c.archive);
    return false;
  }
  std::string error;
  arj::ReadStatus s = arj::ReadArchive(*bytes, a, &error);
  // In a repair the members come from the salvage search instead of the normal reading, so even a
  // file that does not read as an ARJ archive goes on with a warning.
  if (c.repair) {
    // What a damaged archive still holds: every member header that checks, wherever it lies.
    *members = arj::SalvageMembers(*bytes);
    if (s != arj::ReadStatus::kOk) Problem(arj::kExitWarning, c.archive + " is damaged (" + error + "); recovering");
    return true;
  }
  if (s == arj::ReadStatus::kNotArj) {
    Problem(arj::kExitFatal, c.archive + " is not an ARJ archive");
    return false;
  }
  *members = a->members;
  // Damage raises the fatal code but still returns true, so the members that were read are listed,
  // tested or extracted while the exit code reports the damage.
  if (s == arj::ReadStatus::kDamaged) Problem(arj::kExitFatal, c.archive + " is damaged: " + error);
  return true;
}

// Serves E, X, T and L over one loop of members. A problem with one member is reported and the
// loop goes on, so the rest still come out. `bytes` has to stay unchanged meanwhile, as MemberData
// takes each member's data from it.
int ReadMembers(const Command& c) {
  std::vector<std::string> specs, excludes;
  if (!ListedNames(c, &specs) || !Excludes(c, &excludes)) return g_exit;
  std::vector<uint8_t> bytes;
  arj::Archive a;
  std::vector<arj::Member> members;
  if (!OpenForReading(c, &bytes, &a, &members)) return g_exit;

  // A listing uses the headers alone: no data is checked, and the totals cover the chosen members.
  if (c.command == 'L') {
    if (!a.main.comment.empty()) Say(a.main.comment);
    uint64_t original = 0, stored = 0, count = 0;
    for (const arj::Member& m : members) {
      if (!arj::Chosen(m.header, specs, excludes, c.full_paths)) continue;
      Say(arj::ListingLine(m.header));
      if (!m.header.comment.empty()) Say("  " + m.header.comment);
      original += m.header.original;
      stored += m.header.compressed;
      ++count;
    }
    Say(std::to_string(count) + " file(s) " + std::to_string(original) + " " + std::to_string(stored));
    return g_exit;
  }

  const bool extract = c.command == 'E' || c.command == 'X';
  const bool with_paths = c.command == 'X';
  std::string target = c.target_dir;
  // Makes the folder ready to be joined with a name. "C:" stays as it is and means the current
  // folder of that drive; an empty target means the current directory.
  if (!target.empty() && target.back() != '\\' && target.back() != '/' && target.back() != ':') target += '\\';
  if (extract && !target.empty() && !MakeFolders(target)) {
    Problem(arj::kExitCantOpen, "Can't create the folder " + target);
    return g_exit;
  }
  // Marks the names that matched a member, even one that is refused or fails later, so the closing
  // warning appears just for names that found nothing.
  std::vector<bool> spec_used(specs.size(), false);
  size_t done = 0;
  for (const arj::Member& m : members) {
    const arj::Header& h = m.header;
    // Volume labels and types numbered above them hold nothing to extract. They are passed over
    // before the names are marked, so a name that matches just these is reported as unmatched.
    if (h.type == arj::kTypeVolumeLabel || h.type > arj::kTypeVolumeLabel) continue;
    if (!arj::Chosen(h, specs, excludes, c.full_paths)) continue;
    const std::string name = arj::DosName(h.name);
    for (size_t i = 0; i < specs.size(); ++i)
      if (arj::MemberMatches(name, specs[i], c.full_paths)) spec_used[i] = true;
    // The check applies to extraction only; a test writes nothing, so any name may pass.
    if (extract && !arj::SafeMemberPath(name)) {
      Problem(arj::kExitWarning, "Refused " + name + ": the name leaves the target folder");
      continue;
    }
    // Folders carry no data. X creates them, E and T ignore them, and they are not included in the
    // final count.
    if (h.type == arj::kTypeDirectory) {
      if (extract && with_paths && !MakeFolders(target + name)) Problem(arj::kExitCantOpen, "Can't create " + name);
      continue;
    }
    std::vector<uint8_t> data;
    // The data is decoded and checked before the disk is touched, so a damaged member cannot
    // replace a good file that is already there.
    arj::DataStatus s = arj::MemberData(bytes, m, &data);
    if (s != arj::DataStatus::kOk) {
      int code = s == arj::DataStatus::kCrcMismatch ? arj::kExitCrc : arj::kExitFatal;
      if (c.repair) code = arj::kExitWarning;  // a repair takes what it can and says what it left
      Problem(code, name + ": " + arj::DataStatusText(s));
      continue;
    }
    if (!extract) {
      Say("Testing " + name + "  OK");
      ++done;
      continue;
    }
    // X keeps the member's folders and E drops them: "A\B.TXT" goes to "B.TXT". Two members with
    // the same base name then meet at one path, and the second is treated like any existing file.
    const std::string out = target + (with_paths ? name : BaseOf(name));
    if (IsFile(out)) {
      uint32_t disk = 0;
      // Equal stamps count as not newer and are skipped. When the disk stamp cannot be read the
      // file is replaced.
      if (c.only_newer && FileStamp(out, &disk) && disk >= h.stamp) {
        Say("Skipped " + name + ": not newer");
        continue;
      }
      // only_newer is itself permission to replace an older file, so -y or the overwrite switch is
      // needed just when it is absent.
      if (!c.only_newer && !c.overwrite && !c.yes) {
        Problem(arj::kExitWarning, out + " exists; not overwritten (-jyo or -y replaces it)");
        continue;
      }
      // CREATE_ALWAYS fails on a read-only, hidden or system file, so these attributes go before
      // WriteWhole.
      SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_NORMAL);
    } else if (IsDir(out)) {
      Problem(arj::kExitWarning, out + " is a folder; " + name + " was not extracted");
      continue;
    }
    if (with_paths && !MakeFolders(FolderOf(out))) {
      Problem(arj::kExitCantOpen, "Can't create the folder for " + out);
      continue;
    }
    if (!WriteWhole(out, data)) {
      Problem(arj::kExitCantOpen, "Can't write " + out);
      continue;
    }
    SetStamp(out, h.stamp);
    // The mode field is taken as DOS attributes for these hosts only; files from other hosts keep
    // the attributes they were created with.
    if (h.host == arj::kHostMsdos || h.host == 10 || h.host == 11) {
      DWORD attrs = h.mode & (arj::kAttrReadOnly | arj::kAttrHidden | arj::kAttrSystem | arj::kAttrArchive);
      if (attrs) SetFileAttributesA(out.c_str(), attrs);
    }
    Say("Extracting " + name + "  OK");
    ++done;
  }
  for (size_t i = 0; i < specs.size(); ++i)
    if (!spec_used[i]) Problem(arj::kExitWarning, "No member matches " + specs[i]);
  Say(std::to_string(done) + " file(s)");
  return g_exit;
}

// ---- Changing: D, N, C, J.

int DeleteMembers(const Command& c) {
  std::vector<std::string> specs, excludes;
  if (!ListedNames(c, &specs) || !Excludes(c, &excludes)) return g_exit;
  // Unlike the other commands, D does not take an empty list as "everything", so a line without
  // names cannot empty the archive.
  if (specs.empty()) {
    Problem(arj::kExitUsage, "D needs the names of the members to delete");
    return g_exit;
  }
  arj::Editable e;
  bool existed = false;
  if (!LoadArchive(c.archive, false, &e, &existed)) return g_exit;
  // Announced before DeleteChosen, which removes the members from the list. Both take the same
  // arguments, so the lines agree with what is deleted.
  for (const arj::OutMember& m : e.members)
    if (arj::Chosen(m.header, specs, excludes, c.full_paths)) Say("Deleting " + arj::DosName(m.header.name));
  size_t gone = arj::DeleteChosen(&e.members, specs, excludes, c.full_paths);
  if (!gone) {
    Problem(arj::kExitWarning, "No member matches; " + c.archive + " was not changed");
    return g_exit;
  }
  if (CommitArchive(c, c.archive, e)) Say(std::to_string(gone) + " file(s) deleted");
  return g_exit;
}

int RenameMembers(const Command& c) {
  std::vector<std::string> specs, excludes;
  if (!ListedNames(c, &specs) || !Excludes(c, &excludes)) return g_exit;
  arj::Editable e;
  bool existed = false;
  if (!LoadArchive(c.archive, false, &e, &existed)) return g_exit;
  // One object serves all the questions, so the answers are used up in member order.
  Answers answers;
  size_t renamed = 0;
  const size_t count = e.members.size();
  std::vector<bool> chosen(count);
  // The choice is fixed before the first rename, so a new name that happens to fit a pattern, or
  // no longer fits one, does not change which members are asked about.
  for (size_t i = 0; i < count; ++i) chosen[i] = arj::Chosen(e.members[i].header, specs, excludes, c.full_paths);
  for (size_t i = 0; i < count; ++i) {
    if (!chosen[i]) continue;
    const std::string old = arj::DosName(e.members[i].header.name);
    Say("Current name: " + old);
    std::fputs("New name: ", stdout);
    std::fflush(stdout);
    std::string answer;
    // The result can be ignored: Next clears the string first, so no answer becomes an empty name,
    // which keeps the old one.
    answers.Next(&answer);
    Say("");
    size_t a = answer.find_first_not_of(" \t"), b = answer.find_last_not_of(" \t");
    // Trims blanks at both ends. "  NEW.TXT " has a = 2 and b = 8, so 7 characters are kept; an
    // answer of blanks alone becomes empty.
    answer = a == std::string::npos ? "" : answer.substr(a, b - a + 1);
    switch (arj::RenameMember(&e.members, i, answer)) {
      case arj::RenameResult::kRenamed:
        Say("Renamed " + old + " to " + answer);
        ++renamed;
        break;
      case arj::RenameResult::kUnchanged: break;
      case arj::RenameResult::kUnsafe: Problem(arj::kExitWarning, "Refused " + answer + ": not a name below the archive"); break;
      case arj::RenameResult::kTaken: Problem(arj::kExitWarning, "Refused " + answer + ": the archive holds that name"); break;
    }
  }
  if (renamed && CommitArchive(c, c.archive, e)) Say(std::to_string(renamed) + " file(s) renamed");
  return g_exit;
}

// A comment: the text of -z<file> / -jz<file>, or lines answered until an empty one. An empty
// first line keeps the comment.
bool AskComment(const Command& c, Answers* answers, const std::string& what, std::string* comment) {
  // With a comment file the same text goes to each item asked about, and nothing is prompted. An
  // empty file returns true with an empty text and so clears the comment, which typed answers
  // cannot do.
  if (!c.comment_file.empty()) {
    std::vector<uint8_t> b;
    if (!ReadWhole(c.comment_file, &b)) {
      Problem(arj::kExitCantOpen, "Can't open comment file " + c.comment_file);
      return false;
    }
    std::string t;
    for (uint8_t ch : b)
      if (ch != '\r' && ch != 0) t += static_cast<char>(ch);
    while (!t.empty() && t.back() == '\n') t.pop_back();
    *comment = t;
    return true;
  }
  Say("Comment for " + what + " (end with an empty line; an empty first line keeps it):");
  std::string line, text;
  bool first = true;
  // The answers "one", "two" and an empty line give "one\ntwo". The empty line is consumed, so the
  // next comment starts on the line after it; the end of the input also ends the text.
  while (answers->Next(&line) && !line.empty()) {
    text += (first ? "" : "\n") + line;
    first = false;
  }
  // Nothing was typed, so false tells the caller to leave the old comment and not count a change.
  if (first) return false;
  *comment = text;
  return true;
}

int CommentArchive(const Command& c) {
  std::vector<std::string> specs, excludes;
  if (!ListedNames(c, &specs) || !Excludes(c, &excludes)) return g_exit;
  arj::Editable e;
  bool existed = false;
  if (!LoadArchive(c.archive, false, &e, &existed)) return g_exit;
  Answers answers;
  size_t changed = 0;
  std::string text;
  // The two blocks together give: archive switch alone, just the archive; member switch alone or
  // neither, the chosen members; both, the archive first and then the members, which is also the
  // order of the answers.
  if (c.archive_comment || !c.member_comments) {
    if (c.archive_comment && AskComment(c, &answers, "the archive " + c.archive, &text)) {
      e.main.comment = text;
      ++changed;
    }
  }
  if (c.member_comments || !c.archive_comment) {
    for (arj::OutMember& m : e.members) {
      if (!arj::Chosen(m.header, specs, excludes, c.full_paths)) continue;
      if (AskComment(c, &answers, arj::DosName(m.header.name), &text)) {
        m.header.comment = text;
        ++changed;
      }
    }
  }
  if (changed && CommitArchive(c, c.archive, e)) Say(std::to_string(changed) + " comment(s) changed");
  return g_exit;
}

// All or nothing: the sources are merged in memory and the archive is written after the last one,
// so a source that cannot be read leaves the target unchanged. The target may be new.
int JoinArchives(const Command& c) {
  std::vector<std::string> listed;
  if (!ListedNames(c, &listed)) return g_exit;
  std::vector<std::string> sources;
  for (const std::string& n : listed) {
    // A plain name is taken without looking for it, so a missing file stops the join later. A
    // wildcard that matches nothing adds nothing and passes without a message.
    if (!HasWildcard(n)) {
      sources.push_back(n);
      continue;
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(n.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      // The search returns bare file names, so the folder of the pattern is put back in front.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) sources.push_back(FolderOf(n) + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  if (sources.empty()) {
    Problem(arj::kExitUsage, "J needs the archives to join");
    return g_exit;
  }
  arj::Editable e;
  bool existed = false;
  if (!LoadArchive(c.archive, true, &e, &existed)) return g_exit;
  size_t joined = 0;
  for (const std::string& s : sources) {
    if (SamePath(s, c.archive)) {
      Problem(arj::kExitWarning, "Skipped " + s + ": it is the target archive");
      continue;
    }
    std::vector<uint8_t> bytes;
    arj::Editable src;
    std::string error;
    if (!ReadWhole(s, &bytes)) {
      Problem(arj::kExitCantOpen, "Can't open " + s + "; nothing was joined");
      return g_exit;
    }
    if (!arj::LoadEditable(bytes, &src, &error)) {
      Problem(arj::kExitFatal, s + " is not a valid ARJ archive (" + error + "); nothing was joined");
      return g_exit;
    }
    std::vector<std::string> skipped;
    arj::JoinMembers(&e.members, src.members, &skipped);
    // A member that JoinMembers skips is a warning, and the rest of that source is still joined.
    for (const std::string& n : skipped) Problem(arj::kExitWarning, "Skipped " + n + " of " + s + ": already in the archive");
    Say("Joined " + s);
    ++joined;
  }
  if (joined) CommitArchive(c, c.archive, e);
  return g_exit;
}

// Drops the program name from the raw command line. "C:\A B\ARJ.EXE" in quotes followed by A X
// leaves " A X"; without quotes the name ends at the first blank or tab, and an unclosed quote
// leaves nothing. SplitLine then does the splitting in place of the C runtime.
std::string CommandTail() {
  std::string line = GetCommandLineA();
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    i = line.find('"', 1);
    i = i == std::string::npos ? line.size() : i + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  return line.substr(i);
}

}  // namespace

int main() {
  const std::string line = GetCommandLineA();
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  GetStartupInfoA(&si);
  // wShowWindow has a meaning only when the flag is set; -1 in the journal says that the caller
  // gave no show state.
  const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
  // Written before parsing, so a line that is then rejected is on record too.
  standin::Journal("arj", "line=[" + standin::MaskPasswords(line) + "] cwd=[" + cwd + "] TKWORK=[" + Env("TKWORK") +
                              "] show=[" + std::to_string(show) + "]");

  Command c;
  std::string error;
  if (!arj::ParseCommand(arj::SplitLine(CommandTail()), &c, &error)) {
    Problem(arj::kExitUsage, "ARJ: " + error + "\nUsage: ARJ <A|M|F|U|E|X|T|L|D|J|N|C> [-switches] archive [folder\\] [!list] [names]");
    standin::Journal("arj", "exit=" + std::to_string(g_exit));
    return g_exit;
  }
  // Unknown switches do not change the exit code, which is why they bypass Problem. They are
  // masked because a mistyped switch may still contain the password.
  for (const std::string& u : c.unknown) {
    std::fputs(("Ignored unknown switch " + standin::MaskPasswords(u) + "\n").c_str(), stderr);
    standin::Journal("arj", "unknown switch " + standin::MaskPasswords(u));
  }
  // The results are dropped on purpose: the commands return g_exit, which is read below.
  switch (c.command) {
    case 'A':
    case 'M':
    case 'U':
    case 'F': AddFiles(c); break;
    case 'E':
    case 'X':
    case 'T':
    case 'L': ReadMembers(c); break;
    case 'D': DeleteMembers(c); break;
    case 'N': RenameMembers(c); break;
    case 'C': CommentArchive(c); break;
    case 'J': JoinArchives(c); break;
  }
  c.password.assign(c.password.size(), '\0');
  standin::Journal("arj", "exit=" + std::to_string(g_exit));
  return g_exit;
}
