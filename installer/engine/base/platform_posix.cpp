// platform_posix.cpp -- the TV engine's platform services for the native build (unit tests,
// fuzzing). "\" is taken as a separator; drives, code pages and restarts are not a notion here.
#include <dirent.h>
#include <fnmatch.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "installer/engine/base/tv_platform.h"

namespace tvplat {

namespace {

// Works on a copy, so the caller's text is left as it was: "dir\sub\a.txt" comes back as
// "dir/sub/a.txt". path must not be null.
std::string Native(const char* path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// stat follows symbolic links, so a link to a folder is reported as a folder and a dangling link
// fails. On failure out is left untouched; name is the text to report, which need not equal path.
bool Fill(const std::string& path, const char* name, FindData* out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  out->attributes = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
  out->created = st.st_ctime;
  out->accessed = st.st_atime;
  out->written = st.st_mtime;
  out->size = uint32_t(st.st_size);
  // The size is split in two words: 5 GB is 0x140000000, stored as size 0x40000000 and size_high
  // 1.
  out->size_high = uint32_t(uint64_t(st.st_size) >> 32);
  snprintf(out->name, sizeof out->name, "%s", name);
  return true;
}

// What the opaque search handle points to. A null dir marks a search for one path, which has
// nothing more to yield after FindFirst.
struct Search {
  DIR* dir;
  std::string folder;
  std::string pattern;
};

// Reads on from where the last call stopped in the folder. An entry that stat cannot read, such as
// a dangling link, is passed over instead of ending the search.
bool NextMatch(Search* s, FindData* out) {
  while (struct dirent* e = readdir(s->dir)) {
    // "*.*" names every entry, as on DOS.
    if (s->pattern != "*.*" && fnmatch(s->pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    if (Fill(s->folder + "/" + e->d_name, e->d_name, out)) return true;
  }
  return false;
}

}  // namespace

int TlsAlloc() {
  pthread_key_t key;
  return pthread_key_create(&key, nullptr) == 0 ? int(key) : -1;
}
void TlsFree(int slot) { pthread_key_delete(pthread_key_t(slot)); }
void* TlsGet(int slot) { return pthread_getspecific(pthread_key_t(slot)); }
bool TlsSet(int slot, void* value) { return pthread_setspecific(pthread_key_t(slot), value) == 0; }
uint32_t ThreadId() { return uint32_t(uintptr_t(pthread_self())); }

uint32_t LastError() { return uint32_t(errno); }
void SetLastError(uint32_t code) { errno = int(code); }

void* FindFirst(const char* pattern, FindData* out) {
  std::string p = Native(pattern);
  size_t slash = p.rfind('/');
  // "a\b\*.txt" gives folder "a/b" and last "*.txt"; a bare "*.txt" searches ".". A slash at
  // position 0 needs its own case, because the text before it is empty and would not name the
  // root.
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  if (last.find_first_of("*?") == std::string::npos) {
    // One path: a search handle that yields it alone.
    if (!Fill(p, last.c_str(), out)) return nullptr;
    return new Search{nullptr, folder, ""};
  }
  DIR* d = opendir(folder.c_str());
  if (!d) return nullptr;
  Search* s = new Search{d, folder, last};
  // A folder without a match gives the caller no handle to close, so the directory stream and the
  // record must be released here.
  if (!NextMatch(s, out)) {
    closedir(d);
    delete s;
    return nullptr;
  }
  return s;
}

bool FindNext(void* search, FindData* out) {
  Search* s = static_cast<Search*>(search);
  return s->dir && NextMatch(s, out);
}

// Takes a handle that FindFirst returned, not null, and ends its life: it must not be used or
// closed again.
void FindClose(void* search) {
  Search* s = static_cast<Search*>(search);
  if (s->dir) closedir(s->dir);
  delete s;
}

int ChangeDir(const char* path) { return chdir(Native(path).c_str()); }
bool CurrentDir(char* out, unsigned size) { return getcwd(out, size) != nullptr; }
int MakeDir(const char* path) { return mkdir(Native(path).c_str(), 0777); }
int RemoveDir(const char* path) { return rmdir(Native(path).c_str()); }
int CurrentDrive() { return 0; }

long GetAttributes(const char* path) {
  struct stat st;
  if (stat(Native(path).c_str(), &st) != 0) return -1;
  // Read-only is judged by the owner's write bit alone: a writable file gives 0x20, one without
  // that bit 0x21. A folder gives 0x10 whatever its permissions.
  return S_ISDIR(st.st_mode) ? 0x10 : ((st.st_mode & S_IWUSR) ? 0x20 : 0x21);
}
int SetAttributes(const char* path, uint32_t attributes) {
  struct stat st;
  std::string p = Native(path);
  if (stat(p.c_str(), &st) != 0) return -1;
  // Only bit 1, read-only, has an effect. Setting it takes write permission from owner, group and
  // others; clearing it gives write back to the owner alone, so mode 0664 goes to 0444 and then to
  // 0644.
  mode_t m = (attributes & 1) ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
  return chmod(p.c_str(), m);
}

void OemToAnsiText(char*) {}
void AnsiToOemText(char*) {}

int RunAndWait(const char* program) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    // _exit skips the exit handlers and the stdio flush; with exit, output still buffered in the
    // parent at the fork could be written twice.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int IsWindowsNt() { return 1; }

int SetFileTimes(const char* path, time_t when) {
  struct utimbuf times{when, when};
  return utime(Native(path).c_str(), &times);
}

FILE* OpenFile(const char* path, const char* mode) { return fopen(Native(path).c_str(), mode); }

int RemoveFile(const char* path) { return remove(Native(path).c_str()); }

// rename puts the new file in place of an existing one in a single step, so the target name is at
// no moment without a file.
uint32_t MoveOver(const char* from, const char* to) {
  return rename(Native(from).c_str(), Native(to).c_str()) == 0 ? 0 : uint32_t(errno);
}

uint32_t Rename(const char* from, const char* to) {
  std::string a = Native(from), b = Native(to);
  struct stat st;
  // lstat looks at the name itself: a symbolic link to a folder is not a folder here and takes the
  // file road below.
  if (lstat(a.c_str(), &st) != 0) return uint32_t(errno);
  if (!S_ISDIR(st.st_mode)) {
    // A file: a new link fails on an existing name, so nothing can take the name between the
    // look and the move.
    if (link(a.c_str(), b.c_str()) != 0) return uint32_t(errno);
    if (unlink(a.c_str()) != 0) {
      // The old name could not be removed, so the new one is withdrawn and the file keeps only its
      // old name. The error is saved first because the second unlink may overwrite errno.
      uint32_t e = uint32_t(errno);
      unlink(b.c_str());
      return e;
    }
    return 0;
  }
  // Folders cannot be hard-linked in the ordinary way, so the target is looked up first: rename
  // alone would replace an existing empty folder.
  if (lstat(b.c_str(), &st) == 0) return uint32_t(EEXIST);
  return rename(a.c_str(), b.c_str()) == 0 ? 0 : uint32_t(errno);
}

bool FileStatus(const char* path, uint32_t* size, time_t* modified) {
  struct stat st;
  if (stat(Native(path).c_str(), &st) != 0) return false;
  *size = uint32_t(st.st_size);
  *modified = st.st_mtime;
  return true;
}

// With no restart queue here, both calls report failure through a nonzero code.
uint32_t ScheduleRenameNt(const char*, const char*) { return uint32_t(ENOSYS); }
uint32_t ScheduleRenameWininit(const char*, const char*) { return uint32_t(ENOSYS); }

bool DiskFree(const char* path, uint64_t* free_bytes, uint32_t* cluster_size) {
  std::string folder(path);
  size_t slash = folder.find_last_of("/\\");
  // Only the folder part is asked about, so the file itself need not exist yet: "/opt/app/new.bin"
  // asks for "/opt/app/", a bare "new.bin" for ".".
  folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
  struct statvfs st;
  if (statvfs(folder.c_str(), &st) != 0) return false;
  *cluster_size = uint32_t(st.f_bsize);
  *free_bytes = uint64_t(st.f_bavail) * st.f_frsize;
  return true;
}

void ShortDateTime(time_t when, char* out, size_t size) {
  struct tm fields {};
  // strftime returns 0 when the text does not fit and leaves the buffer's contents undefined,
  // hence the empty string. size must be at least 1.
  if (!localtime_r(&when, &fields) || !strftime(out, size, "%x %H:%M", &fields)) out[0] = '\0';
}

}  // namespace tvplat
