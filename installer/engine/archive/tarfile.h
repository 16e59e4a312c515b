// tarfile.h -- archive objects: the TARFILE base class with its seventeen operations, the
// member record TARFILEINFO, the member list TAR_FILELIST, the registered archive classes and
// the opener, positioning and header reading, the names of a set's volumes with the disk
// question, DOS time and member-name conversion, and the file-name routines of extraction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "installer/engine/base/tobject.h"
#include "installer/engine/host/tar_io.h"

// Open mode word: the low byte is the access kind, the other bits those of the operation mode.
constexpr uint32_t kAccessRead = 1;
constexpr uint32_t kAccessWrite = 2;
constexpr uint32_t kAccessMeasure = 4;
constexpr uint32_t kModeNewEmpty = 0x100;
constexpr uint32_t kModeRelative = 0x2000;
constexpr uint32_t kModePasswordKnown = 0x8000;
constexpr uint32_t kModeTesting = 0x200000;
constexpr uint32_t kModeRefuseSpan = 0x1000000;
constexpr uint32_t kModeCentral = 0x4000000;

// Part types, the low byte of a record's encoding word.
constexpr uint32_t kPartContinues = 0x07;
constexpr uint32_t kPartWhole = 0x0D;
constexpr uint32_t kPartLast = 0x0F;
constexpr uint32_t kPartDirectory = 16, kPartLink = 17, kPartSymlink = 18;
constexpr uint32_t kEncodingEncoded = 0x100;    // an added file compressed by the archive's encoder
constexpr uint32_t kEncodingReread = 0x200;     // read the header again when positioning
constexpr uint32_t kEncodingClassMark = 0x8000;  // expand when extracted from a catalogue

struct TARTIME {
  int32_t year;  // full, 1996
  int32_t month;  // 0-11
  int32_t day, hour, minute, second;
};

struct TARFILEINFO {
  const void* ops;  // the stream operations of a member stream; none in a plain record
  char name[256];
  char link_name[256];
  char stored_name[256];
  uint32_t format_value;
  uint32_t name_family;
  uint32_t encoding;
  uint32_t stored_size;
  uint32_t file_size;
  uint32_t dos_time;
  uint32_t dos_date;
  uint32_t attributes;
  uint32_t part_offset;
  TARTIME time;
  uint32_t header_position;
  uint32_t data_position;
  int16_t start_volume;
  int16_t second_volume;
  uint32_t written;
  uint32_t part_size;
  uintptr_t source_handle;
  void* source_archive;
  char* comment;
  uint32_t crc32;
  uint32_t reserved1;
  uint32_t gp_flags;
  uint32_t method;
  uint32_t date_time;
  uint32_t local_header_offset;
  uint32_t disk_number;
  uint32_t text_flag;
  uint32_t reserved2;
};
// A new record: every field 0 or empty, the second volume field -1.
void tar_init_fileinfo(TARFILEINFO* record);

// What the ZIP class keeps in the member list for a member continued on the next volume.
struct TarContinuation {
  uint32_t state;  // bit 0 a member continues, bit 1 the next volume has been accepted
  TARFILEINFO* saved;
  uint32_t bytes_read;
  uint32_t total_size;
  uint32_t encoding;
  uint32_t spare[3];
};

class TAR_FILELIST : public TObject {
 public:
  TAR_FILELIST();
  ~TAR_FILELIST() override;
  virtual int AddRef() { return ++ref_count; }
  virtual int Release();
  // Appends a copy of the record.
  void Append(const TARFILEINFO& record);
  TARFILEINFO* At(int i) const { return static_cast<TARFILEINFO*>(members.GetAt(i)); }

  int32_t volume_number;
  uint32_t disk_state = 1;
  TPtrArray members;
  uint32_t naming_flags = 0;
  TarContinuation continuation{};
  int32_t ref_count = 1;
};

class TARFILE : public TarInput {
 public:
  TARFILE();
  ~TARFILE() override;
  const TRuntimeClass* GetRuntimeClass() const override;
  static const TRuntimeClass class_record;

  virtual void set_stream(TAR_FILELIST* list);
  virtual void copyto(TARFILE* target);
  virtual const char* get_name();
  virtual int is_empty_file();
  virtual int is_file();
  virtual int getfileinfo(TARFILEINFO* record);
  virtual int skiptail(TARFILEINFO* record);
  virtual int resync();
  virtual int construct_header(TARFILEINFO* record, uint32_t part_size, unsigned char** out);
  virtual int construct_tail(TARFILEINFO* record, uint32_t part_size, unsigned char** out);
  virtual int write_last_block();
  virtual intptr_t member_stream(intptr_t kind);
  virtual int encode(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  virtual int expand(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  virtual void* get_expander();

  // mode and file: the buffered reader's (TarInput).
  int32_t volume_state = 0;  // 0 fresh, 1 holds data, 2 stop
  uint32_t class_value = 1;
  TAR_FILELIST* member_list = nullptr;
  int32_t archive_start = 0;
  int32_t first_member = 0;
  int32_t file_size = 0;
  int32_t floppy_type = 0;
  int64_t space_left = 0;  // 64-bit: a volume with more than 2 GB free is not full
  int32_t volume_number = 0;
  int32_t header_bytes = 0;
  char file_name[256] = "";
  char temp_copy[256] = "";
  char default_extension[8] = "";
  char password[48] = "";
  // Set by a class whose walk is whole only once it reaches a mark of its own (ZIP: the
  // central directory): while set, the file's end is a cut, not the normal end.
  int32_t end_is_cut = 0;
  // Members the archive's own directory says it holds; -1 when it does not say.
  int32_t listed_members = -1;
  // A member's data ran past the file: the walk ends there, with "Unexpected end of file".
  int32_t damaged = 0;
  // Writing: the name the volume being written takes once the set is complete (it is written
  // beside it, under file_name); empty when it is written in place. finished_volumes holds the
  // written volumes still waiting for their names, each as its file name and then that name.
  char final_name[256] = "";
  TStrList* finished_volumes = nullptr;
  // The archive's own comment, as its directory holds it (ZIP: behind the end record); a writer
  // writes it behind its directory, so that an update keeps the old archive's.
  std::string archive_comment;

 protected:
  void CopyBaseTo(TARFILE* target) const;
};

extern const int32_t tar_floppy_sizes[4];

// The measuring objects made by tarObject and freed by tarFini.
void tar_create_std_objects();
void tar_delete_std_objects();
void tar_forget_std_objects();  // drops the pointers without deleting the objects
TARFILE* tar_std_object(TARFILE* handle);  // handles 0, 1, 2; anything else unchanged

// The registered archive classes, newest first.
void tobj_RegisterArchive(const TRuntimeClass* cls);
void tar_free_names();

// Opens an archive for reading; none, with the context's error code set, when it fails.
TARFILE* taropen(const char* name, int ignored, uint32_t mode, TAR_FILELIST* list, int32_t value);
void tar_close(TARFILE* archive);
void tar_close_file(TARFILE* archive);
void tar_next_floppy(TARFILE* archive);

// Positions the archive on a member; with flag 2 a member on another volume of the set is
// reached by opening that volume (its name as tar_next_volume_name gives it, which may ask for
// the disk). 1 when positioned, 0 when the volume was refused or its header not read again.
int tar_jive(TARFILE* archive, TARFILEINFO* record, uint32_t flags);
int tar_getfileinfo(TARFILE* archive, TARFILEINFO* record);
void tar_skipfile(TARFILE* archive, TARFILEINFO* record);
int tar_skiptail(TARFILE* archive, TARFILEINFO* record);

// The next volume's name: the base name unless the list numbers its volumes. When the disk is
// asked for, the progress interface's status line tells which ("Archiving disk #2 ..." for
// direction 2, writing; "Dearchiving ..." reading). 1 when the user cancelled, else 0.
int tar_next_volume_name(TAR_FILELIST* list, char* name, const char* base, int direction);

time_t TARTIME2unixtime(TARTIME* time);
void tar_time_cvt(TARTIME* time, uint32_t dos_date, uint32_t dos_time);
void tar_time_to_dos(uint32_t* dos_date, uint32_t* dos_time, const TARTIME* time);
void tar_time_from_unix(TARTIME* time, time_t value);
void tar_changename_if_neccessary(TARFILEINFO* record);

void tar_parent_folder(char* path);
int tar_make_folder(const char* path);
int tar_qualify_folder(char* out, const char* path);
int tar_set_file_time(const char* path, TARTIME* time);
int tar_has_extension(const char* name, const char* extension, char* out);
void tar_use_archive(const char* name);
void tar_month_day_names(time_t value, char* month, char* day);
void tar_beep();
