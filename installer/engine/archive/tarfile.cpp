// tarfile.cpp -- TARFILE and its defaults, the member list, the class list and the opener,
// positioning and header reading, time and name conversion, and the extraction's path routines.
#include "installer/engine/archive/tarfile.h"

#include <cctype>
#include <cstring>

#include "engines/common/zipformat/zip_records.h"
#include "installer/engine/base/memory.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"

// Opens an archive with the class that recognises it and walks its members. Classes are registered
// first; taropen then hands one FILE to an object of one class after another until one accepts it.
// A walk alternates tar_getfileinfo with tar_skipfile or a read of the data, and tar_jive goes
// back to a member listed earlier, changing volume when needed. Failures are reported in
// error_code of the shared context, which also holds a read buffer that belongs to one TARFILE at
// a time. The rest converts stored dates and names and handles folders.
const int32_t tar_floppy_sizes[4] = {362496, 1213952, 720000, 1457664};

namespace {

TObject* CreateTarfile(void* memory) { return new (memory) TARFILE; }

// Slots 0, 1 and 2 hold the measuring objects of floppy types 0, 1 and 3.
TARFILE* g_std_objects[3] = {nullptr, nullptr, nullptr};

struct ClassNode {
  const TRuntimeClass* cls;
  ClassNode* next;
};
ClassNode* g_classes = nullptr;

void Copy(char* out, size_t size, const char* text) { tar_format(out, size, "%s", text ? text : ""); }

}  // namespace

const TRuntimeClass TARFILE::class_record = {"TARFILE", sizeof(TARFILE), 0xFFFF, CreateTarfile,
                                             &TObject::class_record};

void tar_init_fileinfo(TARFILEINFO* r) {
  memset(r, 0, sizeof *r);
  r->second_volume = -1;
}

// The member list.
TAR_FILELIST::TAR_FILELIST() : volume_number(tar_pEto()->first_volume), naming_flags(tar_pEto()->volume_naming) {}

// The list owns its records and their comments, both taken from Malloc, so they are released with
// free and no destructor runs.
TAR_FILELIST::~TAR_FILELIST() {
  for (int i = 0; i < members.GetSize(); ++i) {
    TARFILEINFO* r = At(i);
    free(r->comment);
    free(r);
  }
  if (continuation.saved) free(continuation.saved);
}

int TAR_FILELIST::Release() {
  int left = --ref_count;
  // left is a copy, because ref_count is gone after the delete; a caller that gets 0 or less must
  // not touch the list again.
  if (left <= 0) delete this;
  return left;
}

// Stores a copy with its own comment text, so the caller keeps ownership of record. The copy lives
// in raw memory from Malloc, so TARFILEINFO has to stay plain data.
void TAR_FILELIST::Append(const TARFILEINFO& record) {
  TARFILEINFO* copy = static_cast<TARFILEINFO*>(Malloc(sizeof record, "member record"));
  *copy = record;
  copy->comment = nullptr;
  if (record.comment) {
    size_t n = strlen(record.comment) + 1;
    copy->comment = static_cast<char*>(Malloc(n, "comment"));
    memcpy(copy->comment, record.comment, n);
  }
  members.Add(copy);
}

// TARFILE's defaults.
TARFILE::TARFILE() = default;

TARFILE::~TARFILE() {
  TAR_CONTEXT* c = tar_pEto();
  // The shared read buffer may still hold this object's bytes. Without the reset, a new object at
  // the same address could be served them.
  if (c->rd_buf_owner == this) {
    c->rd_buf_cnt = c->rd_buf_read = 0;
    c->rd_buf_owner = nullptr;
  }
  if (member_list) member_list->Release();
  if (finished_volumes) {
    tar_free_strlist(finished_volumes);
    delete finished_volumes;
  }
}

const TRuntimeClass* TARFILE::GetRuntimeClass() const { return &class_record; }

void TARFILE::set_stream(TAR_FILELIST* list) {
  // A list held before is not released, so this is for an object that has none yet; the destructor
  // gives the new reference back.
  member_list = list;
  if (list) list->AddRef();
}

// finished_volumes is left out: the destructor deletes it, and a shared pointer would be deleted
// twice. Both objects end up with the same FILE, so it must be closed through just one of them.
void TARFILE::CopyBaseTo(TARFILE* t) const {
  TAR_FILELIST* keep = t->member_list;
  t->mode = mode;
  t->file = file;
  t->volume_state = volume_state;
  t->class_value = class_value;
  t->member_list = member_list;
  t->archive_start = archive_start;
  t->first_member = first_member;
  t->file_size = file_size;
  t->floppy_type = floppy_type;
  t->space_left = space_left;
  t->volume_number = volume_number;
  t->header_bytes = header_bytes;
  memcpy(t->file_name, file_name, sizeof file_name);
  memcpy(t->temp_copy, temp_copy, sizeof temp_copy);
  memcpy(t->default_extension, default_extension, sizeof default_extension);
  memcpy(t->password, password, sizeof password);
  t->end_is_cut = end_is_cut;
  t->listed_members = listed_members;
  t->damaged = damaged;
  memcpy(t->final_name, final_name, sizeof final_name);  // the volumes still to be named stay this object's
  t->archive_comment = archive_comment;
  // AddRef comes before Release so that copying an object onto itself cannot drop its list to 0.
  if (member_list) member_list->AddRef();
  if (keep) keep->Release();
}

void TARFILE::copyto(TARFILE* target) { CopyBaseTo(target); }

const char* TARFILE::get_name() { return temp_copy[0] ? temp_copy : file_name; }

int TARFILE::is_empty_file() {
  // The answer is 1 just for a zero-length file with the class's own extension, which taropen
  // accepts as a new archive; a class without default_extension never matches.
  if (!default_extension[0] || !file) return 0;
  long here = ftell(file);
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fseek(file, here, SEEK_SET);
  if (size != 0 || !tar_has_extension(file_name, default_extension, nullptr)) return 0;
  tar_pEto()->volume_mode = 0;
  return 1;
}

// These defaults let a class override just what its format needs. is_file answers 0, so a plain
// TARFILE claims no archive.
int TARFILE::is_file() { return 0; }
int TARFILE::getfileinfo(TARFILEINFO*) { return 1; }
int TARFILE::skiptail(TARFILEINFO*) { return 0; }
int TARFILE::resync() { return 0; }
int TARFILE::construct_header(TARFILEINFO*, uint32_t, unsigned char**) { return 0; }
int TARFILE::construct_tail(TARFILEINFO*, uint32_t, unsigned char**) { return 0; }
int TARFILE::write_last_block() { return 0; }
intptr_t TARFILE::member_stream(intptr_t kind) { return kind; }
int TARFILE::encode(uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 0; }
int TARFILE::expand(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 0; }
void* TARFILE::get_expander() { return nullptr; }

// Standard objects.
void tar_create_std_objects() {
  static const int32_t kTypes[3] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    if (g_std_objects[i]) continue;
    TARFILE* t = new TARFILE;
    t->mode = kAccessMeasure;
    t->floppy_type = kTypes[i];
    g_std_objects[i] = t;
  }
}

void tar_delete_std_objects() {
  for (TARFILE*& t : g_std_objects) {
    delete t;
    t = nullptr;
  }
}

void tar_forget_std_objects() {
  // Unlike tar_delete_std_objects this does not delete anything; the objects are simply no longer
  // reachable from here, and tar_create_std_objects would build new ones.
  for (TARFILE*& t : g_std_objects) t = nullptr;
}

TARFILE* tar_std_object(TARFILE* handle) {
  static const int kIndex[3] = {1, 2, 0};  // handles 0, 1, 2 are floppy types 1, 3, 0
  uintptr_t h = reinterpret_cast<uintptr_t>(handle);
  // Values below 3 are codes, not addresses: 0 gives slot 1 (type 1), 1 gives slot 2 (type 3), 2
  // gives slot 0 (type 0). A null handle is thus the type 1 object, and null comes back if the
  // objects were not created.
  return h < 3 ? g_std_objects[kIndex[h]] : handle;
}

// Registered classes.
void tobj_RegisterArchive(const TRuntimeClass* cls) {
  for (ClassNode* n = g_classes; n; n = n->next)
    if (n->cls == cls) return;
  ClassNode* n = static_cast<ClassNode*>(Malloc(sizeof(ClassNode), "archive class"));
  n->cls = cls;
  // Added at the front, so taropen tries the class registered last first; a repeated registration
  // has already returned above.
  n->next = g_classes;
  g_classes = n;
}

void tar_free_names() {
  // Frees the nodes and not the class records they point to. Until classes are registered again,
  // taropen rejects whatever it opens with kTarBadSignature.
  while (g_classes) {
    ClassNode* n = g_classes;
    g_classes = n->next;
    free(n);
  }
}

// Opening and closing.
TARFILE* taropen(const char* name, int, uint32_t mode, TAR_FILELIST* list, int32_t) {
  TAR_CONTEXT* c = tar_pEto();
  // The low byte of mode is the access kind and the rest are flags; other kinds return null
  // without setting error_code.
  if ((mode & 0xFF) != kAccessRead) return nullptr;
  bool standard_input = !strcmp(name, "-");
  FILE* f = standard_input ? stdin : tvplat::OpenFile(name, "rb");
  if (!f) {
    c->error_code = kTarOpenFailed;
    return nullptr;
  }
  if (!standard_input) setvbuf(f, nullptr, _IONBF, 0);  // the engine buffers on its own
  for (ClassNode* n = g_classes; n; n = n->next) {
    void* memory = Malloc(n->cls->object_size, "archive object");
    TARFILE* a = static_cast<TARFILE*>(n->cls->create(memory));
    Copy(a->file_name, sizeof a->file_name, name);
    a->temp_copy[0] = '\0';
    a->file = f;
    a->mode = mode;
    // Takes a reference that deleting a rejected object gives back, so the caller must hold its
    // own or the list would go with the first rejection.
    a->set_stream(list);
    // A program file carries its payload's offset at 0x38 of its MZ header.
    int32_t start = 0;
    unsigned char head[4];
    tar_fseek(a, 0, 2);
    long length = tar_ftell(a);
    tar_fseek(a, 0, 0);
    if (tar_fread(head, 1, 2, a, "") == 2 && head[0] == 'M' && head[1] == 'Z') {
      tar_fseek(a, 0x38, 0);
      if (tar_fread(head, 1, 4, a, "") == 4) {
        uint32_t word = tk::zipformat::ReadLeUInt32(head);
        // The offset counts only inside the file: with 100000 bytes, 40960 becomes the start,
        // while 0xFFFFFFFF leaves it at 0.
        if (word < uint32_t(length)) start = int32_t(word);
      }
    }
    tar_fseek(a, start, 0);
    a->archive_start = start;
    int accepted;
    // A zero-length file has no signature to check, so its extension decides before is_file is
    // asked.
    if (a->is_empty_file()) {
      a->mode |= kModeNewEmpty;
      accepted = 1;
    } else {
      accepted = a->is_file();
    }
    f = a->file;  // a disk question may have reopened it
    if (accepted && f) {
      tar_fseek(a, 0, 2);
      a->file_size = int32_t(tar_ftell(a));
      tar_progress_begin_item(a->file_size, name);
      tar_fseek(a, a->first_member, 0);
      a->volume_state = 0;
      return a;
    }
    // Detached first, because the FILE goes on to the next class or is closed below.
    a->file = nullptr;
    delete a;
    if (!f || ((mode & kModeRefuseSpan) && c->error_code == kTarMultiDisk)) {
      if (f && !standard_input) fclose(f);
      return nullptr;
    }
    fseek(f, 0, SEEK_SET);
  }
  c->error_code = kTarBadSignature;
  if (!standard_input) fclose(f);
  return nullptr;
}

void tar_close_file(TARFILE* a) {
  TAR_CONTEXT* c = tar_pEto();
  // Buffered bytes of the closed file must not be taken for those of the next one this object
  // opens, as when tar_jive changes volume.
  if (c->rd_buf_owner == a) {
    c->rd_buf_cnt = c->rd_buf_read = 0;
    c->rd_buf_owner = nullptr;
  }
  if (a->file && a->file != stdin) fclose(a->file);
  a->file = nullptr;
  if (a->temp_copy[0]) remove(a->temp_copy);
}

void tar_close(TARFILE* a) {
  if (!a) return;
  // The destructor does not close the file, so this has to come first.
  tar_close_file(a);
  delete a;
}

void tar_next_floppy(TARFILE* a) {
  if ((a->mode & 0xFF) != kAccessMeasure) return;
  // The mask keeps the index within the table's four entries.
  a->space_left = tar_floppy_sizes[a->floppy_type & 3];
  a->volume_number++;
}

// Positioning and headers.
int tar_jive(TARFILE* a, TARFILEINFO* r, uint32_t flags) {
  bool here = !r || r->start_volume == a->volume_number;
  // Without flag 2 this just tells whether r lies on the open volume; with it, a member on this
  // volume is read again only when marked for rereading.
  if (!(flags & 2) || !r || (here && !(r->encoding & kEncodingReread))) return here;
  if (here) {
    tar_fseek(a, long(r->header_position), 0);
    uint32_t saved_mode = a->mode;
    // kModeCentral is off for this one read at the member's own header position; the old mode
    // comes back whether or not the read works.
    a->mode &= ~kModeCentral;
    int ok = tar_getfileinfo(a, r);
    a->mode = saved_mode;
    if (ok) return 1;
  }
  // Records count volumes from 0 and names count from 1: in a numbered set, start_volume 0 gives
  // the base name and 2 gives number 03.
  if (a->member_list) a->member_list->volume_number = r->start_volume + 1;
  tar_close_file(a);
  // The set is named by its first volume, as the operation that opened it was given it.
  char base[256], name[256] = "";
  const char* set_name = tar_pEto()->archive_name;
  Copy(base, sizeof base, set_name[0] ? set_name : a->file_name);
  // One name on every disk: the disk that holds the member is asked for.
  if (a->member_list && !(a->member_list->naming_flags & 1)) a->member_list->disk_state = 0;
  if (tar_next_volume_name(a->member_list, name, base, 1)) return 0;  // the disk question was cancelled
  Copy(a->file_name, sizeof a->file_name, name);
  // Repeats until the volume opens, so file is not null below; declining ends the operation
  // through tar_exit.
  while (!(a->file = tvplat::OpenFile(a->get_name(), "rb"))) {
    char question[256];
    tar_format(question, sizeof question, tar_message("Unable to open %s, retry ?", 2), a->get_name());
    if (!tar_ask_yn(question, nullptr)) tar_exit(0);
  }
  setvbuf(a->file, nullptr, _IONBF, 0);
  a->volume_number = r->start_volume;
  tar_fseek(a, long(r->header_position), 0);
  uint32_t saved_mode = a->mode;
  a->mode &= ~kModeCentral;
  int ok = tar_getfileinfo(a, r);
  a->mode = saved_mode;
  return ok;
}

int tar_getfileinfo(TARFILE* a, TARFILEINFO* r) {
  uint32_t access = a->mode & 0xFF;
  if (access == kAccessWrite || access == kAccessMeasure) return 1;
  TAR_CONTEXT* c = tar_pEto();
  // The reader's own position tells the end: the stream's end flag is set as soon as the
  // read buffer has taken the file's last bytes.
  if (a->damaged) {
    c->error_code = kTarUnexpectedEnd;
    return 0;
  }
  if ((a->mode & kModeNewEmpty) || !a->file || (a->file_size > 0 && tar_ftell(a) >= a->file_size)) {
    // An archive known to be cut short ends with an error instead of a normal end of file.
    c->error_code = a->end_is_cut && a->file && !(a->mode & kModeNewEmpty) ? kTarUnexpectedEnd : kTarEndOfFile;
    return 0;
  }
  if (!a->getfileinfo(r)) return 0;
  // The position just past the header is where tar_skipfile counts the data from.
  if (!(r->encoding & kEncodingReread)) r->data_position = uint32_t(tar_ftell(a));
  return 1;
}

int tar_skiptail(TARFILE* a, TARFILEINFO* r) {
  if ((a->mode & 0xFF) == kAccessMeasure) return 0;
  return a->skiptail(r);
}

void tar_skipfile(TARFILE* a, TARFILEINFO* r) {
  if ((a->mode & 0xFF) == kAccessMeasure) return;
  uint32_t part = r->encoding & 0xFF;
  // Folders and links have no data to pass over, and a member marked for rereading leaves the
  // position alone.
  if (part == kPartDirectory || part == kPartLink || part == kPartSymlink || (r->encoding & kEncodingReread)) return;
  // From the data's start, in 64 bits: a stored size near 4 GB taken as a 32-bit offset would
  // seek back onto the member's own header, and the walk would read it for ever.
  int64_t start = r->data_position ? int64_t(r->data_position) : int64_t(tar_ftell(a));
  int64_t end = start + int64_t(r->stored_size);
  bool reading = (a->mode & 0xFF) == kAccessRead;
  // A start of 1000 with 5000 stored bytes ends at 6000; in a 4000-byte archive that is damage,
  // and no seek is made.
  if (reading && a->file_size > 0 && (end > a->file_size || end < int64_t(r->header_position))) {
    tar_printf("%s: its data runs past the end of the archive.\n", r->name);
    TAR_CONTEXT* c = tar_pEto();
    // A code above kTarEndOfFile from an earlier failure is kept.
    if (c->error_code <= kTarEndOfFile) c->error_code = kTarUnexpectedEnd;
    // Makes the next tar_getfileinfo stop with kTarUnexpectedEnd instead of reading a header from
    // the wrong place.
    a->damaged = 1;
    a->volume_state = 2;
    return;
  }
  tar_fseek(a, long(end), 0);
  tar_skiptail(a, r);
}

int tar_next_volume_name(TAR_FILELIST* list, char* name, const char* base, int direction) {
  bool numbered = list && (list->naming_flags & 1);
  int32_t volume = list ? list->volume_number : 1;
  if (!numbered) {
    tar_format(name, TAR_PATH, "%s", base);
  } else if (strlen(base) == 2 && base[1] == ':') {
    // A bare drive has no file name to number, so A: with volume 2 becomes A:\2.tar.
    tar_format(name, TAR_PATH, "%s\\%d.tar", base, int(volume));
  } else if (volume <= 1) {
    tar_format(name, TAR_PATH, "%s", base);
  } else {
    char folder[TAR_PATH] = "", file[TAR_PATH] = "";
    dirsplit(base, folder, sizeof folder, file, sizeof file);
    char* dot = strrchr(file, '.');
    char stem[8] = "";
    size_t stem_len = dot ? size_t(dot - file) : strlen(file);
    // Six characters and two digits keep the stem within the eight of a DOS name: archives.tar as
    // volume 3 becomes archiv03.tar.
    tar_format(stem, sizeof stem, "%.*s", int(stem_len < 6 ? stem_len : 6), file);
    char numbered_name[TAR_PATH];
    tar_format(numbered_name, sizeof numbered_name, "%s%02d%s", stem, int(volume), dot ? dot : "");
    tar_format(name, TAR_PATH, "%s", folder);
    strcat_slash(name, numbered_name, TAR_PATH);
  }
  // Advanced even if the question below is cancelled, so trying the same volume again means
  // setting volume_number first.
  if (list) list->volume_number++;
  // A disk is asked for only while disk_state is 0, and a numbered volume that is already there
  // needs no question.
  if (!list || list->disk_state != 0) return 0;
  if (numbered && tar_fileexist(name)) return 0;
  tar_beep();
  char question[TAR_PATH + 64];
  if (numbered) {
    tar_format(question, sizeof question, tar_message("Insert disk %s %s", 8), direction == 2 ? "for" : "with", name);
  } else {
    char which[16], named[TAR_PATH + 4];
    tar_format(which, sizeof which, "#%d", int(volume));
    tar_format(named, sizeof named, "(%s)", name);
    tar_format(question, sizeof question, tar_message("Insert disk %s %s", 8), which, named);
  }
  int cancelled = tar_ask_cancel(question);
  if (TARPROGRESS* p = tar_pEto()->host_progress) {
    char disk[32], line[64];
    tar_format(disk, sizeof disk, tar_message("disk #%d", 17), int(volume));
    tar_format(line, sizeof line,
               direction == 2 ? tar_message("Archiving %s ...", 14) : tar_message("Dearchiving %s ...", 15), disk);
    p->SetText(1, line);
  }
  return cancelled;
}

// Times.
void tar_time_cvt(TARTIME* t, uint32_t date, uint32_t tod) {
  // date packs year, month and day in 7, 4 and 5 bits: 0x58DE gives 2024, month 5 (June, counted
  // from 0) and day 30.
  t->year = 1980 + int32_t((date >> 9) & 0x7F);
  t->month = int32_t((date >> 5) & 0x0F) - 1;
  t->day = int32_t(date & 0x1F);
  t->hour = int32_t((tod >> 11) & 0x1F);
  t->minute = int32_t((tod >> 5) & 0x3F);
  t->second = int32_t(tod & 0x1F) * 2;
  if (t->year == 2107) t->year = 1980;  // what NT writes for a missing date
}

// The reverse of tar_time_cvt, with the fields masked to their bits. An odd second is lost: 9 is
// stored as 4 and read back as 8.
void tar_time_to_dos(uint32_t* date, uint32_t* tod, const TARTIME* t) {
  *date = uint32_t(((t->year - 1980) & 0x7F) << 9 | ((t->month + 1) & 0x0F) << 5 | (t->day & 0x1F));
  *tod = uint32_t((t->hour & 0x1F) << 11 | (t->minute & 0x3F) << 5 | ((t->second / 2) & 0x1F));
}

time_t TARTIME2unixtime(TARTIME* t) {
  // An all-zero time counts as not set; the current time is written into t itself, so the caller
  // sees it too.
  if (!t->year && !t->month && !t->day && !t->hour && !t->minute && !t->second) tar_time_from_unix(t, time(nullptr));
  struct tm fields {};
  fields.tm_year = t->year - 1900;
  fields.tm_mon = t->month;
  fields.tm_mday = t->day;
  fields.tm_hour = t->hour;
  fields.tm_min = t->minute;
  fields.tm_sec = t->second;
  // Lets mktime work out whether daylight saving applied on that date.
  fields.tm_isdst = -1;
  time_t v = mktime(&fields);
  if (v == time_t(-1)) {
    // The year in four digits: 2000 is not 100.
    tar_printf("Warning ! Unable to represent %d-%d-%d %d:%d:%d\n", t->month, t->day, t->year, t->hour, t->minute,
               t->second);
    return 0;
  }
  return v;
}

void tar_time_from_unix(TARTIME* t, time_t value) {
  struct tm* lt = localtime(&value);
  if (!lt) {
    *t = TARTIME{1980, 0, 1, 0, 0, 0};
    return;
  }
  *t = TARTIME{lt->tm_year + 1900, lt->tm_mon, lt->tm_mday, lt->tm_hour, lt->tm_min, lt->tm_sec};
}

// Member names.
namespace {

// Lowers one component when it looks like a DOS name written in capitals.
void LowerDosComponent(char* p, size_t len) {
  if (len < 2) return;
  const char* dot = nullptr;
  int dots = 0;
  for (size_t i = 0; i < len; ++i)
    if (p[i] == '.') {
      dot = p + i;
      ++dots;
    }
  // Two dots, or an extension over three characters, do not fit a DOS name, so such a component is
  // kept as it is.
  if (dots > 1) return;
  size_t ext_len = dot ? len - size_t(dot - p) - 1 : 0;
  if (ext_len > 3) return;
  bool lower_or_blank = false;
  for (size_t i = 0; i < len; ++i)
    if (islower((unsigned char)p[i]) || p[i] == ' ') lower_or_blank = true;
  bool upper_ext = ext_len >= 2;
  for (size_t i = 0; upper_ext && i < ext_len; ++i)
    if (!isupper((unsigned char)dot[1 + i])) upper_ext = false;
  // README.TXT is lowered and Setup.exe is kept, but Setup.EXE is lowered because its extension is
  // all capitals.
  if (lower_or_blank && !upper_ext) return;
  for (size_t i = 0; i < len; ++i) p[i] = char(tolower((unsigned char)p[i]));
}

}  // namespace

void tar_changename_if_neccessary(TARFILEINFO* r) {
  if (strchr(r->name, '/'))
    for (char* p = r->name; *p; ++p)
      if (is_path_separator(*p)) *p = '\\';
  TAR_CONTEXT* c = tar_pEto();
  if (!tar_process_words.lower_case_names && !(r->name_family == 1 && (c->name_mode == 2 || c->name_mode == 3)))
    return;
  char* p = r->name;
  while (*p) {
    char* end = p;
    while (*end && !is_path_separator(*end)) ++end;
    // Components are judged one by one: DOCS\ReadMe becomes docs\ReadMe.
    LowerDosComponent(p, size_t(end - p));
    p = *end ? end + 1 : end;
  }
}

// Path routines.
void tar_parent_folder(char* path) {
  char* last = nullptr;
  for (char* p = path; *p; ++p)
    if (is_path_separator(*p) || *p == ':') last = p;
  // C:\a gives C:, while C:a and a bare name give an empty string, which tar_make_folders takes as
  // nothing to make.
  if (!last || *last == ':') {
    path[0] = '\0';
  } else {
    *last = '\0';
  }
}

int tar_make_folder(const char* path) {
  char saved[TAR_PATH] = "";
  bool have = tvplat::CurrentDir(saved, sizeof saved);
  int result = 0;
  // Entering the folder is the test for its existence, so one that exists gives 0 and nothing is
  // made. That moves the process, hence the way back below.
  if (tvplat::ChangeDir(path) != 0) result = tvplat::MakeDir(path);
  if (have && tvplat::ChangeDir(saved) != 0) tar_printf("Unable to cd back to %s.\n", saved);
  return result;
}

int tar_qualify_folder(char* out, const char* path) {
  // An empty path succeeds with out untouched, so the caller must preset it.
  if (!path || !*path) return 0;
  char folder[TAR_PATH];
  Copy(folder, sizeof folder, path);
  size_t n = strlen(folder);
  if (n > 1 && is_path_separator(folder[n - 1]) && folder[n - 2] != ':') folder[n - 1] = '\0';
  drop_dot_elements(folder);
  // The system does the resolving: the process enters the folder and reads back its full path. It
  // stays there, so a caller that needs the old current folder must save it first.
  if (tvplat::ChangeDir(folder) != 0) return -1;
  tvplat::CurrentDir(out, TAR_PATH);
  return 0;
}

int tar_set_file_time(const char* path, TARTIME* t) { return tvplat::SetFileTimes(path, TARTIME2unixtime(t)); }

int tar_has_extension(const char* name, const char* extension, char* out) {
  const char* dot = strrchr(name, '.');
  if (!dot) return 0;
  char ext[TAR_PATH];
  size_t k = 0;
  for (const char* p = dot + 1; *p && k + 1 < sizeof ext; ++p) ext[k++] = char(toupper((unsigned char)*p));
  ext[k] = '\0';
  // Filled even when the comparison below fails, but not for a name without a dot; out needs room
  // for TAR_PATH characters.
  if (out) strcpy(out, ext);
  size_t i = 0;
  for (; extension[i] && ext[i]; ++i)
    if (toupper((unsigned char)extension[i]) != ext[i]) return 0;
  // Both must end together, so tar does not match TARX.
  return extension[i] == '\0' && ext[i] == '\0';
}

void tar_use_archive(const char* name) {
  TAR_CONTEXT* c = tar_pEto();
  Copy(c->archive_name, sizeof c->archive_name, name);
  if (tar_has_extension(name, "zip", nullptr)) {
    c->open_param = 0x8000;
    c->volume_mode = 0;
  }
}

void tar_month_day_names(time_t value, char* month, char* day) {
  const char* text = ctime(&value);  // "Wed Jun 30 21:49:08 1993\n"
  if (!text) text = "??? ??? ";
  // month and day need four bytes each, and the fallback text is long enough for both copies.
  memcpy(day, text, 3);
  day[3] = '\0';
  memcpy(month, text + 4, 3);
  month[3] = '\0';
}

void tar_beep() {
  if (!tar_process_words.quiet_bell) tar_printf("\a");
}
