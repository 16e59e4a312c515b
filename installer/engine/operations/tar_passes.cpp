// tar_passes.cpp -- argument expansion, records from found files, the command pass, the copy
// and move passes, removal and recovery.
#include "installer/engine/operations/tar_passes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_command.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"

namespace {

// The length of an argument's folder part: the whole argument when it names a folder.
size_t FolderPartLength(const char* path) {
  if (is_directory(path)) return strlen(path);
  char folder[TAR_PATH] = "";
  if (!dirsplit(path, folder, sizeof folder, nullptr, 0)) return 0;
  return strlen(folder);
}

// A name below the walked folder: the prefix and the separators after it cut off.
const char* BelowPrefix(const char* name, size_t prefix) {
  // A prefix longer than the name cuts nothing. The "@@NAME" form can cause this, since its prefix
  // is the element's length plus one: for "src" it is 4, one more than the name "src" itself. With
  // prefix 3, "src\a\b.txt" leaves "\a\b.txt", and the loop then drops the separator.
  const char* p = name + (strlen(name) >= prefix ? prefix : 0);
  while (is_path_separator(*p)) ++p;
  return p;
}

// Leaves the error code set after the report, which is how tar_move_pass learns that the walk was
// refused.
void TooLong(const char* path) {
  TAR_CONTEXT* c = tar_pEto();
  c->error_code = kTarOverflow;
  tar_error(path);
}

// The root of a path: "X:", a UNC share, or none (the current drive).
std::string RootOf(const char* path) {
  // Upper-cased, so that "c:\a" and "C:\b" both give "C:" and tar_move_pass finds one root in
  // them.
  if (isalpha((unsigned char)path[0]) && path[1] == ':') return std::string(1, char(toupper((unsigned char)path[0]))) + ":";
  size_t n = tar_folder_root_length(path);
  std::string root(path, n);
  for (char& ch : root) ch = char(toupper((unsigned char)ch));
  return root;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return false;
  // Equal only when both strings end together: "abc" against "abcd" stops at the end of the first
  // with 'd' left in the second.
  return *a == *b;
}

}  // namespace

int tar_walk_path(const char* path, walk_callback callback, void* data) {
  TAR_CONTEXT* c = tar_pEto();
  int depth = c->recursion_limit;
  if (!strcmp(path, ".") && depth > 0) --depth;
  Walker walker{};
  // Cleared first, because the ENAMETOOLONG test below must see this walk's errno and not one left
  // by an earlier call.
  errno = 0;
  if (walk_files(&walker, path, depth, callback, data)) return 1;
  if (errno == ENAMETOOLONG) {
    TooLong(path);  // refused, and the run knows it
    return 0;
  }
  // The earlier code is put back after the report, so an argument that finds nothing neither hides
  // a failure already recorded nor ends the argument loop of tar_move_pass, which breaks on the
  // code.
  uint32_t kept = c->error_code;
  c->error_code = kTarErrno;
  tar_error(path);
  c->error_code = kept;
  return 1;
}

int atPathTraverse(const char* path, uint32_t, size_t* prefix, walk_callback callback, void* data) {
  TAR_CONTEXT* c = tar_pEto();
  // An outside path walker (c->path_walker) would take the whole work; this program sets none.
  size_t ignored = 0;
  // Gives every branch below a place to store the prefix when the caller wants none.
  if (!prefix) prefix = &ignored;
  if (path[0] == '@' && path[1] == '@') {
    char name[TAR_PATH];
    tar_format(name, sizeof name, "%s", path + 2);
    for (char* p = name; *p; ++p) *p = char(toupper((unsigned char)*p));
    const char* value = getenv(name);
    // An unset variable is no error: nothing is walked and the caller goes on to its next
    // argument.
    if (!value) return 1;
    std::string list = value;
    size_t start = 0;
    // The bound includes the size so that the loop ends by start passing it. For "a;b" (size 3)
    // start runs 0, 2, 4; for "a;" it runs 0, 2, 3, and the empty element at 2 is skipped.
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string element = list.substr(start, end - start);
      if (!element.empty()) {
        *prefix = element.size() + 1;
        if (!tar_walk_path(element.c_str(), callback, data)) return 0;
      }
      start = end + 1;
    }
    return 1;
  }
  if (path[0] == '@') {
    FILE* f = path[1] ? tvplat::OpenFile(path + 1, "r") : stdin;
    if (!f) {
      c->error_code = kTarOpenFailed;
      tar_error(path + 1);
      return 0;
    }
    char line[TAR_PATH + 2];
    int ok = 1;
    while (ok && fgets(line, sizeof line, f)) {
      size_t n = strlen(line);
      // A full buffer with no newline means that the line goes on, unless the file ended there:
      // the last line may lack its newline.
      if (n && line[n - 1] != '\n' && !feof(f)) {
        // Longer than a line may be: refused whole, never walked cut.
        TooLong(line);
        ok = 0;
        break;
      }
      while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
      if (!n) continue;
      *prefix = 0;
      ok = tar_walk_path(line, callback, data);
    }
    // Reached after a refusal too, so the list file is closed either way; standard input is not
    // ours to close.
    if (f != stdin) fclose(f);
    return ok;
  }
  *prefix = FolderPartLength(path);
  return tar_walk_path(path, callback, data);
}

bool tar_info_from_find(TARFILEINFO* r, const char* folder, const FindRecord* found) {
  // The name is joined in a local buffer, and the record is written only once the whole name is
  // known to fit.
  char name[TAR_PATH];
  tar_format(name, sizeof name, "%s", folder ? folder : "");
  if (strlen(folder ? folder : "") >= sizeof name) return false;
  if (found->name[0] && !strcat_slash(name, found->name, sizeof name)) return false;
  tar_format(r->name, sizeof r->name, "%s", name);
  r->file_size = r->stored_size = found->size;
  // The found time packs the date in the high 16 bits and the time in the low 16: 0x58211234 gives
  // date 0x5821 and time 0x1234.
  r->dos_date = found->dos_time >> 16;
  r->dos_time = found->dos_time & 0xFFFF;
  r->attributes = found->attributes;
  r->encoding = 0;
  tar_time_cvt(&r->time, r->dos_date, r->dos_time);
  return true;
}

// The command pass.
namespace {

struct ExecWalk {
  const char* command;
  // Set when a name or a command does not fit; tar_exec_pass tests it before each argument, so the
  // remaining ones are not started.
  int failed;
};

int tar_exec_found(void* data, const char* path, FindRecord* found) {
  ExecWalk* w = static_cast<ExecWalk*>(data);
  if (!found || found->phase) return 1;  // a folder's second visit
  if (!selected_file(nullptr, &found->found, nullptr)) return 1;
  TAR_CONTEXT* c = tar_pEto();
  TARFILEINFO record;
  tar_init_fileinfo(&record);
  if (!tar_info_from_find(&record, path, found)) {
    TooLong(path);
    w->failed = 1;
    return 0;
  }
  record.format_value = uint32_t(c->added_format_value);
  record.name_family = uint32_t(c->name_mode);
  size_t n = strlen(record.name);
  // "src\sub\" becomes "src\sub"; otherwise the backslash would stand right before the closing
  // quote added below. A lone separator, the root, is kept.
  if (n > 1 && is_path_separator(record.name[n - 1])) record.name[n - 1] = '\0';
  char command[1024];
  // Expanded in a copy, because w->command is the template for every later file and is needed
  // again below when it holds no codes.
  tar_format(command, sizeof command, "%s", w->command);
  if (!tar_expand_command(command, sizeof command, record.name)) {
    char quoted[1024];
    int len = snprintf(quoted, sizeof quoted, "%s \"%s\"", w->command, record.name);
    // snprintf returns the length it needed, so a result of the buffer's size or more means a cut
    // command, which must not run.
    if (len < 0 || size_t(len) >= sizeof quoted) {
      TooLong(record.name);
      w->failed = 1;
      return 0;
    }
    tar_format(command, sizeof command, "%s", quoted);
  }
  c->command_record = &record;
  tar_run_command(command, found);
  // The record lives on this function's stack, so the context must not keep its address past the
  // call.
  c->command_record = nullptr;
  return 1;
}

}  // namespace

int tar_exec_pass(void* extra, TARFILE*, TAR_FILE_STREAM*, TarOperationRecord* op) {
  ExecWalk w{extra ? static_cast<const char*>(extra) : "", 0};
  for (char** arg = op->arguments; arg && *arg && !w.failed; ++arg)
    if (!atPathTraverse(*arg, 0, nullptr, tar_exec_found, &w)) break;
  return 1;
}

// Copying and moving.
namespace {

// Nonzero stops the walk, the reverse of a walk callback's result; tar_pass_func turns it round.
typedef int (*MoveFilePass)(void* extra, TARFILE* archive, TAR_FILE_STREAM* member, char** arguments);

struct MoveWalk {
  TARFILE* archive;
  // Written by atPathTraverse through a pointer before each walk, and read by tar_pass_func for
  // each file.
  size_t prefix;  // the argument's folder part
  bool copy;
  MoveFilePass pass;
  char** destination;  // {folder, none}
};

int CopyFilePass(void*, TARFILE* archive, TAR_FILE_STREAM* member, char** arguments) {
  return tar_write_member(nullptr, archive, member, arguments);
}

}  // namespace

// A folder comes twice: at phase 0, before its contents, it is checked and may be barred; on the
// later visit a move removes it. A file becomes a member stream, named relative to the prefix,
// that goes to the copy or the rename pass.
int tar_pass_func(void* parameters, const char* folder, FindRecord* found) {
  MoveWalk* w = static_cast<MoveWalk*>(parameters);
  TAR_CONTEXT* c = tar_pEto();
  if (!found) return 1;
  if (!selected_file(nullptr, &found->found, nullptr)) return 1;
  TARFILEINFO record;
  tar_init_fileinfo(&record);
  if (!tar_info_from_find(&record, folder, found)) {
    TooLong(folder);
    return 0;
  }
  bool is_folder = (found->attributes & 0x10) != 0;
  char* rename_dir = tar_process_words.rename_dir;
  if (is_folder && found->phase == 0) {
    if (!is_directory(folder)) {
      c->error_code = kTarCdFailed;
      return 0;
    }
    // The destination inside a moved folder is not walked into itself.
    if (rename_dir[0]) {
      finfo_t here(folder, 0), dest(rename_dir, 0);
      if (!here.error && !dest.error && SameIgnoringCase(here.fullspec, dest.fullspec)) return 2;
    }
    return 1;
  }
  if (is_folder) {
    if (!w->copy) {  // moved out: an emptied folder goes too
      char path[TAR_PATH];
      tar_format(path, sizeof path, "%s", folder);
      size_t n = strlen(path);
      if (n > 1 && is_path_separator(path[n - 1])) path[n - 1] = '\0';
      // The result is not looked at: a folder that cannot be removed does not stop the walk.
      tar_remove(path, &record);
    }
    return 1;
  }
  // Only a copy has to store the size in a member; a rename moves a file of any size.
  if (w->copy && tar_refuse_large(record.name, found)) return 0;
  TAR_FILE_STREAM member(w->archive);
  // Must come before the name is set, since take overwrites the whole record part of the stream.
  // With the folder part "C:\data", the file "C:\data\sub\a.txt" then gets the member name
  // "sub\a.txt".
  member.take(record);
  tar_format(member.name, sizeof member.name, "%s", BelowPrefix(record.name, w->prefix));
  member.encoding = kPartWhole;
  if (w->copy) {
    w->archive->file = tvplat::OpenFile(record.name, "rb");
    if (!w->archive->file) {
      if (tar_skip_errors(record.name)) return 1;
      c->error_code = kTarOpenFailed;
      return 0;
    }
    // Drops what the buffer holds of an earlier file, which would otherwise be read as the start
    // of this one.
    tar_reset_read_buffer();
    w->archive->file_size = int32_t(record.file_size);
  } else {
    tar_format(member.stored_name, sizeof member.stored_name, "%s", record.name);  // where it is now
  }
  int stop = w->pass(nullptr, w->archive, &member, w->destination);
  if (w->copy) {
    tar_reset_read_buffer();
    fclose(w->archive->file);
    w->archive->file = nullptr;
  }
  return stop ? 0 : 1;
}

int tar_rename_pass(void*, TARFILE*, TAR_FILE_STREAM* member, char** arguments) {
  TAR_CONTEXT* c = tar_pEto();
  const char* folder = arguments && arguments[0] ? arguments[0] : ".";
  char target[TAR_PATH];
  if (!tar_join_target(folder, member->name, 0, target)) {
    TooLong(member->name);
    return 1;
  }
  // The target's folders have to exist before the rename, and the folder test below then sees the
  // result.
  tar_make_folders(target);
  char* rename_dir = tar_process_words.rename_dir;
  // Once the destination is found to be a folder it is remembered, and later files skip this test;
  // tar_pass_func compares walked folders with it. After a "yes" to the question it stays empty,
  // so the next file asks again.
  if (!rename_dir[0]) {
    if (is_directory(folder)) {
      tar_format(rename_dir, sizeof tar_process_words.rename_dir, "%s", folder);
    } else {
      char q[TAR_PATH + 48];
      tar_format(q, sizeof q, "Unable to chdir to %s, proceed ? [y/N]", target);
      if (!tar_ask_yn(q, nullptr)) tar_exit(0);
    }
  }
  c->error_code = 0;
  const char* from = member->stored_name[0] ? member->stored_name : member->name;
  // When the user chooses to skip, the code stays 0: the file remains where it was and the walk
  // goes on.
  if (tar_rename(from, target) != 0) c->error_code = tar_skip_errors(from) ? 0u : uint32_t(kTarOpenFailed);
  return c->error_code ? 1 : 0;
}

int tar_move_pass(void* extra, TARFILE* archive, TAR_FILE_STREAM*, TarOperationRecord* op) {
  TAR_CONTEXT* c = tar_pEto();
  bool copy = extra && *static_cast<const uint32_t*>(extra) == 6;
  char destination[TAR_PATH];
  tar_format(destination, sizeof destination, "%s", archive->file_name);
  char* dest_args[2] = {destination, nullptr};
  char** args = op->arguments;
  bool one = args && args[0] && !args[1];
  // A single folder whose destination does not exist yet, on the same root, is renamed whole with
  // no walk. If the destination exists, the files are moved one by one into it.
  if (!copy && one) {
    const char* source = args[0];
    bool same_root = RootOf(source) == RootOf(destination);
    if (is_directory(source) && source[0] != '.' && !tar_fileexist(destination) && same_root) {
      if (tar_rename(source, destination) != 0) {
        c->error_code = kTarOpenFailed;
        tar_error(source);
      }
      return 1;
    }
    if (!same_root) {
      if (c->verbose) tar_printf("Source and destination drives different. Copying files instead ...\n");
      // From here on it is a plain copy: the source files and folders stay.
      copy = true;
    }
  }
  // Forgets the folder an earlier move remembered, so that this destination is tested anew.
  tar_process_words.rename_dir[0] = '\0';
  for (char** arg = args; arg && *arg; ++arg) {
    MoveWalk w{archive, 0, copy, copy ? CopyFilePass : tar_rename_pass, dest_args};
    int ok = atPathTraverse(*arg, 0, &w.prefix, tar_pass_func, &w);
    if (!ok || c->error_code > kTarEndOfFile) break;
  }
  return 1;
}

int tar_rename(const char* from, const char* to) {
  if (tar_pEto()->verbose) tar_printf(" m %s -> %s\n", from, to);
  // A rename never replaces: a file at the target stays, and the caller asks what to do.
  return tvplat::Rename(from, to) == 0 ? 0 : -1;
}

bool tar_refuse_large(const char* path, const FindRecord* found) {
  // The high half of the size is nonzero from 4,294,967,296 bytes on; a file one byte smaller
  // still passes.
  if (!found->found.size_high) return false;
  tar_printf("%s is 4 GB or larger: a member of this archive cannot hold it.\n", path);
  TAR_CONTEXT* c = tar_pEto();
  c->error_code = kTarOverflow;
  tar_error(path);
  return true;
}

int tar_remove(const char* path, const TARFILEINFO* record) {
  // Without a record the path is taken for a file.
  if (record && (record->attributes & 0x10)) return tvplat::RemoveDir(path);
  return tvplat::RemoveFile(path);
}
