// tar_tree.h -- the catalogue: an archive's folders and members as a tree of reference-counted
// nodes with per-folder totals and date ranges, drawn as an indented listing, and the
// extraction of the selected members through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/tobject.h"
#include "installer/engine/operations/tar_pass.h"

class TREE_ITERATOR;

// Node flags.
constexpr uint32_t kTreeSelected = 1;
constexpr uint32_t kTreeSelectionMode = 4;  // on the root: only selected nodes are extracted
constexpr uint32_t kTreeDetached = 8 | 16;

// Insert flags beyond 1 (make file nodes) and 2 (keep a copy of the record): every member its
// own node, as an update keeps them. A name met before, in any letter case, gets a node of its
// own, and a folder entry ("name/") keeps its record on its folder's node.
constexpr uint32_t kInsertApart = 4;

// Drawing kinds: a node with later siblings, the last one.
constexpr uint32_t kDrawMore = 1, kDrawLast = 2;

// The listing's lines: [kind][0 continuation, 1 branch, 2 last branch]. Kind 0 uses the OEM
// code page's line characters, kind 1 (the standard output is a file) plain ASCII.
extern const char* const tar_tree_lines[2][3];

class TREE_DIR_OBJ : public TAR_UNKNOWN {
 public:
  TREE_DIR_OBJ();
  // Detaches and releases every child; frees the name, the comment and the member record.
  ~TREE_DIR_OBJ() override;
  uint32_t GetId() override { return 0x80000001u; }

  typedef int (*compare_function)(const TREE_DIR_OBJ* a, const TREE_DIR_OBJ* b);
  // A stable merge sort of the sibling chain from list; returns its new head.
  static TREE_DIR_OBJ* sort_list(TREE_DIR_OBJ* list, compare_function compare);
  void sort_children();  // by name, letter case ignored

  void link(TREE_DIR_OBJ* parent);  // at the front of the parent's children
  // Takes child out of the children: deleted, or with keep detached (flags 8 and 16) and released.
  void unlink(TREE_DIR_OBJ* child, bool keep);

  // Draws the children (the first with kind 2, as the last line) and, with free_after, deletes
  // them once drawn. Lines go out through tar_printf.
  void draw_children(uint32_t kind, int depth, bool free_after);
  // Draws the chain of siblings this node heads, later siblings first, each with its children.
  void draw(uint32_t kind, int depth, bool free_after);
  void draw_sibling(uint32_t kind, int depth, bool free_after) { draw(kind, depth, free_after); }
  // The date column and the totals column (out: 128 bytes).
  void date_text(char* out) const;
  void totals_text(char* out) const;
  // Places the totals from column on (after width characters already printed) and the date so
  // that it ends at column 79; appends them to line (1,024 bytes) unless measuring. Returns the
  // column reached.
  int columns(int column, int width, bool measure, char* line) const;

  // Name (last component), attributes and, for a file, time, sizes, header position, source
  // archive, record value and comment; with flag 2 also a copy of the record.
  void set_from_record(const char* name, const TARFILEINFO* record, uint32_t flags);
  void widen_dates(const TARFILEINFO* record);
  void set_name(const char* text);
  void free_name();
  // The path from top (null: the root) down to this node, "\" between names; out holds size.
  char* path(const TREE_DIR_OBJ* top, char* out, size_t size) const;
  void set_comment(const char* text);

  // Totals of a subtree: this node's figures and those of the folders below it (a folder's own
  // figures already count its files).
  // In 64 bits: a folder's members together can pass 2 GB, and a whole archive 4 GB.
  int64_t size_total() const;
  static int64_t chain_size_total(const TREE_DIR_OBJ* chain);
  void widen_range(TREE_DIR_OBJ* target) const;
  static void chain_widen_range(const TREE_DIR_OBJ* chain, TREE_DIR_OBJ* target);
  int64_t count_total() const;
  static int64_t chain_count_total(const TREE_DIR_OBJ* chain);

  TREE_DIR_OBJ* add_child(const char* name, const TARFILEINFO* record);
  // Counts a file in this folder (size, count, bytes, dates); with flag 1 also makes its node,
  // which is returned (else this folder).
  TREE_DIR_OBJ* add_file(const char* name, const TARFILEINFO* record, uint32_t flags);
  // "." is parent itself, ".." its parent (the root stays the root: it has none); otherwise the
  // child of that name, letter case ignored, made as a folder when missing and create is set.
  static TREE_DIR_OBJ* find_child(TREE_DIR_OBJ* parent, const char* name, bool create);
  // Follows path's components from this node (a drive and a root are skipped); null when a
  // component is missing and create is not set.
  TREE_DIR_OBJ* find_path(const char* path, bool create);
  // Finds or makes the node of a member path: 1, with out (may be null) set to the node.
  int insert_path(const char* path, const TARFILEINFO* record, uint32_t flags, TREE_DIR_OBJ** out);
  int insert(const TARFILEINFO* record, uint32_t flags) { return insert_path(record->name, record, flags, nullptr); }
  // The node of path that a file of that name stands for: the member named exactly so, else the
  // only one whose name differs in letter case alone. Null when there is none; ambiguous is set
  // when two or more could be meant.
  TREE_DIR_OBJ* find_member(const char* path, bool* ambiguous);
  int insert_flag(const TARFILEINFO* record, int flag) { return insert(record, flag ? 1u : 0u); }

  void walk();  // reset_totals on every folder of the subtree
  void reset_totals();
  bool is_folder() const { return (attributes & 0x10) != 0; }
  bool is_selected() const { return (flags & kTreeSelected) != 0; }
  // Sets or clears the selected flag (and selects the root too); returns the old state.
  bool select(bool on);
  bool any_selected() const;
  void set_selection_mode(bool flag);
  bool selection_mode() const;
  TREE_DIR_OBJ* top();
  const TREE_DIR_OBJ* top() const;
  TREE_ITERATOR* children_iterator();

  // Hands each accepted file of the subtree to pass (below); 0 when a pass said stop, else 1.
  int extract_walk(tar_pass_function pass, void* extra, TarOperationRecord* record);
  // Extracts through the root's archive: every file below this node, or in selection mode the
  // selected ones (a selected folder takes all below it). Nothing happens without an archive.
  void extract_selected(char** arguments, tar_pass_function pass, uint32_t mode);

  TREE_DIR_OBJ* parent = nullptr;
  TREE_DIR_OBJ* first_child = nullptr;
  TREE_DIR_OBJ* next_sibling = nullptr;
  uint32_t flags = 0;
  int64_t size = 0;         // file: its size; folder: its files' sizes, a drawing adds the subfolders'
  int64_t stored_size = 0;  // file: its stored size
  char* name;
  uint32_t attributes = 0;  // 0x10 a folder
  uint32_t drawing_kind = 0;
  uint32_t spare = 0;
  char* comment = nullptr;
  TARFILEINFO* member = nullptr;  // a copy of the member's record, when kept
  // A file: its time, source archive, header position and a record value. A folder: its file
  // count, its own files' bytes (folder_bytes: a pointer's width would wrap at 4 GB), their
  // latest and earliest times (0x7FFFFFFF when none).
  int32_t time_or_count = 0;
  uintptr_t source_or_bytes = 0;
  uint64_t folder_bytes = 0;
  int32_t position_or_latest = 0;
  int32_t reserved_or_earliest = 0x7FFFFFFF;

 private:
  bool InSelection() const;
  void DrawLine(int depth);
  void KeepRecord(const TARFILEINFO* record);
  int InsertApart(const char* path, const TARFILEINFO* record, uint32_t flags, TREE_DIR_OBJ** out);
};

class ROOT_TREE_DIR_OBJ : public TREE_DIR_OBJ {
 public:
  // options: bit 1 add_to_current makes file nodes, bit 2 refresh_current frees what it drew.
  explicit ROOT_TREE_DIR_OBJ(uint32_t options);
  ~ROOT_TREE_DIR_OBJ() override;  // closes the archive it was read from
  uint32_t GetId() override { return 0x80000002u; }

  bool is_top() const { return current == this; }
  void refresh_current();  // draws the current folder's children
  void enter_child(const char* name, const TARFILEINFO* record);
  void add_to_current(const char* name, const TARFILEINFO* record);
  void leave();  // to the parent; the root has none and stays current
  uint32_t get_value(int index) const;
  uint32_t set_value(int index, uint32_t value);  // returns the old value

  uint32_t options;
  TREE_DIR_OBJ* current;
  TARFILE* archive = nullptr;  // the archive the tree was read from, owned

 private:
  uint32_t values_[4] = {0, 0, 0, 0};
};

class TREE_ITERATOR : public TAR_UNKNOWN {
 public:
  explicit TREE_ITERATOR(TREE_DIR_OBJ* first) : next_(first) {}
  // Hands out the next node (out may be null); false when there is none.
  bool next(TREE_DIR_OBJ** out);

 private:
  TREE_DIR_OBJ* next_;
};

// Reads the members of an archive into a new catalogue (options as ROOT_TREE_DIR_OBJ's, file
// nodes always made, each keeping a copy of its record); the root keeps the archive open for
// extraction. Null, with the context's error code set, when the archive cannot be opened.
ROOT_TREE_DIR_OBJ* tar_read_catalogue(const char* archive, uint32_t options);
