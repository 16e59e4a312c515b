// tar_tree.cpp -- the catalogue tree: building, totals, drawing, selection and extraction.
#include "installer/engine/top/tar_tree.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "installer/engine/base/memory.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"
#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/streams/tar_write.h"

// Holds an archive's contents as a tree of folder and file nodes, prints it as a listing and
// extracts members through it. tar_read_catalogue inserts one record at a time; insert_path finds
// or makes the folders, and add_file counts the file in its own folder only. Subfolder figures are
// added when a line is drawn or a total is asked for. New nodes go to the front of their parent's
// list, so drawing and extraction run it backwards to restore the order of insertion. Several
// fields mean one thing for a file and another for a folder, so is_folder must be checked before
// they are read.
const char* const tar_tree_lines[2][3] = {
    {"\xB3   ", "\xC3\xC4\xC4\xC4", "\xC0\xC4\xC4\xC4"},
    {"|   ", "+---", "\\---"},
};

namespace {

// Shared by every node without a name, so name is never null. free_name recognises it by address,
// which keeps this static array from being passed to free.
char g_empty_name[1] = "";

constexpr int kDateColumn = 42;
constexpr int kLineEnd = 79;
// Starting value for a folder's earliest time: the first file's time is lower and replaces it.
constexpr int32_t kNoTime = 0x7FFFFFFF;

char* CopyText(const char* text) {
  size_t n = strlen(text) + 1;
  char* p = static_cast<char*>(Malloc(n, "tree text"));
  memcpy(p, text, n);
  return p;
}

// Bytes are compared as unsigned, which tolower requires for values above 127. A name that is the
// start of another sorts first: "ab" against "abc" ends as 0 minus 'c', a negative result.
int CompareNames(const TREE_DIR_OBJ* a, const TREE_DIR_OBJ* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a->name);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b->name);
  for (; *p && tolower(*p) == tolower(*q); ++p, ++q) {
  }
  return tolower(*p) - tolower(*q);
}

bool SameName(const char* a, const char* b) {
  for (; *a && tolower((unsigned char)*a) == tolower((unsigned char)*b); ++a, ++b) {
  }
  // The loop stops at the end of a or at the first difference, so the two characters are equal
  // here only when both names have ended.
  return *a == *b;
}

// The last non-empty component of a path ("A\B\" gives "B").
void LastComponent(const char* path, char* out, size_t size) {
  const char* end = path + strlen(path);
  while (end > path && is_path_separator(end[-1])) --end;
  // A colon also ends the search, so "C:SETUP" gives "SETUP". A path made only of separators gives
  // an empty name.
  const char* start = end;
  while (start > path && !is_path_separator(start[-1]) && start[-1] != ':') --start;
  tar_format(out, size, "%.*s", int(end - start), start);
}

bool EndsInSeparator(const char* path) {
  size_t n = strlen(path);
  return n && is_path_separator(path[n - 1]);
}

int32_t RecordTime(const TARFILEINFO* r) {
  TARTIME t = r->time;
  return int32_t(TARTIME2unixtime(&t));
}

void Append(char* line, size_t size, const char* text) {
  size_t n = strlen(line);
  if (n + 1 < size) tar_format(line + n, size - n, "%s", text);
}

// The target is a total length, not a number of spaces to add. Text already that long stays as it
// is, and one byte is always left for the terminator.
void Pad(char* line, size_t size, int to) {
  size_t n = strlen(line);
  while (int(n) < to && n + 1 < size) line[n++] = ' ';
  line[n] = '\0';
}

// One time in the user's short date and a time without seconds.
void ShortDateTime(int32_t when, char* out, size_t size) { tvplat::ShortDateTime(time_t(when), out, size); }

}  // namespace

// Nodes.
TREE_DIR_OBJ::TREE_DIR_OBJ() : name(g_empty_name) {}

// Children are released rather than deleted, so one that somebody else holds a reference to
// outlives the tree. The member record is raw memory from Malloc, hence free and not delete.
TREE_DIR_OBJ::~TREE_DIR_OBJ() {
  while (first_child) unlink(first_child, true);
  free_name();
  free(comment);
  if (member) {
    free(member->comment);
    free(member);
  }
}

// For example 3, 1, 2 is dealt into 3, 2 and 1. Runs of one merge into 1, 3 and 2; runs of two
// then merge into 1, 2, 3, the second head is empty, and the loop ends.
TREE_DIR_OBJ* TREE_DIR_OBJ::sort_list(TREE_DIR_OBJ* list, compare_function compare) {
  if (!list || !list->next_sibling) return list;
  // Dealt alternately into two heads, then runs of 1, 2, 4 ... merged pairwise into the other
  // two heads, the output head alternating, until one head holds the whole list. The second
  // run's node goes first only when it compares greater: equal names keep their order.
  TREE_DIR_OBJ* in[2] = {nullptr, nullptr};
  TREE_DIR_OBJ** tail[2] = {&in[0], &in[1]};
  int which = 0;
  for (TREE_DIR_OBJ* n = list; n;) {
    TREE_DIR_OBJ* next = n->next_sibling;
    // The link is cut before the node is appended, so each output list ends in null at all times
    // and no stale link can join two lists.
    n->next_sibling = nullptr;
    *tail[which] = n;
    tail[which] = &n->next_sibling;
    which ^= 1;
    n = next;
  }
  for (size_t run = 1; in[1]; run *= 2) {
    TREE_DIR_OBJ* out[2] = {nullptr, nullptr};
    TREE_DIR_OBJ** out_tail[2] = {&out[0], &out[1]};
    int o = 0;
    while (in[0] || in[1]) {
      size_t taken[2] = {0, 0};
      for (;;) {
        // A side is used up when it has given run nodes or its list is empty, which is how a
        // shorter last run is merged without special handling.
        bool a = taken[0] < run && in[0], b = taken[1] < run && in[1];
        if (!a && !b) break;
        int from = (b && (!a || compare(in[0], in[1]) > 0)) ? 1 : 0;
        TREE_DIR_OBJ* n = in[from];
        in[from] = n->next_sibling;
        n->next_sibling = nullptr;
        *out_tail[o] = n;
        out_tail[o] = &n->next_sibling;
        ++taken[from];
      }
      o ^= 1;
    }
    in[0] = out[0];
    in[1] = out[1];
  }
  return in[0];
}

void TREE_DIR_OBJ::sort_children() { first_child = sort_list(first_child, CompareNames); }

// No reference is added: the parent takes over the one the creator held. The node must not be in
// another list, since its next_sibling is overwritten.
void TREE_DIR_OBJ::link(TREE_DIR_OBJ* p) {
  parent = p;
  next_sibling = p->first_child;
  p->first_child = this;
}

// Walks the addresses of the links, so removing the first child needs no special case. A node that
// is not a child here is ignored. Without keep the node is deleted whatever its reference count.
void TREE_DIR_OBJ::unlink(TREE_DIR_OBJ* child, bool keep) {
  for (TREE_DIR_OBJ** at = &first_child; *at; at = &(*at)->next_sibling) {
    if (*at != child) continue;
    *at = child->next_sibling;
    // A node that survives its release must not point back into a tree that may be gone.
    child->next_sibling = nullptr;
    child->parent = nullptr;
    if (keep) {
      child->flags |= kTreeDetached;
      child->Release();
    } else {
      delete child;
    }
    return;
  }
}

void TREE_DIR_OBJ::draw_children(uint32_t, int depth, bool free_after) {
  if (!first_child) return;
  // The first child heads the chain and is printed last, so it gets kDrawLast whatever kind the
  // caller passed.
  first_child->draw(kDrawLast, depth, free_after);
  if (free_after)
    while (first_child) unlink(first_child, true);
}

void TREE_DIR_OBJ::draw(uint32_t kind, int depth, bool free_after) {
  // Later siblings print first, so that siblings come out in the order they were added (the
  // first child is the newest). A loop over the chain, not recursion: a folder may hold
  // thousands of members.
  std::vector<TREE_DIR_OBJ*> chain;
  for (TREE_DIR_OBJ* n = this; n; n = n->next_sibling) chain.push_back(n);
  for (size_t i = chain.size(); i-- > 0;) {
    TREE_DIR_OBJ* n = chain[i];
    // Must be set before the children are drawn, because their lines read it to choose between a
    // bar and blanks. With a, b, c added in that order the chain is c, b, a: a and b get
    // kDrawMore, and c, printed last, gets the kind passed in.
    if (!n->drawing_kind) n->drawing_kind = i == 0 ? kind : kDrawMore;
    n->DrawLine(depth);
    if (n->first_child) n->draw_children(kDrawLast, depth + 1, free_after);
  }
}

void TREE_DIR_OBJ::DrawLine(int depth) {
  const char* const* lines = tar_tree_lines[tar_pEto()->stdout_is_file ? 1 : 0];
  char line[1024] = "";
  // Gathered from the parent upwards and printed from the outermost inwards. The depth limit keeps
  // folders above the starting point out of the indent, so depth 0 has none.
  std::vector<const TREE_DIR_OBJ*> ancestors;
  for (const TREE_DIR_OBJ* a = parent; a && int(ancestors.size()) < depth; a = a->parent) ancestors.push_back(a);
  for (size_t i = ancestors.size(); i-- > 0;)
    Append(line, sizeof line, ancestors[i]->drawing_kind == kDrawMore ? lines[0] : "    ");
  Append(line, sizeof line, drawing_kind == kDrawLast ? lines[2] : lines[1]);
  if (first_child) {
    // Done before the children are drawn, while their size still covers only their own files, so
    // each subfolder is counted once. From here on size holds the subtree's total, while
    // folder_bytes keeps the folder's own.
    size += chain_size_total(first_child);
    chain_widen_range(first_child, this);
  }
  size_t n = strlen(line);
  tar_format(line + n, sizeof line - n, "%s [%s]", name, tar_number_text(uint64_t(size)));
  int width = int(strlen(line));
  // Moves the totals left until the line ends by column 79 or they touch the name. With width 30,
  // totals of 21 characters and a date of 20, column 42 gives 83; at column 38 the result is 79
  // and the loop stops. A name already past column 42 skips the loop, and its line may run longer.
  int column = kDateColumn;
  while (columns(column, width, true, line) > kLineEnd && column > width) --column;
  columns(column, width, false, line);
  tar_printf("%s\n", line);
}

void TREE_DIR_OBJ::date_text(char* out) const {
  out[0] = '\0';
  bool folder = is_folder();
  // A folder without files has only the starting values in its date fields, which are not times to
  // print.
  if (folder && time_or_count <= 0) return;
  int32_t start = folder ? reserved_or_earliest : time_or_count;
  int32_t end = folder ? position_or_latest : time_or_count;
  if (tar_pEto()->flags & kCtxWriteNoCompare) {
    char a[64], b[64];
    ShortDateTime(start, a, sizeof a);
    if (!folder) {
      tar_format(out, 128, " %s", a);
      return;
    }
    ShortDateTime(end, b, sizeof b);
    tar_format(out, 128, " %s-%s", a, b);
    return;
  }
  // Two or more files that share one time to the second are reported this way instead of by date.
  // A folder with a single file still shows its date.
  if (folder && time_or_count > 1 && start == end) {
    tar_format(out, 128, " No activity.");
    return;
  }
  time_t t0 = start, t1 = end;
  // localtime returns a shared buffer that the second call may overwrite, so each result is copied
  // out at once. If it returns null, the zeroed structure is used.
  struct tm s {}, e {};
  const struct tm* p = localtime(&t0);
  if (p) s = *p;
  p = localtime(&t1);
  if (p) e = *p;
  // Four-digit years: 2000 is 2000, not 100.
  int y0 = s.tm_year + 1900, y1 = e.tm_year + 1900;
  if (s.tm_mday == e.tm_mday && s.tm_mon == e.tm_mon && y0 == y1) {
    char month[4], day[4];
    tar_month_day_names(t0, month, day);
    tar_format(out, 128, " %s %s %d %d", day, month, s.tm_mday, y0);
  } else if (s.tm_mon == e.tm_mon && y0 == y1) {
    char month[4], day[4];
    tar_month_day_names(t0, month, day);
    tar_format(out, 128, " %s %d-%d %d", month, s.tm_mday, e.tm_mday, y0);
  } else if (y0 == y1) {
    // Within one year the year is printed once: 30 April to 2 May 2021 gives " 4/30-5/2/2021".
    tar_format(out, 128, " %d/%d-%d/%d/%d", s.tm_mon + 1, s.tm_mday, e.tm_mon + 1, e.tm_mday, y0);
  } else {
    tar_format(out, 128, " %d/%d/%d-%d/%d/%d", s.tm_mon + 1, s.tm_mday, y0, e.tm_mon + 1, e.tm_mday, y1);
  }
}

void TREE_DIR_OBJ::totals_text(char* out) const {
  out[0] = '\0';
  if (!is_folder() || time_or_count <= 0) return;
  tar_format(out, 128, " %ld file%s", long(time_or_count), time_or_count < 2 ? "" : "s");
  // After DrawLine has added the subfolders, the two differ only if those hold bytes; the folder's
  // own share is then printed beside the subtree total in brackets.
  if (uint64_t(size) != folder_bytes) {
    size_t n = strlen(out);
    tar_format(out + n, 128 - n, " %s bytes", tar_number_text(folder_bytes));
  }
}

// Builds the text that follows the first width characters in tail, with at tracking the column on
// the whole line. Measuring and printing share this code, so the position DrawLine settles on is
// the one it gets.
int TREE_DIR_OBJ::columns(int column, int width, bool measure, char* line) const {
  char totals[128], date[128];
  totals_text(totals);
  date_text(date);
  char tail[512] = "";
  int at = width;
  if (totals[0]) {
    if (column > at) {
      Pad(tail, sizeof tail, column - width);
      at = column;
    }
    Append(tail, sizeof tail, totals);
    at += int(strlen(totals));
  }
  if (date[0]) {
    // The date is set to end at column 79. If the totals already reach past its start, it follows
    // them directly and the returned column exceeds 79.
    int start = kLineEnd - int(strlen(date));
    if (start > at) {
      Pad(tail, sizeof tail, int(strlen(tail)) + start - at);
      at = start;
    }
    Append(tail, sizeof tail, date);
    at += int(strlen(date));
  }
  if (!measure) Append(line, 1024, tail);
  return at;
}

void TREE_DIR_OBJ::set_from_record(const char* text, const TARFILEINFO* r, uint32_t set_flags) {
  char last[TAR_PATH];
  LastComponent(text, last, sizeof last);
  set_name(last);
  attributes = r->attributes;
  if (EndsInSeparator(r->name) || EndsInSeparator(text)) attributes |= 0x10;  // a folder entry
  // A folder must stop here: the fields below hold its count, dates and totals, and a record's
  // values would overwrite them.
  if (is_folder()) return;
  time_or_count = RecordTime(r);
  size = r->file_size;
  stored_size = r->stored_size;
  position_or_latest = int32_t(r->header_position);
  // Taken from the record as the caller filled it in. extract_walk skips a file whose source is
  // null.
  source_or_bytes = reinterpret_cast<uintptr_t>(r->source_archive);
  reserved_or_earliest = int32_t(r->reserved1);
  if (r->comment) set_comment(r->comment);
  if (set_flags & 2) KeepRecord(r);
}

// A plain structure copy, so the comment pointer would still belong to r; it is cleared to keep
// the node from freeing it. The node's own copy of the comment is made by set_comment.
void TREE_DIR_OBJ::KeepRecord(const TARFILEINFO* r) {
  if (!member) member = static_cast<TARFILEINFO*>(Malloc(sizeof(TARFILEINFO), "tree record"));
  else free(member->comment);
  *member = *r;
  member->comment = nullptr;
}

void TREE_DIR_OBJ::widen_dates(const TARFILEINFO* r) {
  int32_t t = RecordTime(r);
  if (t > position_or_latest) position_or_latest = t;
  if (t < reserved_or_earliest) reserved_or_earliest = t;
}

// The old name is freed before the new one is copied, so text must not point into this node's own
// name.
void TREE_DIR_OBJ::set_name(const char* text) {
  free_name();
  name = text && *text ? CopyText(text) : g_empty_name;
}

void TREE_DIR_OBJ::free_name() {
  if (name != g_empty_name) free(name);
  name = g_empty_name;
}

// The stop node's name is left out, and asking for the path of the stop node itself gives an empty
// string. Names are gathered upwards and then joined in reverse.
char* TREE_DIR_OBJ::path(const TREE_DIR_OBJ* stop, char* out, size_t size) const {
  if (!stop) stop = top();
  std::vector<const TREE_DIR_OBJ*> names;
  for (const TREE_DIR_OBJ* n = this; n && n != stop; n = n->parent) names.push_back(n);
  out[0] = '\0';
  for (size_t i = names.size(); i-- > 0;) {
    if (out[0]) Append(out, size, "\\");
    Append(out, size, names[i]->name);
  }
  return out;
}

void TREE_DIR_OBJ::set_comment(const char* text) {
  free(comment);
  comment = text ? CopyText(text) : nullptr;
}

int64_t TREE_DIR_OBJ::size_total() const { return is_folder() ? size + chain_size_total(first_child) : size; }

// For a folder with files of 10 and 20 bytes and a subfolder holding 5, size is 30, this gives 5
// for its children, and size_total gives 35.
int64_t TREE_DIR_OBJ::chain_size_total(const TREE_DIR_OBJ* chain) {
  int64_t total = 0;
  for (const TREE_DIR_OBJ* n = chain; n; n = n->next_sibling)
    if (n->is_folder()) total += n->size_total();  // files count in their folder already
  return total;
}

// A folder with no files of its own passes on only the dates found below it.
void TREE_DIR_OBJ::widen_range(TREE_DIR_OBJ* target) const {
  if (is_folder()) {
    if (time_or_count > 0 || first_child) {
      if (time_or_count > 0) {
        if (position_or_latest > target->position_or_latest) target->position_or_latest = position_or_latest;
        if (reserved_or_earliest < target->reserved_or_earliest) target->reserved_or_earliest = reserved_or_earliest;
      }
      chain_widen_range(first_child, target);
    }
    return;
  }
  if (time_or_count > target->position_or_latest) target->position_or_latest = time_or_count;
  if (time_or_count < target->reserved_or_earliest) target->reserved_or_earliest = time_or_count;
}

void TREE_DIR_OBJ::chain_widen_range(const TREE_DIR_OBJ* chain, TREE_DIR_OBJ* target) {
  for (const TREE_DIR_OBJ* n = chain; n; n = n->next_sibling) n->widen_range(target);
}

// A file answers 0 because its folder's time_or_count already includes it.
int64_t TREE_DIR_OBJ::count_total() const { return is_folder() ? time_or_count + chain_count_total(first_child) : 0; }

int64_t TREE_DIR_OBJ::chain_count_total(const TREE_DIR_OBJ* chain) {
  int64_t total = 0;
  for (const TREE_DIR_OBJ* n = chain; n; n = n->next_sibling) total += n->count_total();
  return total;
}

// Unlike add_file, this leaves the parent's count, size and dates unchanged.
TREE_DIR_OBJ* TREE_DIR_OBJ::add_child(const char* text, const TARFILEINFO* record) {
  TREE_DIR_OBJ* n = new TREE_DIR_OBJ();
  if (record) n->set_from_record(text, record, 2);
  else n->set_name(text);
  n->link(this);
  return n;
}

// The totals are updated even when no node is made, so a listing can show folder figures without
// holding a node for each file.
TREE_DIR_OBJ* TREE_DIR_OBJ::add_file(const char* text, const TARFILEINFO* r, uint32_t add_flags) {
  size += r->file_size;
  time_or_count++;
  folder_bytes += r->file_size;
  widen_dates(r);
  if (!(add_flags & 1)) return this;
  TREE_DIR_OBJ* n = new TREE_DIR_OBJ();
  n->set_from_record(text, r, add_flags);
  n->link(this);
  return n;
}

TREE_DIR_OBJ* TREE_DIR_OBJ::find_child(TREE_DIR_OBJ* p, const char* text, bool create) {
  if (!strcmp(text, ".")) return p;
  if (!strcmp(text, "..")) return p->parent ? p->parent : p;  // nothing lies above the root
  // Files match as well as folders, which is how insert_path finds a member it has met before.
  for (TREE_DIR_OBJ* n = p->first_child; n; n = n->next_sibling)
    if (SameName(n->name, text)) return n;
  if (!create) return nullptr;
  TREE_DIR_OBJ* n = new TREE_DIR_OBJ();
  n->set_name(text);
  n->attributes = 0x10;
  n->reset_totals();
  n->link(p);
  return n;
}

TREE_DIR_OBJ* TREE_DIR_OBJ::find_path(const char* text, bool create) {
  const char* p = text;
  // A drive prefix is skipped and leading separators are passed over, so "C:\A\B" is followed from
  // A below this node.
  if (isalpha((unsigned char)p[0]) && p[1] == ':') p += 2;
  TREE_DIR_OBJ* node = this;
  while (*p && node) {
    while (is_path_separator(*p)) ++p;
    const char* end = p;
    while (*end && !is_path_separator(*end)) ++end;
    // Reached when only separators were left, so "A/B/" ends at B.
    if (end == p) break;
    char part[TAR_PATH];
    tar_format(part, sizeof part, "%.*s", int(end - p), p);
    node = find_child(node, part, create);
    p = end;
  }
  return node;
}

int TREE_DIR_OBJ::InsertApart(const char* text, const TARFILEINFO* r, uint32_t insert_flags, TREE_DIR_OBJ** out) {
  char folder[TAR_PATH] = "", file[TAR_PATH] = "";
  dirsplit(text, folder, sizeof folder, file, sizeof file);
  TREE_DIR_OBJ* parent = find_path(folder, true);
  TREE_DIR_OBJ* node;
  if (!file[0] && parent != this && parent->is_folder() && !parent->member) {
    node = parent;  // the folder entry of a folder its members made, or of an empty one
    node->KeepRecord(r);
  } else if (!file[0]) {
    // A second entry of one folder: a node of its own beside the first.
    node = new TREE_DIR_OBJ();
    node->set_name(parent == this ? "" : parent->name);
    node->attributes = 0x10;
    node->reset_totals();
    node->KeepRecord(r);
    node->link(parent->parent ? parent->parent : this);
  } else {
    // Flag 1 is forced because add_file would otherwise return the folder, and the record would
    // then be kept on the wrong node.
    node = parent->add_file(file, r, insert_flags | 1);
    if (!node->member) node->KeepRecord(r);
  }
  if (out) *out = node;
  return 1;
}

TREE_DIR_OBJ* TREE_DIR_OBJ::find_member(const char* text, bool* ambiguous) {
  *ambiguous = false;
  char folder[TAR_PATH] = "", file[TAR_PATH] = "";
  dirsplit(text, folder, sizeof folder, file, sizeof file);
  TREE_DIR_OBJ* parent = find_path(folder, false);
  if (!parent || !file[0]) return nullptr;
  TREE_DIR_OBJ *exact = nullptr, *other = nullptr;
  int exact_count = 0, other_count = 0;
  // With "Readme.txt" and "README.TXT" present, asking for "readme.txt" counts no exact match and
  // two others, so the result is null and ambiguous. Asking for "README.TXT" finds its one exact
  // match and ignores the other.
  for (TREE_DIR_OBJ* n = parent->first_child; n; n = n->next_sibling) {
    if (n->is_folder() || !SameName(n->name, file)) continue;
    if (!strcmp(n->name, file)) {
      exact = n;
      ++exact_count;
    } else {
      other = n;
      ++other_count;
    }
  }
  if (exact_count == 1) return exact;
  if (exact_count == 0 && other_count == 1) return other;
  *ambiguous = exact_count + other_count > 1;
  return nullptr;
}

int TREE_DIR_OBJ::insert_path(const char* text, const TARFILEINFO* r, uint32_t insert_flags, TREE_DIR_OBJ** out) {
  if (insert_flags & kInsertApart) return InsertApart(text, r, insert_flags, out);
  char folder[TAR_PATH] = "", file[TAR_PATH] = "";
  dirsplit(text, folder, sizeof folder, file, sizeof file);
  // The whole path is looked up first, so a folder already made for its members is updated by its
  // own entry instead of getting a second node.
  TREE_DIR_OBJ* node = find_path(text, false);
  if (node) {
    // A path that names no node below this one ("", ".", "..") leaves the node as it is.
    if (node != this && node != top()) node->set_from_record(text, r, insert_flags);
  } else {
    node = find_path(folder, true);
    if (file[0] && strcmp(file, ".") && strcmp(file, "..")) node = node->add_file(file, r, insert_flags);
  }
  if (out) *out = node;
  return 1;
}

void TREE_DIR_OBJ::walk() {
  if (!is_folder()) return;
  reset_totals();
  for (TREE_DIR_OBJ* n = first_child; n; n = n->next_sibling) n->walk();
}

void TREE_DIR_OBJ::reset_totals() {
  size = 0;
  time_or_count = 0;
  source_or_bytes = 0;
  folder_bytes = 0;
  position_or_latest = 0;
  reserved_or_earliest = kNoTime;
}

bool TREE_DIR_OBJ::select(bool on) {
  bool was = is_selected();
  if (on) flags |= kTreeSelected;
  else flags &= ~kTreeSelected;
  // The root is marked too, but InSelection stops before the root, so this mark alone does not
  // select the whole tree.
  if (on && parent) top()->flags |= kTreeSelected;
  return was;
}

bool TREE_DIR_OBJ::any_selected() const {
  if (is_selected()) return true;
  for (const TREE_DIR_OBJ* n = first_child; n; n = n->next_sibling)
    if (n->any_selected()) return true;
  return false;
}

void TREE_DIR_OBJ::set_selection_mode(bool flag) {
  TREE_DIR_OBJ* root = top();
  root->flags |= kTreeSelected;
  if (flag) root->flags |= kTreeSelectionMode;
  else root->flags &= ~kTreeSelectionMode;
}

bool TREE_DIR_OBJ::selection_mode() const { return (top()->flags & kTreeSelectionMode) != 0; }

TREE_DIR_OBJ* TREE_DIR_OBJ::top() {
  TREE_DIR_OBJ* n = this;
  while (n->parent) n = n->parent;
  return n;
}

const TREE_DIR_OBJ* TREE_DIR_OBJ::top() const {
  const TREE_DIR_OBJ* n = this;
  while (n->parent) n = n->parent;
  return n;
}

TREE_ITERATOR* TREE_DIR_OBJ::children_iterator() { return new TREE_ITERATOR(first_child); }

bool TREE_DIR_OBJ::InSelection() const {
  if (!selection_mode()) return true;
  // A selected folder covers all that lies below it, because each ancestor except the root is
  // checked.
  for (const TREE_DIR_OBJ* n = this; n && n->parent; n = n->parent)
    if (n->is_selected()) return true;
  return false;
}

int TREE_DIR_OBJ::extract_walk(tar_pass_function pass, void* extra, TarOperationRecord* op) {
  if (is_folder()) {
    // In the order they were added: the list holds the newest first.
    std::vector<TREE_DIR_OBJ*> children;
    for (TREE_DIR_OBJ* n = first_child; n; n = n->next_sibling) children.push_back(n);
    for (size_t i = children.size(); i-- > 0;)
      if (!children[i]->extract_walk(pass, extra, op)) return 0;
    return 1;
  }
  TARFILE* source = reinterpret_cast<TARFILE*>(source_or_bytes);
  // A file that is not wanted or cannot be located counts as handled: returning 1 lets the walk go
  // on, while 0 would stop it at every level.
  if (!member || !source || !InSelection() || !selected_file(nullptr, nullptr, member)) return 1;
  if (!tar_jive(source, member, 2)) {
    // Reading on from wherever the file stands would hand the pass another member's bytes.
    TAR_CONTEXT* c = tar_pEto();
    // A more serious error that is already recorded is kept; only a code up to kTarEndOfFile is
    // replaced.
    if (c->error_code <= kTarEndOfFile) c->error_code = kTarOpenFailed;
    tar_error(member->name);
    return 0;
  }
  tar_fseek(source, long(member->data_position), 0);
  TAR_FILE_STREAM* s = tar_new_stream(source, (member->encoding & kEncodingClassMark) ? 1 : 0);
  if (!s) return 1;
  s->take(*member);
  s->comment = nullptr;
  // A pass answers 0 to go on, the reverse of this method's own result.
  int answer = pass(extra, source, s, op) == 0 ? 1 : 0;
  delete s;
  return answer;
}

void TREE_DIR_OBJ::extract_selected(char** arguments, tar_pass_function pass, uint32_t mode) {
  TREE_DIR_OBJ* top_node = top();
  // The identity check makes the cast below valid: a node whose topmost ancestor is not a
  // ROOT_TREE_DIR_OBJ has no archive to read from.
  if (top_node->GetId() != 0x80000002u) return;
  ROOT_TREE_DIR_OBJ* root = static_cast<ROOT_TREE_DIR_OBJ*>(top_node);
  if (!root->archive) return;
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* a = root->archive;
  tar_use_archive(a->file_name);
  c->cur_archive = a;
  tar_progress_begin_item(a->file_size, a->file_name);
  TarOperationRecord op{arguments, mode, c->archive_name};
  uint32_t saved = a->mode;
  // For example a saved mode of 0x0012 and an operation mode of 0x4534 give 0x4512.
  a->mode = (mode & ~0xFFu) | (saved & 0xFFu);  // the access kind stays
  try {
    extract_walk(pass, nullptr, &op);
  } catch (...) {
    a->mode = saved;
    c->cur_archive = nullptr;
    throw;
  }
  a->mode = saved;
  c->cur_archive = nullptr;
}

// The root.
ROOT_TREE_DIR_OBJ::ROOT_TREE_DIR_OBJ(uint32_t root_options) : options(root_options), current(this) {
  // The base constructor leaves attributes at 0, which would make the root a file, and the totals
  // and the extraction would then not look at its children.
  attributes = 0x10;
  reset_totals();
}

ROOT_TREE_DIR_OBJ::~ROOT_TREE_DIR_OBJ() {
  if (archive) {
    TAR_CONTEXT* c = tar_pEto();
    // The context must not keep pointing at an archive that is about to be closed.
    if (c->cur_archive == archive) c->cur_archive = nullptr;
    tar_close(archive);
    archive = nullptr;
  }
}

void ROOT_TREE_DIR_OBJ::refresh_current() { current->draw_children(kDrawMore, 0, (options & 2) != 0); }

void ROOT_TREE_DIR_OBJ::enter_child(const char* text, const TARFILEINFO* record) {
  current = current->add_child(text, record);
  // add_child may have filled the node in as a file; it is turned into a folder and its figures
  // are cleared before files are counted in it.
  current->attributes |= 0x10;
  current->reset_totals();
}

void ROOT_TREE_DIR_OBJ::add_to_current(const char* text, const TARFILEINFO* record) {
  current->add_file(text, record, options & 1);
}

void ROOT_TREE_DIR_OBJ::leave() {
  if (current->parent) current = current->parent;
}

uint32_t ROOT_TREE_DIR_OBJ::get_value(int index) const { return index >= 0 && index < 4 ? values_[index] : 0; }

// An index outside 0 to 3 stores nothing and returns 0, which looks the same as an old value of 0.
uint32_t ROOT_TREE_DIR_OBJ::set_value(int index, uint32_t value) {
  if (index < 0 || index >= 4) return 0;
  uint32_t old = values_[index];
  values_[index] = value;
  return old;
}

bool TREE_ITERATOR::next(TREE_DIR_OBJ** out) {
  if (out) *out = next_;
  if (!next_) return false;
  // The iterator moves on before the caller sees the node, so that node may be unlinked. The one
  // after it must stay in place, as no reference is held on it.
  next_ = next_->next_sibling;
  return true;
}

ROOT_TREE_DIR_OBJ* tar_read_catalogue(const char* name, uint32_t options) {
  TAR_CONTEXT* c = tar_pEto();
  tar_use_archive(name);  // a ".zip" is read whole: no volumes
  c->error_code = 0;
  TAR_FILELIST* list = new TAR_FILELIST;
  TARFILE* a = taropen(c->archive_name, 0, kAccessRead, list, c->open_param);
  list->Release();  // the archive holds its own reference
  if (!a) return nullptr;
  ROOT_TREE_DIR_OBJ* root = new ROOT_TREE_DIR_OBJ(options);
  root->archive = a;
  TARFILEINFO r;
  tar_init_fileinfo(&r);
  try {
    while (tar_getfileinfo(a, &r)) {
      // Must be set before the insert, which copies it into the file's node for extract_walk to
      // read from later.
      r.source_archive = a;
      root->insert(&r, 1 | 2);
      tar_skipfile(a, &r);
    }
  } catch (const TarAbort&) {
    // Releasing the root also closes the archive, which it has owned since the assignment above.
    root->Release();
    return nullptr;
  }
  // Reaching the end of the archive is the normal way out of the loop. Any other code stays in the
  // context, and the caller still gets the tree of the members read so far.
  if (c->error_code == kTarEndOfFile) c->error_code = 0;
  return root;
}
