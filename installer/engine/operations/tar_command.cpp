// tar_command.cpp -- the command interpreter: template expansion and the command runner.
#include "installer/engine/operations/tar_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/engine/base/osdep.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"

namespace {

// Fills a command template with the parts of a path and decides who handles a command.
// tar_expand_command rewrites the template in place. tar_command_owner and tar_run_command then
// look for the first internal entry whose name begins the command. The one entry here has an empty
// name and no handler, so tar_run_command prints the command when verbose and returns 0 without
// starting anything. This table serves only to recognise words that belong to the command
// interpreter.
const char* const tar_command_table[] = {"dir",  "call",  "chcp",  "rename", "ren",   "erase",
                                         "del",  "rmdir", "type",  "copy",   "pause", "chdir",
                                         "mkdir", "mk",   "path",  "echo",   "truename"};

// Flags of an internal command: which found entries its handler runs for.
constexpr unsigned kPlainFilesOnly = 4, kFolderSecondVisit = 2, kFolderFirstVisit = 1;

// The name is matched as a case-sensitive prefix; a null handler means the command is accepted but
// nothing runs.
struct InternalCommand {
  const char* name;
  int (*handler)(int argc, char** argv);
  unsigned flags;
};
// This program's table: one entry with an empty name, so it takes every command.
const InternalCommand tar_internal_commands[] = {{"", nullptr, 0}};

// Without a found entry everything passes. Plain files pass whatever the flags, while a folder
// needs a visit flag matching its phase. kPlainFilesOnly overrides the visit flags, and the second
// visit wins over the first.
bool Allowed(unsigned flags, const FindRecord* found) {
  if (!found) return true;
  bool folder = (found->attributes & 0x10) != 0;
  if (flags & kPlainFilesOnly) return !folder;
  if (!folder) return true;
  if (flags & kFolderSecondVisit) return found->phase == 1;
  if (flags & kFolderFirstVisit) return found->phase == 0;
  return false;
}

int Compare(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a, y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
    if (x != y || !x) return x - y;
  }
}

}  // namespace

// Returns 1 only when a code that stands for part of the path was replaced, so a template with
// just "$$" gives 0.
int tar_expand_command(char* command, size_t size, const char* path) {
  if (size == 0) return 0;
  char folder[TAR_PATH] = "", name[TAR_PATH] = "";
  dirsplit(path, folder, sizeof folder, name, sizeof name);
  if (!strpbrk(path, "\\/")) {  // a bare name: no folder
    folder[0] = '\0';
    snprintf(name, sizeof name, "%s", path);
  }
  char full[TAR_PATH];
  snprintf(full, sizeof full, "%s", path);
  drop_dot_elements(full);
  const char* f = folder;
  // The relative form drops drive and root, so "c:\a\b.txt" yields "a\b.txt" for $r.
  if (((f[0] | 0x20) >= 'a' && (f[0] | 0x20) <= 'z') && f[1] == ':') f += 2;
  if (is_path_separator(*f)) ++f;
  char relative[TAR_PATH];
  snprintf(relative, sizeof relative, "%s", f);
  if (relative[0]) strcat_slash(relative, name, sizeof relative);
  else snprintf(relative, sizeof relative, "%s", name);
  drop_dot_elements(relative);

  // Built apart from command, since an expansion can be longer than its code and would overwrite
  // template text not yet read.
  char out[1024];
  // The smaller of both buffers is the limit, and put keeps one byte for the terminator, so longer
  // results are cut and the copy back fits.
  size_t at = 0, room = sizeof out < size ? sizeof out : size;
  int replaced = 0;
  auto put = [&](const char* text) {
    for (; *text && at + 1 < room; ++text) out[at++] = *text;
  };
  for (const char* p = command; *p; ++p) {
    if (*p != '$') {
      char one[2] = {*p, '\0'};
      put(one);
      continue;
    }
    char code = p[1];
    // A lone '$' at the end is dropped.
    if (!code) break;
    ++p;
    switch (code) {
      case 'd': put(folder); replaced = 1; break;
      case 'n': put(name); replaced = 1; break;
      case 'p': put(full); replaced = 1; break;
      case 'r': put(relative); replaced = 1; break;
      case '$': put("$"); break;
      default: break;  // an unknown code and its letter are dropped
    }
  }
  out[at] = '\0';
  memcpy(command, out, at + 1);
  return replaced;
}

bool tar_is_interpreter_word(const char* word) {
  for (const char* w : tar_command_table)
    if (Compare(w, word) == 0) return true;
  return false;
}

int tar_command_owner(const char* command, char* out, size_t size) {
  // Stays empty unless the first word belongs to the interpreter and COMSPEC is set.
  if (size) out[0] = '\0';
  for (const InternalCommand& c : tar_internal_commands)
    if (!strncmp(command, c.name, strlen(c.name))) {
      // The empty entry takes everything; the interpreter is still looked up for the caller.
      char line[1024];
      // Arguments are split in a copy, because command is const.
      snprintf(line, sizeof line, "%s", command);
      char* argv[65];
      if (set_up_args(argv, 64, line) > 0 && tar_is_interpreter_word(argv[0]) && size) {
        const char* comspec = getenv("COMSPEC");
        snprintf(out, size, "%s", comspec ? comspec : "");
      }
      return 1;
    }
  return 0;
}

int tar_run_command(const char* command, const FindRecord* found) {
  TAR_CONTEXT* c = tar_pEto();
  if (c->verbose) tar_printf("[cmd] %s\n", command);
  for (const InternalCommand& ic : tar_internal_commands) {
    // An empty name compares zero characters, which always matches.
    if (strncmp(command, ic.name, strlen(ic.name)) != 0) continue;
    if (ic.handler && Allowed(ic.flags, found)) {
      char line[1024];
      snprintf(line, sizeof line, "%s", command);
      char* argv[65];
      int argc = set_up_args(argv, 64, line);
      ic.handler(argc, argv);
    }
    return 0;  // handled, whether its handler ran or not
  }
  char interpreter[TAR_PATH];
  tar_command_owner(command, interpreter, sizeof interpreter);
  return 0;
}
