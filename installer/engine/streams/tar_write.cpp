// tar_write.cpp -- one member to disk, the selection filter, the skip question and size lines.
#include "installer/engine/streams/tar_write.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/streams/tar_stream.h"
#include "shared/device_names.h"

namespace {

// Only one drive is dropped, then every separator after it: "C:\\dir\a" gives "dir\a", while
// "C:D:x" gives "D:x" and leaves the second drive for tar_name_climbs to find. An empty string is
// returned unmoved, since p[1] is read only after a letter.
const char* SkipDriveAndRoot(const char* p) {
  if (isalpha((unsigned char)p[0]) && p[1] == ':') p += 2;
  while (is_path_separator(*p)) ++p;
  return p;
}

// Counts on the context and sets no error code, so a refused member alone does not stop the
// traversal.
void Fail() { tar_pEto()->member_failures++; }

}  // namespace

bool tar_name_climbs(const char* name) {
  const char* p = SkipDriveAndRoot(name);
  while (*p) {
    const char* end = p;
    while (*end && !is_path_separator(*end)) ++end;
    size_t len = size_t(end - p);
    // Only an element of exactly two dots matches; "a..b" passes.
    if (len == 2 && p[0] == '.' && p[1] == '.') return true;
    // The front drive is already gone, so a colon in any position of an element refuses the name,
    // as in "dir\D:x".
    if (memchr(p, ':', len)) return true;
    // Steps over one separator; a doubled one gives an empty element, which matches neither test.
    p = *end ? end + 1 : end;
  }
  return false;
}

bool tar_name_names_device(const char* name) {
  const char* p = SkipDriveAndRoot(name);
  while (*p) {
    const char* end = p;
    while (*end && !is_path_separator(*end)) ++end;
    // Each element is tested, folders as well as the last one.
    if (tk::IsDeviceName(std::string(p, size_t(end - p)))) return true;
    p = *end ? end + 1 : end;
  }
  return false;
}

bool tar_join_target(const char* folder, const char* name, int skip, char* out) {
  const char* rest = SkipDriveAndRoot(name);
  // Counts the folder, a separator, the rest and the terminator. With 256 bytes, a folder of 200
  // and a rest of 54 just fit (200+1+54+1); a rest of 55 is refused. "." elements count too, as
  // they are dropped only after the join.
  if (strlen(folder) + 1 + strlen(rest) + 1 > TAR_PATH) return false;
  tar_format(out, TAR_PATH, "%s", folder);
  magic_strcat_slash(out, TAR_PATH, name, skip);
  drop_dot_elements(out);
  return true;
}

int tar_skip_errors(const char* path) {
  uint32_t* answer = &tar_process_words.skip_errors_answer;
  // Bit 2 marks an answer that stands for later files, so nothing is printed or asked again; bit 1
  // is the answer itself.
  if (!(*answer & 2)) {
    tar_printf(tar_message("Unable to open: %s\n", 6), path);
    tar_ask(tar_message("Skip file with errors? [(y)/n/Y/N]", 7), answer, 1);
  }
  return int(*answer & 1);
}

void tar_print_ranges(const TARFILEINFO* r) {
  uint32_t part = r->encoding & 0xFF;
  if (part == kPartLink) {
    tar_printf("linked to %s\n", r->link_name);
    return;
  }
  if (part == kPartSymlink) {
    tar_printf("symbolic link to %s\n", r->link_name);
    return;
  }
  // In 64 bits: a long has 32 on the target, and a size of 2 GB or more is no negative number.
  // A part that is not the last has no total its end could reach.
  long long offset = r->part_offset;
  long long size = r->stored_size;
  bool whole_or_last = part == kPartWhole || part == kPartLast || part == kPartDirectory;
  // With offset 1000 and size 500, a last part has total 1500 and prints "1000..1499 (end)"; a
  // middle part keeps LLONG_MAX and prints "1000..1499". At offset 0 a whole member prints "500
  // bytes", a first part "0..499".
  long long total = whole_or_last ? offset + size : LLONG_MAX;
  if (offset == 0 && total == size) {
    tar_printf("%lld bytes\n", size);
  } else if (offset == 0) {
    tar_printf("%lld..%lld\n", 0LL, size - 1);
  } else if (offset + size == total) {
    tar_printf("%lld..%lld (end)\n", offset, offset + size - 1);
  } else {
    tar_printf("%lld..%lld\n", offset, offset + size - 1);
  }
}

int selected_file(const char* folder, const void* find_data, const TARFILEINFO* member) {
  (void)folder;
  TAR_CONTEXT* c = tar_pEto();
  const tvplat::FindData* fd = static_cast<const tvplat::FindData*>(find_data);
  // Find data wins when both sources are given; with neither, the attributes are 0 and the name
  // stays empty.
  uint32_t attributes = fd ? fd->attributes : (member ? member->attributes : 0);
  char name[TAR_PATH] = "";
  if (fd) {
    tar_format(name, sizeof name, "%s", fd->name);
  } else if (member) {
    // Patterns are matched against the file-name part; the full name serves only when that part is
    // empty.
    dirsplit(member->name, nullptr, 0, name, sizeof name);
    if (!name[0]) tar_format(name, sizeof name, "%s", member->name);
  }
  if (attributes & 0x08) return 0;
  if (c->archive_bit_only && !(attributes & 0x20)) return 0;
  // One matching pattern is enough. A null or empty list lets every name through, but a list
  // holding only empty patterns selects nothing.
  if (c->include_patterns && !c->include_patterns->IsEmpty()) {
    bool any = false;
    for (TPtrList::Node* n = c->include_patterns->Head(); n && !any; n = n->next) {
      const char* pattern = static_cast<const char*>(n->data);
      if (pattern && *pattern && wild_match(pattern, name)) any = true;
    }
    if (!any) return 0;
  }
  // Runs after the include test, so an exclusion wins over an inclusion.
  if (c->exclude_patterns)
    for (TPtrList::Node* n = c->exclude_patterns->Head(); n; n = n->next) {
      const char* pattern = static_cast<const char*>(n->data);
      if (pattern && *pattern && wild_match(pattern, name)) return 0;
    }
  if (c->newer_than) {
    time_t when = 0;
    if (fd) {
      when = fd->written;
    } else if (member) {
      TARTIME t = member->time;
      when = TARTIME2unixtime(&t);
    }
    // Strictly newer: a file written exactly at the limit is not selected.
    if (when <= time_t(c->newer_than)) return 0;
  }
  return 1;
}

int tar_write_member(const uint32_t* pass_argument, TARFILE* a, TAR_FILE_STREAM* m, char** arguments) {
  TAR_CONTEXT* c = tar_pEto();
  const bool testing = (a->mode & kModeTesting) != 0;
  const uint32_t part = m->encoding & 0xFF;
  const bool no_data = part == kPartDirectory || part == kPartLink || part == kPartSymlink;
  const bool continued = m->part_offset != 0;
  bool stop = false;

  // Every return before the copy goes through here, so tar_skipfile deals with the member's data
  // before the next member is read. stop is captured by reference and must be set before the call
  // to make the result 1.
  auto skip_member = [&]() {
    if (c->verbose) tar_printf("Skipping %s ...\n", m->name);
    tar_skipfile(a, m);
    return (c->error_code != 0 || stop) ? 1 : 0;
  };

  // 1. The target: never outside the folder, never longer than the engine's buffers.
  char target[TAR_PATH];
  if (tar_name_climbs(m->name)) {
    tar_printf("Skipping %s: its path leaves the folder.\n", m->name);
    Fail();
    return skip_member();
  }
  if (testing) {
    tar_format(target, sizeof target, "%s", m->name);
  } else {
    // CON, NUL, COM1 and the like open the device in any folder: written there, the member
    // would be lost and counted done. A test writes nothing and may take such a name.
    if (tar_name_names_device(m->name)) {
      tar_printf("Skipping %s: its path names a device.\n", m->name);
      Fail();
      return skip_member();
    }
    const char* folder = arguments && arguments[0] ? arguments[0] : ".";
    if (!tar_join_target(folder, m->name, pass_argument ? int(*pass_argument) : 0, target)) {
      tar_printf("tveng: %s %s.\n", m->name, tar_error_table[kTarOverflow]);
      Fail();
      return skip_member();
    }
    // Passed over without counting a failure, unlike the refusals around it.
    if (!target[0] || pathnameisdir(target)) return skip_member();
    if (tar_make_folders(target) != 0) {
      Fail();
      return skip_member();
    }
  }

  // 2 to 6. What to do with an existing target.
  const char* mode = "rb+";
  // "rb+" keeps an existing file's bytes but cannot create one, so a missing target needs "wb+",
  // even for a continued part.
  bool exists = !testing && tar_fileexist(target);
  if (!exists) {
    mode = "wb+";
  } else {
    uint32_t target_size = 0;
    time_t target_time = 0;
    time_t member_time = TARTIME2unixtime(&m->time);
    // When the user proceeds, the size and time comparisons are left out and mode stays "rb+".
    if (!tvplat::FileStatus(target, &target_size, &target_time)) {
      char q[TAR_PATH + 48];
      tar_format(q, sizeof q, "Cannot stat %s, proceed ? [y/a/N]", target);
      if (!tar_ask_yn(q, nullptr)) tar_exit(0);
    } else if (c->setup_extract) {
      // No questions here. A continued part must not truncate, or the bytes of the earlier parts
      // would be lost.
      mode = continued ? "rb+" : "wb+";
    } else {
      // Times up to 2 seconds apart count as equal; 3 seconds do not.
      bool same_time = llabs((long long)(target_time - member_time)) <= 2;
      bool asked = false;
      char q[TAR_PATH + 64];
      if (!(c->flags & kCtxWriteNoCompare)) {
        // In these answer words bit 2 means settled and bit 1 means yes: 3 skips without asking, 2
        // never skips, 0 or 1 asks again. Only a question really put sets asked, so a settled
        // answer that does not skip still leads to the overwrite check below.
        if (m->file_size == target_size && same_time && !(c->equivalent_answer & 2)) {
          asked = true;
          tar_format(q, sizeof q, "%s equivalent, skip ? [y/(n)/Y/N]", target);
          if (tar_ask(q, &c->equivalent_answer, 0)) return skip_member();
        } else if ((c->equivalent_answer & 3) == 3 && m->file_size == target_size && same_time) {
          return skip_member();
        }
        // Without "wb+" the old tail would survive: 300 bytes written over a 500-byte file in
        // place leave bytes 300 to 499.
        if (!continued && m->file_size < target_size && !(c->shorter_answer & 2)) {
          asked = true;
          tar_format(q, sizeof q, "Target %s is shorter, truncate ? [(y)/n/Y/N]", target);
          if (tar_ask(q, &c->shorter_answer, 1)) mode = "wb+";
        } else if (!continued && m->file_size < target_size && (c->shorter_answer & 1)) {
          mode = "wb+";
        }
        // An empty target is never held to be newer.
        if (target_time > member_time && target_size > 0 && !(c->newer_answer & 2)) {
          asked = true;
          tar_format(q, sizeof q, "Target %s is newer, skip ? [(y)/n/Y/N]", target);
          if (tar_ask(q, &c->newer_answer, 1)) return skip_member();
        } else if (target_time > member_time && target_size > 0 && (c->newer_answer & 3) == 3) {
          return skip_member();
        }
      }
      // A continued part is not asked about, as its target already holds the earlier parts.
      if (!asked && !continued) {
        if (c->overwrite_answer & 2) {
          if (!(c->overwrite_answer & 1)) return skip_member();
          mode = "wb+";
        } else if (!(c->flags & kCtxHostQuery) || !c->host_ui) {
          tar_format(q, sizeof q, "%s exists, overwrite ? [(y)/n/Y/N]", target);
          if (!tar_ask(q, &c->overwrite_answer, 1)) return skip_member();
          mode = "wb+";
        } else {
          // The host gets the existing target as a record to compare with the member's. It is a
          // local, so its address is good only during the query.
          TARFILEINFO existing;
          tar_init_fileinfo(&existing);
          tar_format(existing.name, sizeof existing.name, "%s", target);
          existing.stored_size = existing.file_size = target_size;
          tar_time_from_unix(&existing.time, target_time);
          // The whole answer is stored, so bit 2 settles later members through the test above; bit
          // 4 stops the traversal and bit 1 allows the overwrite.
          c->overwrite_answer = uint32_t(c->host_ui->Query(c, kQueryOverwrite, uintptr_t(&existing),
                                                           uintptr_t(static_cast<TARFILEINFO*>(m)), 0, 0));
          if (c->overwrite_answer & 4) {
            stop = true;
            return skip_member();
          }
          if (!(c->overwrite_answer & 1)) return skip_member();
          mode = "wb+";
        }
      }
    }
  }

  // 7. The stream takes the target.
  tar_format(m->name, sizeof m->name, "%s", target);
  // open works on the record's name, which is why the target was put there first; messages and the
  // file time use it from here on.
  if (!m->open(mode)) {
    // The failure is counted either way; declining to skip also ends the traversal.
    if (!tar_skip_errors(target)) {
      c->error_code = kTarOpenFailed;
      stop = true;
    }
    Fail();
    return skip_member();
  }

  // 8 and 9. The line, the data, the time.
  if (!(a->mode & 0x400)) {
    tar_printf(testing ? " t %s\tTesting " : " x %s\tWriting ", target);
    tar_print_ranges(m);
  }
  if (!no_data) {
    int copied = m->copy(a, m->stored_size, "member");
    // Must be set before close, which is where an expanding stream finishes the member.
    if (copied != 0) m->abandon = true;  // a member cut short is not expanded
    int closed = m->close();
    // The time is set after close, because closing may put a new file in the target's place.
    // Earlier parts are left out, since later writes would change the time again.
    if (copied == 0 && closed == 0 && !testing && (part == kPartWhole || part == kPartLast))
      tar_set_file_time(m->name, &m->time);
  } else {
    m->close();
  }
  tar_skiptail(a, m);
  // A close that fails without setting an error code does not stop the traversal.
  return (c->error_code != 0 || stop) ? 1 : 0;
}
