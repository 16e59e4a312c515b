// osdep.cpp -- paths, wildcard match, directory walk and the argument splitter.
#include "installer/engine/base/osdep.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// Joins and splits paths, matches wildcards, splits command lines, converts times and walks folder
// trees. For a walk, walk_files turns its path into a search and a pattern, WalkSearch lists the
// entries, and HandleEntry filters them, calls back and goes into WalkSearch again for a folder.
// The levels share one WalkRecord and the walker's current record. A name that does not fit sets
// the refused flag there, which ends the outer levels too and reaches the caller as ENAMETOOLONG.
size_t Append(char* dst, size_t size, const char* src) {
  size_t n = strlen(dst);
  while (*src && n + 1 < size) dst[n++] = *src++;
  if (n < size) dst[n] = '\0';
  return n;
}

void Copy(char* dst, size_t size, const char* src, size_t len) {
  if (!size) return;
  if (len >= size) len = size - 1;
  memcpy(dst, src, len);
  dst[len] = '\0';
}

}  // namespace

bool is_path_separator(int c) { return c == '/' || c == '\\'; }

bool has_wildcards(const char* text) { return text && (strchr(text, '*') || strchr(text, '?')); }

char* strcat_slash(char* path, const char* part, size_t size) {
  if (!part || !size) return path;
  size_t n = strlen(path);
  size_t drop = 0;  // a doubled separator loses one
  const char* between = "";
  if (n == 0) {
  } else if (is_path_separator(path[n - 1])) {
    if (is_path_separator(part[0])) drop = 1;
  } else if (path[n - 1] != ':' && !is_path_separator(part[0])) {
    // No separator goes behind a colon: "C:" plus "x" stays drive-relative as "C:x", where "C:\x"
    // would start at the root.
    between = "\\";
  }
  // A cut name would send the caller on with the wrong file: refuse it whole.
  if (n - drop + strlen(between) + strlen(part) >= size) return nullptr;
  path[n - drop] = '\0';
  Append(path, size, between);
  Append(path, size, part);
  return path;
}

bool dirsplit(const char* path, char* folder, size_t folder_size, char* name, size_t name_size) {
  if (!path || !*path) return true;
  char f[TAR_PATH * 2] = "";
  char nm[TAR_PATH * 2] = "";
  size_t len = strlen(path);
  if (len >= sizeof f) return false;
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (is_path_separator(*p)) last = p;
  if (last) {
    size_t i = size_t(last - path);
    // A root keeps its separator, as "C:" alone means the drive's current folder: "C:\a" gives
    // "C:\" and "a", while "b\a" gives "b" and "a".
    size_t keep = (i == 0 || path[i - 1] == ':') ? i + 1 : i;
    Copy(f, sizeof f, path, keep);
    Copy(nm, sizeof nm, last + 1, len - i - 1);
  } else if (len == 2 && path[1] == ':') {
    Copy(f, sizeof f, path, len);
  } else if (const char* colon = strchr(path, ':')) {
    Copy(f, sizeof f, path, size_t(colon - path) + 1);
    Copy(nm, sizeof nm, colon + 1, strlen(colon + 1));
  } else {
    Copy(nm, sizeof nm, path, len);
  }
  // A last element of dots is a folder, not a file name, so "a\.." becomes folder "a\.." with an
  // empty name.
  if (!strcmp(nm, ".") || !strcmp(nm, "..")) {
    if (!strcat_slash(f, nm, sizeof f)) return false;
    nm[0] = '\0';
  }
  // Both lengths are tested before either buffer is written, so a refusal leaves the caller's
  // buffers as they were.
  if ((folder && strlen(f) >= folder_size) || (name && strlen(nm) >= name_size)) return false;
  if (folder) Copy(folder, folder_size, f, strlen(f));
  if (name) Copy(name, name_size, nm, strlen(nm));
  return true;
}

void drop_dot_elements(char* path) {
  size_t i = 0;
  while (path[i]) {
    if ((i == 0 || is_path_separator(path[i - 1])) && path[i] == '.' && is_path_separator(path[i + 1])) {
      // The index stays put after a removal, so the element moved into its place is tested too:
      // ".\.\a" ends as "a".
      memmove(path + i, path + i + 2, strlen(path + i + 2) + 1);
    } else {
      ++i;
    }
  }
}

bool is_directory(const char* path) {
  long a = tvplat::GetAttributes(path);
  // A failed read is -1, which has every bit set and would otherwise pass the directory test.
  return a != -1 && (a & 0x10);
}

bool names_folder(const char* path) {
  if (is_directory(path)) return true;
  // dirsplit writes nothing for an empty or overlong path; the "x" then remains and the answer is
  // false.
  char name[TAR_PATH * 2] = "x";
  dirsplit(path, nullptr, 0, name, sizeof name);
  return name[0] == '\0';
}

int wild_match(const char* pattern, const char* text) {
  const char* star = nullptr;  // the latest "*" and where its run would end
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' ||
               (*pattern && tolower((unsigned char)*pattern) == tolower((unsigned char)*text))) {
      ++pattern;
      ++text;
    } else if (star) {
      // On a mismatch the latest star takes one more character and matching restarts behind it:
      // "*.c" on "a.c.c" runs out after the first ".c", then succeeds at the second.
      pattern = star + 1;
      text = ++resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Quotes and blanks are only dropped, so the write position never passes the read position. The
// argv entries point into line, which must outlive them.
int set_up_args(char** argv, int max_args, char* line) {
  enum { kBetween, kQuoted, kUnquoted } state = kBetween;
  char* r = line;
  char* w = line;
  int n = 0;
  while (*r) {
    char c = *r;
    if (state == kBetween) {
      if (c == ' ' || c == '\t') {
        ++r;
        continue;
      }
      if (n >= max_args) break;
      argv[n++] = w;
      if (c == '"') {
        ++r;
        state = kQuoted;
      } else if (c == '\\' && r[1] == '"') {
        *w++ = '"';
        r += 2;
        state = kUnquoted;
      } else {
        *w++ = c;
        ++r;
        state = kUnquoted;
      }
    } else if (state == kQuoted) {
      if (c == '"') {
        // A closing quote does not end the argument; a blank outside quotes or the line's end
        // does. Thus "a b"c is one argument, a bc.
        state = kUnquoted;
      } else {
        *w++ = c;
      }
      ++r;
    } else {
      if (c == ' ' || c == '\t') {
        *w++ = '\0';
        state = kBetween;
      } else if (c == '"') {
        state = kQuoted;
      } else {
        *w++ = c;
      }
      ++r;
    }
  }
  if (state != kBetween) *w = '\0';
  argv[n] = nullptr;
  return n;
}

long get_file_attributes(const char* path) { return tvplat::GetAttributes(path); }
int set_file_attributes(const char* path, uint32_t attributes) { return tvplat::SetAttributes(path, attributes); }

time_t filetime_to_time(uint64_t filetime) {
  const uint64_t kEpochDelta = 11644473600ull;  // seconds from 1601 to 1970
  uint64_t seconds = filetime / 10000000ull;
  if (seconds < kEpochDelta) return 0;
  time_t utc = time_t(seconds - kEpochDelta);
  struct tm* local = localtime(&utc);
  if (!local) return 0;
  struct tm fields = *local;
  fields.tm_isdst = -1;  // the run time decides on daylight saving
  return mktime(&fields);
}

uint32_t time_to_dos(time_t t) {
  struct tm* lt = localtime(&t);
  if (!lt || lt->tm_year < 80) return 0;
  // Seconds are stored halved: 5 March 1996, 10:20:31 gives date 0x2065 and time 0x528F, together
  // 0x2065528F.
  uint32_t time_part = uint32_t(lt->tm_sec / 2) | uint32_t(lt->tm_min) << 5 | uint32_t(lt->tm_hour) << 11;
  uint32_t date_part = uint32_t(lt->tm_mday) | uint32_t(lt->tm_mon + 1) << 5 | uint32_t((lt->tm_year - 80) & 0x7F) << 9;
  return date_part << 16 | time_part;
}

// The directory walk.
namespace {

struct WalkRecord {
  int depth;  // -2 a pattern walk not yet below its folder, -1 no limit, else levels left
  int count;
  int start_is_dir;
  Walker* walker;
  walk_callback callback;
  void* user;
  int refused;
};

int WalkSearch(WalkRecord* wr, const char* search, const char* pattern);

// A name too long for the engine's buffers stops the walk: going on with it cut would hand
// the caller another file, and going on without it would leave the file out unnoticed.
int TooLong(WalkRecord* wr) {
  wr->refused = 1;
  return 0;
}

int HandleEntry(WalkRecord* wr, const char* search, const char* pattern, FindRecord* rec) {
  char folder[TAR_PATH] = "";
  if (!dirsplit(search, folder, sizeof folder, nullptr, 0)) return TooLong(wr);
  if (!(rec->attributes & 0x10)) {
    if (*pattern && wild_match(pattern, rec->name)) {
      // The callback gets folder and name apart; this makes sure that the two, joined by a
      // separator, fit a TAR_PATH buffer with the NUL.
      if (strlen(folder) + 1 + strlen(rec->name) >= TAR_PATH) return TooLong(wr);
      wr->count++;
      return wr->callback(wr->user, folder, rec);
    }
    return 1;
  }
  // Entering "." or ".." would walk in circles; the test also leaves out any found folder whose
  // name begins with a dot.
  if (rec->name[0] == '.') return 1;
  if (rec->name[0] && *pattern && !wild_match(pattern, rec->name)) return 1;
  char path[TAR_PATH] = "";
  if (has_wildcards(search)) {
    if (!strcat_slash(strcpy(path, folder), rec->name, sizeof path)) return TooLong(wr);
  } else {
    if (strlen(search) >= sizeof path) return TooLong(wr);
    Copy(path, sizeof path, search, strlen(search));
  }
  // The search below reuses the walker's record that rec points to, so both folder calls work on a
  // copy. Its name is blank because path already names the folder.
  FindRecord copy = *rec;
  copy.name[0] = '\0';
  copy.phase = 0;
  int answer = wr->callback(wr->user, path, &copy);
  if (answer == 0) return 0;
  // Answer 2 skips the contents and the phase 1 call as well.
  if (answer == 2) return 1;
  char sub[TAR_PATH];
  if (wr->depth != 0) {
    if (!strcat_slash(strcpy(sub, path), "*.*", sizeof sub)) return TooLong(wr);
    const char* sub_pattern = pattern;
    if (wr->depth == -2) {
      wr->depth = -1;
      sub_pattern = "*";
    } else if (wr->depth > 0) {
      wr->depth--;  // one count for the whole walk
    }
    WalkSearch(wr, sub, sub_pattern);
    // WalkSearch returns 1 even after a refusal, so the flag has to carry the stop upwards.
    if (wr->refused) return 0;
  }
  copy.phase = 1;
  return wr->callback(wr->user, path, &copy) == 0 ? 0 : 1;
}

int WalkSearch(WalkRecord* wr, const char* search, const char* pattern) {
  // Nested searches overwrite the shared current record; the outer level's entry is kept here and
  // put back after the loop.
  FindRecord saved = wr->walker->current;
  FindRecord& rec = wr->walker->current;
  tvplat::FindData fd;
  void* h = tvplat::FindFirst(search, &fd);
  // A callback may leave by an exception (the engine's abort): the search is closed then too.
  struct Close {
    void* h;
    ~Close() {
      if (h) tvplat::FindClose(h);
    }
  } closer{h};
  bool wild = has_wildcards(search);
  for (bool more = h != nullptr; more; more = tvplat::FindNext(h, &fd)) {
    memset(&rec, 0, sizeof rec);
    rec.found = fd;
    rec.attributes = fd.attributes;
    rec.dos_time = time_to_dos(fd.written);
    rec.size = fd.size;
    // Without wildcards the search names the start folder itself; the blank name tells HandleEntry
    // to take search as the path.
    if (wild) Copy(rec.name, sizeof rec.name, fd.name, strlen(fd.name));
    rec.search = h;
    rec.walker = wr->walker;
    if (HandleEntry(wr, search, pattern, &rec) == 0) break;
  }
  wr->walker->current = saved;
  return 1;
}

}  // namespace

int walk_files(Walker* walker, const char* path, int depth, walk_callback callback, void* user) {
  WalkRecord wr{depth, 0, 0, walker, callback, user, 0};
  char folder[TAR_PATH] = "";
  char last[TAR_PATH] = "";
  char search[TAR_PATH] = "";
  if (!dirsplit(path, folder, sizeof folder, last, sizeof last) || strlen(path) >= sizeof search) {
    errno = ENAMETOOLONG;
    return 0;
  }
  const char* pattern;
  if (!names_folder(path)) {
    if (!last[0]) return 0;
    if (!strcat_slash(strcpy(search, folder), "*.*", sizeof search)) {
      errno = ENAMETOOLONG;
      return 0;
    }
    pattern = last;
    wr.depth = -2;
  } else {
    Copy(search, sizeof search, path, strlen(path));
    pattern = "*";
    size_t n = strlen(path);
    // "src" is searched as it stands, so the callback sees the folder itself before its contents;
    // "src\" becomes "src\*.*" and reports only what is inside.
    if ((!is_directory(path) || !strcmp(path, ".") || !strcmp(path, "..") || (n && path[n - 1] == '\\')) &&
        !strcat_slash(search, "*.*", sizeof search)) {
      errno = ENAMETOOLONG;
      return 0;
    }
    if (is_directory(path)) {
      wr.start_is_dir = 1;
      // An existing start folder counts by itself, so walking an empty one still succeeds.
      wr.count = 1;
    }
  }
  WalkSearch(&wr, search, pattern);
  if (wr.refused) {
    errno = ENAMETOOLONG;
    return 0;
  }
  if (wr.count > 0) return 1;
  errno = 2;
  return 0;
}
