// update_run.cpp -- what a zip run does after its command text: choose the work, write the new
// archive into a temporary file, put it in place of the old one without ever losing both, then
// the archive time and the move option.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engines/common/support.h"
#include "engines/common/zipformat/zip_constants.h"
#include "engines/common/zipformat/zip_errors.h"
#include "engines/zip/archive_files.h"
#include "engines/zip/codec/entry_writer.h"
#include "engines/zip/zip_dialogs.h"
#include "engines/zip/zip_engine.h"
#include "shared/win32/file_calls.h"

using namespace tk::zip;
using namespace tk::zipformat;

namespace {

// Closes a handle at every end of the run.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() { Close(); }
  bool Close() {
    bool ok = true;
    if (h != INVALID_HANDLE_VALUE) ok = CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return ok;
  }
};

std::string DiskForm(const std::string& stored) {
  std::string s = stored;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

void LogLine(const std::string& line) { AppendToErrorLog(line.c_str()); }

// "Adding %s" and the like: to the log and the status line.
void Progress(const char* verb, const std::string& name) {
  std::string line = std::string(verb) + " " + name;
  LogLine(line);
  SetStatusLine(line.c_str());
}

void SetFileDosTime(const std::string& name, uint32_t dos) {
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(WORD(dos >> 16), WORD(dos), &local) || !LocalFileTimeToFileTime(&local, &utc)) return;
  HANDLE f = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFileTime(f, nullptr, nullptr, &utc);
  CloseHandle(f);
}

// Extra fields that carry the file's old times or sizes; an entry compressed anew must not keep
// them, or readers that prefer them would show the replaced file's time.
std::vector<uint8_t> WithoutStaleFields(const std::vector<uint8_t>& extra) {
  std::vector<uint8_t> kept;
  size_t i = 0;
  while (i + 4 <= extra.size()) {
    uint16_t id = ReadLeUInt16(&extra[i]);
    size_t len = ReadLeUInt16(&extra[i + 2]);
    if (i + 4 + len > extra.size()) break;
    if (id != 0x0001 && id != 0x000A && id != 0x5455 && id != 0x5855)
      kept.insert(kept.end(), extra.begin() + long(i), extra.begin() + long(i + 4 + len));
    i += 4 + len;
  }
  if (i != extra.size()) return extra;  // not a list of fields: kept as it came
  return kept;
}

class UpdateRun {
 public:
  UpdateRun() : run_(g_zip.run), o_(run_.options) {}

  int Run() {
    std::vector<ZipEntry>& entries = run_.entries.entries();
    const bool update_or_freshen = o_.action == ZipAction::kUpdate || o_.action == ZipAction::kFreshen;

    // 1. Implicit specs.
    if (o_.action == ZipAction::kUpdate && !run_.file_specs_given) {
      if (int code = run_.scanner->ExpandWildcard("*.*", o_)) return Fail(code, "*.*");
    }
    if (update_or_freshen && !run_.file_specs_given)
      for (ZipEntry& e : entries) e.mark = true;

    // 2. Repeated names.
    if (int code = run_.scanner->CheckDuplicateNames(LogZipWarning))
      return Fail(code, code == kZipErrSyntax ? "cannot repeat names in zip file" : "was processing list of files");

    // 3. Delete takes no options that add or comment.
    if (o_.action == ZipAction::kDelete &&
        (o_.method == 0 || o_.move || o_.recurse || o_.entry_comments || o_.archive_comment))
      return Fail(kZipErrSyntax, "invalid option(s) used with -d");

    // 4.
    if (entries.empty() && o_.action != ZipAction::kAdd) LogZipWarning(run_.archive, " not found or empty");

    // 5. Marked entries whose files are gone, filtered out, or (update, freshen) not newer.
    long counted = 0;
    const bool adds = o_.action == ZipAction::kAdd || update_or_freshen;
    for (ZipEntry& e : entries) {
      if (!e.mark) continue;
      if (adds) {
        uint32_t t = GetFileTimeInfo(e.disk_name, nullptr, nullptr, o_.include_hidden_system);
        bool passes = t != 0 && t >= o_.date_filter;
        if (!passes || (update_or_freshen && !(t > e.time))) {
          e.mark = false;
          e.trash = passes;
          continue;
        }
      }
      ++counted;
    }

    // 6. Found names.
    FoundNameList& found = run_.scanner->found();
    if (o_.action == ZipAction::kFreshen) {
      found.Clear();
    } else if (adds) {
      // The archive is never added to itself: the same file, whatever form its name takes. Its
      // name and a found one may differ in case, in 8.3 against long form, or in folder
      // spelling, so a found file of the archive's size is asked what it is.
      const std::string archive_full = FullPath(DiskForm(run_.archive));
      FileIdentity archive_id;
      int64_t archive_size = -1;
      const bool archive_exists = IdentityOf(archive_full, &archive_id) &&
                                  GetFileTimeInfo(archive_full, nullptr, &archive_size, true) != 0;
      for (auto it = found.begin(); it != found.end();) {
        int64_t size = -1;
        uint32_t t = it->listed ? ListedFileTimeInfo(it->disk_name, *it->listed, &size, o_.include_hidden_system)
                                : GetFileTimeInfo(it->disk_name, nullptr, &size, o_.include_hidden_system);
        bool is_archive = SystemNameCompare(FullPath(it->disk_name).c_str(), archive_full.c_str()) == 0;
        if (!is_archive && archive_exists && t != 0 && size == archive_size) {
          FileIdentity id;
          is_archive = IdentityOf(it->disk_name, &id) && id == archive_id;
        }
        if (t == 0 || t < o_.date_filter || is_archive)
          it = found.Remove(it);
        else
          ++it;
      }
    }

    // 7. Work left?
    const bool work = o_.action == ZipAction::kDelete || o_.action == ZipAction::kComment || counted > 0 ||
                      !found.empty() || (!entries.empty() && (o_.time_from_newest || o_.archive_comment));
    if (!work) {
      if (update_or_freshen) {
        LogLine("Nothing To Do!");
        return 0;
      }
      return Fail(entries.empty() && o_.time_from_newest ? kZipErrMissing : kZipErrNothingToDo, run_.archive);
    }

    // 8. The archive must be writable; a test file made here goes again.
    archive_disk_ = DiskForm(run_.archive);
    const bool is_new = entries.empty() && !run_.info.has_central_dir;
    {
      // A read-only archive is refused outright: with enough rights an open for writing
      // could get past the attribute, and the rename at the end would replace it anyway.
      DWORD attr = GetFileAttributesA(archive_disk_.c_str());
      if (!is_new && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
        return Fail(kZipErrCreate, run_.archive);
      HANDLE f = CreateFileA(archive_disk_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             is_new ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f == INVALID_HANDLE_VALUE) return Fail(kZipErrCreate, run_.archive);
      if (is_new) {
        GetSystemTimeAsFileTime(&archive_time_);
        CloseHandle(f);
        DeleteFileA(archive_disk_.c_str());
      } else {
        GetFileTime(f, nullptr, nullptr, &archive_time_);
        CloseHandle(f);
      }
    }

    // 9. The old archive stays open, and closed to others, until the new one is complete.
    if (!is_new) {
      old_.h = CreateFileA(archive_disk_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
      if (old_.h == INVALID_HANDLE_VALUE) return Fail(kZipErrMissing, run_.archive);
    }

    // 10. The temporary archive, in the system's temporary folder.
    char temp_dir[MAX_PATH + 1] = {0};
    DWORD n = GetTempPathA(127, temp_dir);
    if (n == 0 || n > 126) lstrcpyA(temp_dir, "C:\\");
    run_.temp_name = MakeTempFileIn(temp_dir);
    if (run_.temp_name.empty()) return Fail(kZipErrTempFile, temp_dir);
    run_.temp_file = CreateFileA(run_.temp_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (run_.temp_file == INVALID_HANDLE_VALUE) return Fail(kZipErrTempFile, run_.temp_name);
    FileOutput out(run_.temp_file);
    out_ = &out;

    // 11. A self-extractor's stub comes first.
    if (!run_.info.preamble.empty() && !out.Write(run_.info.preamble.data(), run_.info.preamble.size()))
      return Fail(kZipErrTempFile, run_.temp_name);

    // 12. Old entries in archive order.
    std::vector<ZipEntry> result;
    result.reserve(entries.size() + found.size());
    for (ZipEntry& e : entries) {
      if (e.mark && o_.action == ZipAction::kDelete) {
        Progress("Deleting", e.disk_name);
        continue;
      }
      if (!e.mark || o_.action == ZipAction::kComment) {
        if (int code = CopyExistingEntry(e, out)) return Fail(code, "was copying " + e.disk_name);
      } else {
        Progress("Updating", e.disk_name);
        int code = CompressEntry(e, out);
        if (code == kZipErrOpenFile) {
          LogLine("zip warning");
          LogZipWarning("could not open for reading: ", e.disk_name);
          LogZipWarning("will just copy entry over: ", e.disk_name);
          if (CopyExistingEntry(e, out)) return Fail(kZipErrSeek, "was copying " + e.disk_name);
          e.mark = false;
          could_not_open_ = true;
        } else if (code) {
          return Fail(code, "was zipping " + e.disk_name);
        }
      }
      result.push_back(std::move(e));
    }

    // 13. New files in disk-name order.
    for (auto it = found.begin(); it != found.end(); it = found.Remove(it)) {
      ZipEntry e;
      e.disk_name = it->disk_name;
      e.entry_name = it->entry_name;
      e.mark = true;
      Progress("Adding", e.disk_name);
      int code = CompressEntry(e, out, it->listed ? &*it->listed : nullptr);
      if (code == kZipErrOpenFile) {
        char line[MAX_PATH + 64];
        std::snprintf(line, sizeof line, "Zip warning! Couldn't open %s for reading.", e.disk_name.c_str());
        LogLine(line);
        could_not_open_ = true;
        continue;
      }
      if (code) return Fail(code, e.entry_name);
      result.push_back(std::move(e));
    }
    run_.entries.Replace(std::move(result));
    std::vector<ZipEntry>& written = run_.entries.entries();

    // 14. Entry comments.
    if (o_.entry_comments) {
      for (ZipEntry& e : written) {
        if (!e.mark) continue;
        std::string text;
        if (AskComment(e.disk_name, e.comment, &text)) e.comment = text;
      }
    }
    // 15. Archive comment; Cancel keeps the old one.
    if (o_.archive_comment) {
      std::string text;
      if (AskComment(run_.archive, run_.info.comment, &text)) run_.info.comment = text;
    }

    // 16, 17. Central directory and end record.
    const uint32_t dir_offset = out.offset();
    for (const ZipEntry& e : written)
      if (int code = WriteCentralHeader(e, out)) return Fail(code, run_.temp_name);
    if (written.empty()) LogZipWarning("zip file empty", "");
    if (int code = WriteEndOfCentralDir(uint32_t(written.size()), out.offset() - dir_offset, dir_offset,
                                        run_.info.comment, out))
      return Fail(code, run_.temp_name);

    // 18. The new archive must be on disk whole before the old one goes.
    if (!out.Flush()) return Fail(kZipErrTempFile, run_.temp_name);
    out_ = nullptr;
    if (!FlushFileBuffers(run_.temp_file)) return Fail(kZipErrWrite, run_.temp_name);
    HANDLE temp = run_.temp_file;
    run_.temp_file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(temp)) return Fail(kZipErrTempFile, run_.temp_name);
    // And it must read back as what was written before it may replace anything.
    expected_.comment = run_.info.comment;
    expected_.preamble = run_.info.preamble;
    expected_.central_dir_start = dir_offset;
    if (int code = CheckWritten(run_.temp_name, written)) return Fail(code, "was checking " + run_.temp_name);

    // 19. A run that changed nothing (all comments cancelled, say) leaves the archive as it was.
    bool same = !is_new && SameAsOld();
    old_.Close();
    if (same) {
      DeleteFileA(run_.temp_name.c_str());
      run_.temp_name.clear();
    } else if (int code = ReplaceArchive(written)) {
      if (!run_.temp_name.empty()) LogZipWarning("new zip file left as: ", run_.temp_name);
      // The temporary archive may be the only copy of the new one: it stays.
      run_.temp_name.clear();
      ReportZipError(code, "was replacing the original zip file");
      return code;
    }

    // 20. Archive time.
    if (o_.keep_archive_time) {
      HANDLE f = CreateFileA(archive_disk_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr);
      if (f != INVALID_HANDLE_VALUE) {
        SetFileTime(f, nullptr, nullptr, &archive_time_);
        CloseHandle(f);
      }
    }
    if (o_.time_from_newest) {
      if (written.empty()) {
        LogZipWarning("zip file is empty, can't make it as old as latest entry", "");
      } else {
        uint32_t newest = 0;
        for (const ZipEntry& e : written) newest = std::max(newest, e.time);
        SetFileDosTime(archive_disk_, newest);
      }
    }

    // 21. Move: only the files this run wrote into the archive.
    if (o_.move) DeleteMovedFiles(written);

    // 22.
    return could_not_open_ ? kZipErrOpenFile : 0;
  }

 private:
  int Fail(int code, const std::string& detail) {
    // A write to the temporary archive that failed is named as such, whichever step met it.
    if (out_ && out_->failed()) code = out_->error();
    ReportZipError(code, detail);
    return code;
  }

  // Reads an archive this run wrote back; 0 when it holds what was written, else 14 (4 when
  // there is no memory for the reading).
  int CheckWritten(const std::string& path, const std::vector<ZipEntry>& written) {
    Handle f;
    f.h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f.h == INVALID_HANDLE_VALUE) return kZipErrWrite;
    std::unique_ptr<FileSource> src(new (std::nothrow) FileSource(f.h));
    if (!src) return kZipErrNoMemory;
    int code = CheckWrittenArchive(*src, run_.archive, written, expected_);
    return code == kZipOk || code == kZipErrNoMemory ? code : kZipErrWrite;
  }

  int CopyExistingEntry(ZipEntry& e, FileOutput& out) {
    if (!tk::win32::SeekFile(old_.h, e.local_header_offset)) return kZipErrSeek;
    uint32_t length = LocalEntryLength(e);
    e.local_header_offset = out.offset();
    if (int code = out.CopyFrom(old_.h, length)) return code;
    // The copy's own writes went past the counter.
    return out.Seek(e.local_header_offset + length) ? kZipOk : kZipErrSeek;
  }

  // One file into the temporary archive as the entry e; listed is what the scan's folder
  // listing said of a found file. 0, 18 when it cannot be found or opened, or a ZipErrorCode
  // (already reported when the deflater gave a detail).
  int CompressEntry(ZipEntry& e, FileOutput& out, const ListedFile* listed = nullptr) {
    uint32_t attributes = 0;
    int64_t size = -2;
    uint32_t t = 0;
    if (!listed) {
      t = GetFileTimeInfo(e.disk_name, &attributes, &size, o_.include_hidden_system);
      if (t == 0) return kZipErrOpenFile;
    }
    // Others may read the file meanwhile, but not write it.
    Handle in;
    in.h = CreateFileA(e.disk_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in.h == INVALID_HANDLE_VALUE) return kZipErrOpenFile;
    // A found file's size and time come from the open file: asking for its directory entry
    // again would cost a folder search per file.
    if (listed) {
      t = OpenedFileTimeInfo(in.h, *listed, &attributes, &size, o_.include_hidden_system);
      if (t == 0) return kZipErrOpenFile;
    }
    FileInput input(in.h);

    if (!deflater_) deflater_.reset(new Deflater);
    NewEntry ne;
    ne.name = e.entry_name;
    ne.local_extra = WithoutStaleFields(e.local_extra);
    ne.dos_time = t;
    ne.offset = out.offset();
    EntryRequest req;
    req.method = IsNoCompressSuffix(e.disk_name, o_.no_compress_suffixes) ? kMethodStore : o_.method;
    req.level = o_.level;
    req.size = size;
    req.flags = kFlagDataDescriptor;
    WrittenEntry w;
    EntryReport report;
    int code = WriteEntry(*deflater_, input, out, ne, req, &w, &report);
    // The deflater's "write error on zip file" and the like: the caller names a failed write.
    if (code && out.failed()) return out.error();
    if (!report.log_line.empty()) LogLine(report.log_line);
    if (code) {
      if (!report.error_detail.empty()) ReportZipError(code, report.error_detail);
      return code;
    }
    e.version_made_by = kVersionMadeBy;
    e.version_needed = w.local.version_needed;
    e.flags = w.central_flags;
    e.local_flags = w.local.flags;
    e.method = w.local.method;
    e.time = t;
    e.crc = w.local.crc32;
    e.compressed_size = w.local.compressed_size;
    e.uncompressed_size = w.local.uncompressed_size;
    e.disk_number = 0;
    e.internal_attributes = w.internal_attributes;
    e.external_attributes = attributes;
    e.local_header_offset = ne.offset;
    e.local_extra = ne.local_extra;
    e.central_extra = WithoutStaleFields(e.central_extra);
    e.written = true;
    if (e.method == kMethodDeflated) {
      char line[40];
      std::snprintf(line, sizeof line, "   (deflated %d%%)",
                    int(ComputeSavingPercent(e.uncompressed_size, e.compressed_size)));
      LogLine(line);
    } else {
      LogLine("   (stored 0%)");
    }
    return kZipOk;
  }

  // The comment dialog for one name; true and *text after OK.
  bool AskComment(const std::string& name, const std::string& current, std::string* text) {
    std::vector<char> buf(kCommentBufferSize, 0);
    size_t n = std::min(current.size(), size_t(kCommentMaxChars));
    std::copy(current.begin(), current.begin() + long(n), buf.begin());
    CommentDialogParam param{name.c_str(), buf.data()};
    if (ShowCommentDialog(DialogOwner(), &param) != IDOK) return false;
    text->assign(buf.data());
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return true;
  }

  // Whether the temporary archive holds exactly the old archive's bytes.
  bool SameAsOld() {
    Handle t;
    t.h = CreateFileA(run_.temp_name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (t.h == INVALID_HANDLE_VALUE) return false;
    uint64_t a = 0, b = 0;
    if (!tk::win32::FileSize(t.h, &a) || !tk::win32::FileSize(old_.h, &b) || a != b) return false;
    if (SetFilePointer(old_.h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    std::vector<char> x(65536), y(65536);
    for (;;) {
      DWORD gx = 0, gy = 0;
      if (!ReadFile(t.h, x.data(), DWORD(x.size()), &gx, nullptr) ||
          !ReadFile(old_.h, y.data(), DWORD(y.size()), &gy, nullptr) || gx != gy)
        return false;
      if (gx == 0) return true;
      if (!std::equal(x.begin(), x.begin() + gx, y.begin())) return false;
    }
  }

  // Puts the complete temporary archive in place of the old one. At every moment either the
  // old or the new archive is there under its name: a rename that replaces, and when the
  // temporary folder lies on another drive, first a copy beside the archive, read back before
  // it replaces anything. 0, or 10 the temporary archive cannot be read, 14 the copy cannot be
  // written, 15 the archive cannot be replaced; the old archive is then as it was.
  int ReplaceArchive(const std::vector<ZipEntry>& written) {
    if (tk::win32::MoveReplacing(run_.temp_name.c_str(), archive_disk_.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
      run_.temp_name.clear();
      return 0;
    }
    Handle from;
    from.h = CreateFileA(run_.temp_name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (from.h == INVALID_HANDLE_VALUE) {
      std::string line = "   Replace Error: Can't open " + run_.temp_name;
      LogLine(line);
      ++g_zip.error_count;
      return kZipErrTempFile;
    }
    std::string beside = MakeTempFileIn(FolderOf(archive_disk_));
    if (beside.empty()) return kZipErrCreate;
    Handle to;
    to.h = CreateFileA(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to.h == INVALID_HANDLE_VALUE) {
      DeleteFileA(beside.c_str());
      return kZipErrCreate;
    }
    int code = CopyFileBytes(from.h, to.h, 0xFFFFFFFFu);
    bool flushed = FlushFileBuffers(to.h) != 0;
    if (!to.Close() || !flushed) code = code ? code : kZipErrWrite;
    from.Close();
    if (!code) code = CheckWritten(beside, written);
    if (code) {
      DeleteFileA(beside.c_str());
      return code == kZipErrSeek ? kZipErrSeek : kZipErrWrite;
    }
    if (tk::win32::MoveReplacing(beside.c_str(), archive_disk_.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
      DeleteFileA(beside.c_str());
      return kZipErrCreate;
    }
    DeleteFileA(run_.temp_name.c_str());
    run_.temp_name.clear();
    return 0;
  }

  // Deletes the files of the entries this run wrote, then the folders they leave empty.
  void DeleteMovedFiles(const std::vector<ZipEntry>& written) {
    std::set<std::string> folders;
    for (const ZipEntry& e : written) {
      if (!e.written || e.entry_name.empty() || e.entry_name.back() == '/') continue;
      if (DeleteFilePath(e.disk_name)) continue;
      std::string d = e.disk_name;
      for (;;) {
        size_t cut = d.find_last_of("\\/");
        if (cut == std::string::npos || cut == 0) break;
        d.resize(cut);
        if (d.back() == ':') break;  // "C:" is a drive's current folder, not one of ours
        folders.insert(d);
      }
    }
    // Deeper folders first: a parent can only go once its children have.
    std::vector<std::string> order(folders.begin(), folders.end());
    std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& d : order) RemoveDirectoryPath(d);
  }

  ZipRun& run_;
  const ZipRunOptions& o_;
  std::string archive_disk_;
  FILETIME archive_time_{};
  Handle old_;
  std::unique_ptr<Deflater> deflater_;
  bool could_not_open_ = false;
  FileOutput* out_ = nullptr;  // the temporary archive while it is written
  ZipArchiveInfo expected_;    // what the new archive holds besides its entries
};

}  // namespace

std::string SystemNameFold(const std::string& name) {
  std::string s = name;
  if (!s.empty()) CharUpperBuffA(&s[0], DWORD(s.size()));
  return s;
}

int ReadArchiveFile(const std::string& stored_name) {
  ZipRun& run = g_zip.run;
  if (stored_name.empty()) return 0;
  const std::string disk = DiskForm(stored_name);
  HANDLE f = CreateFileA(disk.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    // A file that is there but cannot be read is no new archive: writing one would destroy it.
    DWORD attr = GetFileAttributesA(disk.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) return kZipErrMissing;
    return 0;
  }
  int code;
  {
    std::unique_ptr<FileSource> src(new (std::nothrow) FileSource(f));
    code = src ? ReadExistingArchive(*src, stored_name, &run.entries, &run.info, LogZipWarning) : kZipErrNoMemory;
  }
  CloseHandle(f);
  return code;
}

int UpdateArchive() {
  try {
    return UpdateRun().Run();
  } catch (const std::bad_alloc&) {
    ReportZipError(kZipErrNoMemory, "was adding files to zip file");
    return kZipErrNoMemory;
  }
}
