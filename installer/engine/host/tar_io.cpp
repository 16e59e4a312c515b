// tar_io.cpp -- buffered archive input, writes, Malloc and the engine's path routines.
#include "installer/engine/host/tar_io.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/engine/base/memory.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"

namespace {

// Serves archive bytes from one read buffer in the current context and turns member paths into
// target paths. The context records the buffer's owner, its fill, how much is consumed, and a
// logical position that lags behind the file's own while bytes are held. tar_fread fills the
// buffer, tar_ftell and tar_fseek trust it only when it is non-empty and owned by the archive
// asked about, and tar_reset_read_buffer empties it before another archive takes over. Of the path
// routines, tar_same_file works on text alone, while finfo_t enters folders to qualify a name and
// magic_strcat_slash relies on that to compare a member's folder with the base.
bool HoldsBytes(const TAR_CONTEXT* c, const TarInput* archive) {
  return c->rd_buf_read != 0 && c->rd_buf_owner == archive;
}

}  // namespace

void tar_reset_read_buffer() {
  TAR_CONTEXT* c = tar_pEto();
  // The file stands past the buffered bytes; put it back where the reader is.
  if (c->rd_buf_read && c->rd_buf_owner && c->rd_buf_owner->file) fseek(c->rd_buf_owner->file, c->rd_cur_loc, SEEK_SET);
  // rd_buf_start and rd_cur_loc keep their old values; they count for nothing while rd_buf_read is
  // 0.
  c->rd_buf_cnt = 0;
  c->rd_buf_read = 0;
  c->rd_buf_owner = nullptr;
}

uint32_t tar_fread(void* buffer, uint32_t size, uint32_t count, TarInput* archive, const char* label) {
  (void)label;
  uint32_t want = size * count;
  // The bar moves by the bytes asked for, before the read, so a cancel throws TarAbort with
  // nothing yet taken from the archive.
  tar_progress_advance_item(int32_t(want));
  FILE* f = archive->file;
  if (!f) return 0;
  if (archive->mode & kModeUnbuffered) return uint32_t(fread(buffer, 1, want, f));
  TAR_CONTEXT* c = tar_pEto();
  if (!c->rd_buf) c->rd_buf = static_cast<unsigned char*>(Malloc(kReadBufferSize, "Read buffer"));
  // The former owner's file goes back to its logical position first, so that archive can later
  // resume where its reader stopped.
  if (c->rd_buf_owner != archive) {
    tar_reset_read_buffer();
    c->rd_buf_owner = archive;
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  if (want == kReadBufferSize) {
    if (c->rd_buf_read == 0) {
      long at = ftell(f);
      uint32_t got = uint32_t(fread(out, 1, want, f));
      c->rd_cur_loc = int32_t(at) + int32_t(got);
      return got;
    }
    // Only the held rest is delivered here, so a short count need not mean the end of the file:
    // with 65,488 bytes buffered and 1,000 used, the call returns 64,488. The next such request
    // finds the buffer empty and goes to the file.
    uint32_t held = c->rd_buf_read - c->rd_buf_cnt;
    memcpy(out, c->rd_buf + c->rd_buf_cnt, held);
    c->rd_cur_loc += int32_t(held);
    c->rd_buf_cnt = c->rd_buf_read = 0;
    return held;
  }
  uint32_t done = 0;
  while (done < want) {
    if (c->rd_buf_read == 0) {
      // stdin may be a pipe without a position, so its buffer is counted from 0 at every refill.
      long start = (f == stdin) ? 0 : ftell(f);
      c->rd_buf_start = int32_t(start);
      c->rd_cur_loc = int32_t(start);
      c->rd_buf_cnt = 0;
      c->rd_buf_read = uint32_t(fread(c->rd_buf, 1, kReadBufferSize, f));
      if (c->rd_buf_read == 0) break;
    }
    // A request may span refills: with 30 bytes held and 100 wanted, this pass takes 30, and the
    // next refills and takes 70.
    uint32_t take = c->rd_buf_read - c->rd_buf_cnt;
    if (take > want - done) take = want - done;
    memcpy(out + done, c->rd_buf + c->rd_buf_cnt, take);
    c->rd_buf_cnt += take;
    c->rd_cur_loc += int32_t(take);
    done += take;
    // Emptying at the last byte keeps the rule that a non-zero rd_buf_read means unread bytes. The
    // file then stands exactly at the logical position, which tar_ftell and tar_fseek count on.
    if (c->rd_buf_cnt == c->rd_buf_read) c->rd_buf_cnt = c->rd_buf_read = 0;
  }
  return done;
}

int tar_fgetc(TarInput* archive) {
  // Unsigned, so that a byte of 0xFF comes back as 255 and not as the end mark -1.
  unsigned char b;
  return tar_fread(&b, 1, 1, archive, "") == 1 ? b : -1;
}

long tar_ftell(TarInput* archive) {
  if (!archive->file) return -1;
  if (archive->mode & kModeUnbuffered) return ftell(archive->file);
  TAR_CONTEXT* c = tar_pEto();
  // While bytes are held, ftell would report the end of the buffered block, not the reader's
  // place.
  if (HoldsBytes(c, archive)) return c->rd_cur_loc;
  return ftell(archive->file);
}

int tar_fseek(TarInput* archive, long offset, int origin) {
  FILE* f = archive->file;
  if (!f) return -1;
  if (archive->mode & kModeUnbuffered) return fseek(f, offset, origin);
  TAR_CONTEXT* c = tar_pEto();
  if (!HoldsBytes(c, archive)) return fseek(f, offset, origin);
  long target = offset;
  if (origin == 1) {
    // Relative to the reader's place; the file itself already stands at the end of the buffered
    // block.
    target = c->rd_cur_loc + offset;
  } else if (origin == 2) {
    // The file has to move to learn its length. It must be put back, because a target inside the
    // buffer returns without a seek and the next refill starts wherever the file stands.
    fseek(f, 0, SEEK_END);
    target = ftell(f) + offset;
    fseek(f, c->rd_buf_start + long(c->rd_buf_read), SEEK_SET);  // where the buffer left it
  }
  // With a buffer starting at 1000 and holding 500 bytes, target 1200 sets the count to 200.
  // Target 1500 is outside, which keeps the count below the fill.
  if (target >= c->rd_buf_start && target < c->rd_buf_start + long(c->rd_buf_read)) {
    c->rd_buf_cnt = uint32_t(target - c->rd_buf_start);
    c->rd_cur_loc = int32_t(target);
    return 0;
  }
  // The reset must come before the seek, since it moves the file to the old logical position and
  // would undo it.
  tar_reset_read_buffer();
  return fseek(f, target, SEEK_SET);
}

uint32_t zfwrite(const void* buffer, uint32_t, uint32_t count, FILE* stream, const char*) {
  return uint32_t(fwrite(buffer, 1, count, stream));
}

int tar_fileexist(const char* path) { return tvplat::GetAttributes(path) >= 0 ? 1 : 0; }

namespace {

// A path made whole for comparing: against the current folder when relative, every separator
// written alike, "." elements dropped and ".." taken back, letters lowered (the engine's file
// systems ignore their case). Nothing on the disk is looked at.
std::string Comparable(const char* path) {
  std::string whole;
  bool drive = isalpha((unsigned char)path[0]) && path[1] == ':';
  const char* rest = drive ? path + 2 : path;
  if (!is_path_separator(*rest)) {
    char cwd[TAR_PATH] = "";
    if (!drive && tvplat::CurrentDir(cwd, sizeof cwd)) whole = cwd;
    whole += "\\";
  }
  whole += path;
  std::vector<std::string> parts;
  std::string head, part;
  size_t i = 0;
  if (isalpha((unsigned char)whole[0]) && whole[1] == ':') {
    head = whole.substr(0, 2);
    i = 2;
  }
  for (;; ++i) {
    // Runs one step past the last character, so the end closes the final element as a separator
    // does: "c:\a\b\..\X" becomes "c:\a\x". A ".." with nothing before it is dropped.
    if (i == whole.size() || is_path_separator(whole[i])) {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
      if (i == whole.size()) break;
    } else {
      part += char(tolower((unsigned char)whole[i]));
    }
  }
  for (const std::string& p : parts) head += "\\" + p;
  return head;
}

}  // namespace

bool tar_same_file(const char* a, const char* b) {
  // An empty name would be made whole as the current folder, so it matches nothing, not even
  // another empty name.
  if (!a[0] || !b[0]) return false;
  return Comparable(a) == Comparable(b);
}

// Path information.
namespace {

void Copy(char* out, size_t size, const char* text) { tar_format(out, size, "%s", text); }

bool HasDrive(const char* p) {
  return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

}  // namespace

finfo_t::finfo_t(const char* path, uint32_t flags_in) : flags(flags_in) {
  char examined[TAR_PATH + 2];
  Copy(examined, sizeof examined, path);
  // A bare "c:" is queried as "c:.", the drive's current folder.
  if (strlen(examined) == 2 && HasDrive(examined)) strcat(examined, ".");
  if (stat(examined, &status) == 0) {
    get_qualify(fullspec, path);
    char folder[TAR_PATH] = "";
    dirsplit(fullspec, folder, sizeof folder, nullptr, 0);
    get_qualify(location, folder);
    return;
  }
  // Saved before later calls can change errno.
  error = uint32_t(errno);
  memset(&status, 0, sizeof status);
  char folder[TAR_PATH];
  Copy(folder, sizeof folder, path);
  char* last = nullptr;
  for (char* p = folder; *p; ++p)
    if (is_path_separator(*p)) last = p;
  // The path does not exist, so its folder is cut from the text: "c:\new.txt" leaves "c:\",
  // "c:new.txt" leaves "c:", and "new.txt" leaves nothing, so location stays empty.
  if (!last) {
    if (HasDrive(folder)) folder[2] = '\0'; else folder[0] = '\0';
  } else if (last == folder + 2 && HasDrive(folder)) {
    last[1] = '\0';
  } else {
    *last = '\0';
  }
  if (folder[0]) get_qualify(location, folder);
}

// Enters the folder and reads back the current folder's name; for anything but a folder, the last
// element is appended afterwards, so it need not exist. Sets drive as a side effect.
char* finfo_t::get_qualify(char* out, const char* path) {
  char saved[TAR_PATH] = "";
  bool have_saved = tvplat::CurrentDir(saved, sizeof saved);
  if (HasDrive(path)) {
    char d = path[0];
    // Setting bit 0x20 lowers the letter: 'C' becomes 'c' and gives 3.
    drive = uint32_t((d | 0x20) - 'a' + 1);
  } else {
    drive = uint32_t(tvplat::CurrentDrive());
  }
  char cwd[TAR_PATH] = "";
  if (!*path) {
    tvplat::CurrentDir(out, TAR_PATH);
  } else if (!is_directory(path)) {
    char folder[TAR_PATH] = "";
    char name[TAR_PATH] = "";
    dirsplit(path, folder, sizeof folder, name, sizeof name);
    if (!folder[0]) {
      tvplat::CurrentDir(cwd, sizeof cwd);
      strcat_slash(cwd, name, sizeof cwd);
      Copy(out, TAR_PATH, cwd);
    } else if (tvplat::ChangeDir(folder) == 0) {
      tvplat::CurrentDir(cwd, sizeof cwd);
      strcat_slash(cwd, name, sizeof cwd);
      Copy(out, TAR_PATH, cwd);
    } else {
      tvplat::CurrentDir(out, TAR_PATH);
    }
  } else if (tvplat::ChangeDir(path) == 0) {
    tvplat::CurrentDir(out, TAR_PATH);
  }
  if (have_saved) tvplat::ChangeDir(saved);
  return out;
}

namespace {

// Drops a drive and a root from the front of a path.
const char* SkipDriveAndRoot(const char* p) {
  if (HasDrive(p)) p += 2;
  while (is_path_separator(*p)) ++p;
  return p;
}

// Removes every "." and ".." element, so that the path cannot leave the folder it joins.
void DropParentElements(char* path) {
  char out[TAR_PATH] = "";
  size_t n = 0;
  const char* p = path;
  while (*p) {
    const char* end = p;
    while (*end && !is_path_separator(*end)) ++end;
    size_t len = size_t(end - p);
    // The run of leading dots must cover the whole element, so "..a" is kept.
    bool dots = len > 0 && strspn(p, ".") >= len;  // ".", "..", "..." all name no folder of their own
    // An element without room for itself, a separator and the terminator is left out whole.
    if (len && !dots && n + len + 2 < sizeof out) {
      if (n) out[n++] = '\\';
      memcpy(out + n, p, len);
      n += len;
      out[n] = '\0';
    }
    p = *end ? end + 1 : end;
  }
  // Fits in place, as elements are only removed, never resolved: "a\..\b" becomes "a\b".
  strcpy(path, out);
}

}  // namespace

char* magic_strcat_slash(char* base, size_t size, const char* path, int skip) {
  char member[TAR_PATH];
  if (skip <= 0) {
    Copy(member, sizeof member, SkipDriveAndRoot(path));
    DropParentElements(member);
    return strcat_slash(base, member, size);
  }
  size_t len = strlen(path);
  // Keeps the search below from starting past the terminator.
  if (size_t(skip) > len) skip = int(len);
  const char* sep = nullptr;
  // The first separator at or after skip splits the path: "c:\a\b\f.txt" with skip 3 gives folder
  // "c:\a" and name "b\f.txt".
  for (const char* p = path + skip; *p && !sep; ++p)
    if (is_path_separator(*p)) sep = p;
  char folder[TAR_PATH] = "";
  char name[TAR_PATH] = "";
  if (!sep) {
    Copy(name, sizeof name, path + skip);
  } else {
    tar_format(folder, sizeof folder, "%.*s", int(sep - path), path);
    Copy(name, sizeof name, sep + 1);
  }
  if (folder[0]) {
    finfo_t f(folder, 0);
    finfo_t b(base, 0);
    char bare[TAR_PATH];
    Copy(bare, sizeof bare, SkipDriveAndRoot(folder));
    if ((f.error == 0 && b.error == 0 && !strcmp(f.fullspec, b.fullspec)) || (!strcmp(folder, "..") && skip == 2) ||
        (!strcmp(folder, ".") && skip == 1)) {
      // The folder is the base itself, so joining it would repeat it.
      folder[0] = '\0';
    } else if (f.error == 0 && b.error == 0 && strlen(f.fullspec) > strlen(b.fullspec) &&
               !strncmp(f.fullspec, b.fullspec, strlen(b.fullspec))) {
      // With base "c:\base" and folder "c:\base\sub" the rest is "\sub", and its separator is
      // dropped because folder did not begin with one.
      const char* rest = f.fullspec + strlen(b.fullspec);
      if (is_path_separator(*rest) && !is_path_separator(folder[0])) ++rest;
      Copy(folder, sizeof folder, rest);
    } else {
      Copy(folder, sizeof folder, bare);
    }
  }
  DropParentElements(folder);
  if (folder[0]) strcat_slash(base, folder, size);
  return strcat_slash(base, name, size);
}
