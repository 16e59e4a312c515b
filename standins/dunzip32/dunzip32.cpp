// dunzip32.cpp -- the DUNZIP32 stand-in: dunzip counts an archive's members or extracts the listed
// ones (read as DZIP32 reads its list: a quoted name literally) through the unzip engine's portable
// reader, member walk and decoders, honouring the record's overwrite and folder flags, its
// callbacks and a stop asked through the major callback.
// Every record is journalled byte for byte (TK_JOURNAL), the password masked.
#include <windows.h>

#include <string>
#include <vector>

#include "engines/unzip/codec/memory_io.h"
#include "engines/unzip/extract/extract_files.h"
#include "engines/unzip/extract/overwrite_rules.h"
#include "engines/unzip/zipdir/zip_reader.h"
#include "standins/common/hold.h"
#include "standins/common/journal.h"
#include "viewer/link/dynazip_calls.h"

using namespace tk::dynazip;

namespace {

// Takes its argument by copy, so the caller's string keeps its "/" form; "docs/a.txt" comes back
// as "docs\a.txt". Member names go through here before they reach a Windows file call.
std::string Backslashes(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// True only when the whole file arrived. *out is resized before the read, so after a false return
// its content means nothing. An empty file succeeds without a read.
bool ReadWhole(const char* path, std::vector<uint8_t>* out) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr);
  out->resize(size);
  DWORD got = 0;
  bool ok = size == 0 || (ReadFile(f, out->data(), size, &got, nullptr) && got == size);
  CloseHandle(f);
  return ok;
}

// The record's callbacks, as the walk reaches them.
class Callbacks {
 public:
  // Keeps a reference, not a copy, so the record must outlive this object and everything built on
  // it; dunzip keeps them all within one call.
  explicit Callbacks(const DunzipCommand& c) : c_(c) {}
  void Minor(const char* name, int percent) const {
    if (c_.minor_callback)
      CallbackOf<MinorStatusProc>(c_.minor_callback)(name, percent, reinterpret_cast<void*>(uintptr_t(c_.minor_data)));
  }
  // true when the caller asks to stop.
  bool Major(const std::string& text) const {
    // Without a callback there is no one to ask for a stop, so the run goes on.
    if (!c_.major_callback) return false;
    return CallbackOf<MajorStatusProc>(c_.major_callback)(text.c_str(), 0, 0) != 0;
  }
  void Message(const std::string& text) const {
    // Journalled before the callback is looked at, so the text is recorded even when the caller
    // gave none.
    standin::Journal("dunzip", "message [" + text + "]");
    if (c_.message_callback)
      CallbackOf<MessageProc>(c_.message_callback)(1, MB_OK | MB_ICONEXCLAMATION, 0, 0, text.c_str(), 0,
                                                  reinterpret_cast<void*>(uintptr_t(c_.message_data)));
  }

 private:
  const DunzipCommand& c_;
};

// Takes what the directory reader reports. Every message is journalled, but only one with the
// kToBox bit also reaches the caller's message callback.
class Sink : public tk::unzip::DirectorySink {
 public:
  explicit Sink(const Callbacks& cb) : cb_(cb) {}
  void Report(const tk::unzip::DirMessage& m) override {
    standin::Journal("dunzip", "log [" + m.text + "]");
    if (m.channels & tk::unzip::kToBox) cb_.Message(m.text);
  }
  void ShowComment(const std::string&) override {}

 private:
  const Callbacks& cb_;
};

class FileSystem : public tk::MapFileSystem {
 public:
  // Returns -1 for a missing path, 1 for a folder and 0 for a file.
  int Probe(const std::string& path) override {
    DWORD a = GetFileAttributesA(Backslashes(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return -1;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  }
  // Makes one level only, and is false as well when the folder already exists, as CreateDirectoryA
  // fails then.
  bool MakeDirectory(const std::string& path) override {
    return CreateDirectoryA(Backslashes(path).c_str(), nullptr) != 0;
  }
};

class Target : public tk::OutputTarget {
 public:
  // Opened and closed by Host; this class only writes to it. INVALID_HANDLE_VALUE means that no
  // output is open.
  HANDLE file = INVALID_HANDLE_VALUE;
  bool WriteFile(const uint8_t* data, size_t size) override {
    DWORD put = 0;
    // The "::" reaches the Windows function instead of this method of the same name. A short
    // write, as on a full disk, counts as a failure.
    return file != INVALID_HANDLE_VALUE && ::WriteFile(file, data, DWORD(size), &put, nullptr) && put == size;
  }
  void ShowStatusLine(const std::string&) override {}
  void ReportWriteFailure() override {}
};

class Messages : public tk::unzip::MessageSink {
 public:
  explicit Messages(const Callbacks& cb) : cb_(cb) {}
  void Show(int, const char* text) override { cb_.Message(text); }

 private:
  const Callbacks& cb_;
};

class Host : public tk::ExtractHost {
 public:
  explicit Host(const Callbacks& cb) : cb_(cb), messages_(cb) {}
  ~Host() override { Abandon(); }

  void Log(const std::string& text) override { standin::Journal("dunzip", "log [" + text + "]"); }
  void Box(const std::string& text) override { cb_.Message(text); }
  void StatusLine(const std::string&) override {}
  bool AskExtractVms(const std::string&) override { return true; }
  // The answer is fixed and no prompt appears. dunzip sets either skip_all or force_overwrite
  // before it extracts.
  int AskReplace(const std::string&) override { return 154; }
  bool AskRename(std::string*) override { return false; }
  // Converts the file's UTC time to local time and then to DOS form, because DOS times carry no
  // zone and move in two-second steps. On -1 *seconds is left untouched.
  int ExistingFileTime(const std::string& output_name, int64_t* seconds) override {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(Backslashes(output_name).c_str(), GetFileExInfoStandard, &d)) return -1;
    FILETIME local;
    WORD date = 0, time = 0;
    FileTimeToLocalFileTime(&d.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    *seconds = tk::DosTimeToUnixTime(date, time);
    return 0;
  }
  // Inside Host this method's name hides the class FileSystem, and Target() does the same to
  // Target, so the fields below need the "::" prefix.
  tk::MapFileSystem& FileSystem() override { return fs_; }
  bool CreateOutput(const std::string& output_name) override {
    Abandon();
    // Passes the number of files created so far: a hold at 2 lets two files through and waits here
    // before the third is created.
    standin::HoldWhileAsked(extracted);
    // A stop asked for ends the run before the next file: nothing more is created.
    if (stopped || cb_.Major("Unzipping " + output_name)) {
      // Stays set for the rest of the run: later calls fail at once without asking Major again,
      // and dunzip then returns -2.
      stopped = true;
      return false;
    }
    name_ = Backslashes(output_name);
    target_.file = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target_.file == INVALID_HANDLE_VALUE) {
      cb_.Message("Unable to create " + name_);
      return false;
    }
    cb_.Minor(name_.c_str(), 0);
    // Counts files created, not finished, so a member whose data fails later is still included.
    ++extracted;
    return true;
  }
  // Reverses the conversion in ExistingFileTime, from local DOS time to UTC. The time must be set
  // while the handle is open. A date that does not convert is skipped and the close still
  // succeeds. The way the output ended is not looked at.
  bool CloseOutput(uint16_t dos_date, uint16_t dos_time, uint16_t, tk::OutputEnd) override {
    if (target_.file == INVALID_HANDLE_VALUE) return true;
    FILETIME local, utc;
    if (DosDateTimeToFileTime(dos_date, dos_time, &local) && LocalFileTimeToFileTime(&local, &utc))
      SetFileTime(target_.file, nullptr, nullptr, &utc);
    CloseHandle(target_.file);
    target_.file = INVALID_HANDLE_VALUE;
    cb_.Minor(name_.c_str(), 100);
    return true;
  }
  tk::OutputTarget& Target() override { return target_; }
  tk::unzip::Allocator& DecoderAllocator() override { return alloc_; }
  tk::unzip::MessageSink& DecoderMessages() override { return messages_; }

  bool stopped = false;
  int extracted = 0;

 private:
  // Closes a file that CloseOutput never reached, without setting its time or reporting 100
  // percent. What was written stays on disk. With nothing open it does nothing.
  void Abandon() {
    if (target_.file != INVALID_HANDLE_VALUE) CloseHandle(target_.file);
    target_.file = INVALID_HANDLE_VALUE;
  }
  const Callbacks& cb_;
  ::FileSystem fs_;
  ::Target target_;
  tk::unzip::HeapAllocator alloc_;
  Messages messages_;
  std::string name_;
};

void JournalRecord(const DunzipCommand& c) {
  standin::Journal("dunzip", "record " + HexBytes(RecordBytes(c)));
  std::string text = "function=" + std::to_string(c.function);
  text += " archive=[" + std::string(c.archive ? TextOf(c.archive) : "") + "]";
  text += " list=[" + std::string(c.file_list ? TextOf(c.file_list) : "") + "]";
  text += " destination=[" + std::string(c.destination ? TextOf(c.destination) : "") + "]";
  // Tells only whether a password was given; both the flag and the pointer must be set for it to
  // count.
  text += " password=" + std::string(c.has_password && c.password ? "[***]" : "none");
  standin::Journal("dunzip", text);
}

// Makes the destination and every folder above it.
bool MakeFolders(const std::string& path) {
  std::string p = Backslashes(path);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  // Runs one past the last character so that the final level is made too. For "C:\a\b", i = 2 is
  // skipped as the drive root, i = 4 makes "C:\a" and i = 6 makes "C:\a\b".
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '\\') continue;
    if (i == 0 || p[i - 1] == ':') continue;
    std::string level = p.substr(0, i);
    DWORD a = GetFileAttributesA(level.c_str());
    if (a == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(level.c_str(), nullptr)) return false;
  }
  return true;
}

}  // namespace

extern "C" int WINAPI dunzip(DunzipCommand* c) {
  if (!c) return -1;
  // Comes before the checks, so a record that is refused below is journalled as well.
  JournalRecord(*c);
  if (c->size != kDunzipCommandSize || !c->archive) return -1;
  Callbacks cb(*c);
  std::vector<uint8_t> bytes;
  if (!ReadWhole(TextOf(c->archive), &bytes)) {
    cb.Message(std::string("Unable to open ") + TextOf(c->archive));
    return tk::unzip::kRunCannotOpen;
  }
  // Takes over the bytes, leaving the vector empty. Both passes of an extraction read from this
  // one object.
  tk::unzip::MemoryArchiveFile file(std::move(bytes));
  tk::unzip::ZipDirOptions dir_options;
  dir_options.quiet = 1;
  Sink sink(cb);

  if (c->function == kDunzipCount) {
    uint32_t count = 0;
    int r = tk::unzip::ProcessZipFileCore(&file, TextOf(c->archive), dir_options, sink, [&](tk::unzip::ZipReader& reader) {
      return tk::unzip::WalkCentralDirectory(reader, [&](tk::unzip::ZipReader&, const tk::unzip::CentralEntry&, unsigned) {
        // Counts every entry of the directory, folders included, unlike the total shown for an
        // extraction.
        ++count;
        return 0;
      });
    });
    c->count = count;
    standin::Journal("dunzip", "count " + std::to_string(count));
    return r;
  }
  if (c->function != kDunzipExtract) return -1;

  tk::UnzipCommand cmd;
  cmd.archive = TextOf(c->archive);
  cmd.options.quiet = 1;
  cmd.options.junk_paths = c->no_folders ? 1 : 0;
  if (c->no_overwrite)
    cmd.options.skip_all = 1;
  else
    cmd.options.force_overwrite = 1;
  // The list is read as DZIP32 reads it (ListNameTakes): a quoted name takes the member of exactly
  // that name, "*" and "?" in it included; only a bare word is a pattern. The members it takes
  // are handed to the walk by their stored names.
  std::vector<ListName> names;
  for (const ListName& n : ParseListNames(c->file_list ? TextOf(c->file_list) : "")) {
    if (!n.quoted && n.text == "*.*")
      cmd.options.process_all = 1;
    else
      names.push_back(n);
  }
  if (!cmd.options.process_all && names.empty()) return 0;  // nothing was asked for
  // This first pass only selects and counts. The total leaves out folder entries, whose names end
  // in "/", and its result is dropped because the extracting pass below yields the one returned.
  int total = 0;
  tk::unzip::ProcessZipFileCore(&file, cmd.archive, dir_options, sink, [&](tk::unzip::ZipReader& reader) {
    return tk::unzip::WalkCentralDirectory(reader, [&](tk::unzip::ZipReader&, const tk::unzip::CentralEntry& e,
                                                       unsigned) {
      bool taken = false;
      // Stops matching after the first hit, so an entry that two listed names take is added once.
      for (const ListName& n : names) taken = taken || ListNameTakes(n, e.name);
      if (taken) cmd.exact_names.push_back(e.name);
      if ((cmd.options.process_all || taken) && !e.name.empty() && e.name.back() != '/') ++total;
      return 0;
    });
  });
  if (!cmd.options.process_all && cmd.exact_names.empty()) {
    // Names that take no member: nothing is out, and that is no success.
    cb.Message("No files found to unzip");
    return tk::unzip::kRunWarning;
  }

  // Members are created relative to the current folder, which belongs to the whole process, so the
  // caller's is saved here and restored after the run. The archive is already in memory, so a
  // relative path to it is unaffected.
  char saved[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof saved, saved);
  if (c->destination && TextOf(c->destination)[0]) {
    std::string dest = TextOf(c->destination);
    // On failure the current folder has not changed, so this return has nothing to restore.
    if (!MakeFolders(dest) || !SetCurrentDirectoryA(Backslashes(dest).c_str())) {
      cb.Message("Unable to change to " + dest);
      return tk::unzip::kRunError;
    }
  }
  Host host(cb);
  // The answer to this first call is ignored; a stop takes effect only when CreateOutput asks.
  cb.Major("Files to unzip: " + std::to_string(total));
  int r = tk::unzip::ProcessZipFileCore(&file, cmd.archive, dir_options, sink, [&](tk::unzip::ZipReader& reader) {
    return tk::ExtractOrTestFiles(reader, cmd, host);
  });
  // A null name, sent once after the last file, tells the callback that no member is being worked
  // on.
  cb.Minor(nullptr, 0);
  SetCurrentDirectoryA(saved);
  standin::Journal("dunzip", "extracted " + std::to_string(host.extracted) + (host.stopped ? " stopped" : "") +
                                 " result " + std::to_string(r));
  // A stop takes precedence over whatever result the extraction gave.
  return host.stopped ? -2 : r;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
