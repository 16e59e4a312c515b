// ziptarfile.cpp -- reading and writing ZIP archives for the TV engine.
//
// Records are read through the suite's one set of ZIP layouts (engines/common/zipformat).
#include "installer/engine/zip/ziptarfile.h"

#include <cstring>

#include "engines/common/zipformat/zip_records.h"
#include "installer/engine/base/memory.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/zip/zip_expand.h"

namespace zf = tk::zipformat;

namespace {

TObject* CreateZip(void* memory) { return new (memory) ZIPTARFILE; }

constexpr uint32_t kEndSearchBlock = 4096;
constexpr uint32_t kPasswordMax = 47;

bool MethodSupported(uint32_t m) {
  return m == zf::kMethodStored || m == zf::kMethodShrunk || m == zf::kMethodImploded || m == zf::kMethodDeflated;
}

const char kLastDiskQuestion[] = "Please insert the last disk in the set so that the directory can be read.";

zip_copy_stream_maker g_copy_stream_maker = nullptr;

}  // namespace

const TRuntimeClass ZIPTARFILE::class_record = {"ZIPTARFILE", sizeof(ZIPTARFILE), 0xFFFF, CreateZip,
                                                &TARFILE::class_record};

ZIPTARFILE::ZIPTARFILE() {
  mode = 4;
  class_value = 0x8000;
  strcpy(default_extension, "ZIP");
}

const TRuntimeClass* ZIPTARFILE::GetRuntimeClass() const { return &class_record; }

void ZIPTARFILE::set_stream(TAR_FILELIST* list) {
  TARFILE::set_stream(list);
  TAR_CONTEXT* c = tar_pEto();
  if (c->flags & kCtxPassword) {
    encrypted = 1;
    mode |= kModePasswordKnown;
    tar_format(password, sizeof password, "%s", c->password);
  }
}

void ZIPTARFILE::copyto(TARFILE* target) {
  if (target->IsKindOf(&class_record)) {
    ZIPTARFILE* z = static_cast<ZIPTARFILE*>(target);
    z->encrypted = encrypted;
    z->at_central = at_central;
    memcpy(z->end_record, end_record, sizeof end_record);
    z->end_position_ = end_position_;
    z->offset_bias_ = offset_bias_;
    z->central_loaded_ = central_loaded_;
    z->central_ = central_;
    z->local_members_ = local_members_;
  }
  CopyBaseTo(target);
}

// The end record: the last signature in the file's last 4,096 bytes whose whole record lies there.
bool ZIPTARFILE::FindEndRecord() {
  tar_fseek(this, 0, 2);
  long size = tar_ftell(this);
  if (size < long(zf::kEndRecordSize)) return false;
  uint32_t block = size < long(kEndSearchBlock) ? uint32_t(size) : kEndSearchBlock;
  std::vector<uint8_t> buf(block);
  tar_fseek(this, size - long(block), 0);
  if (tar_fread(buf.data(), 1, block, this, "end record") != block) return false;
  for (uint32_t i = block - uint32_t(zf::kEndRecordSize) + 1; i-- > 0;) {
    zf::EndOfCentralDir e;
    if (!zf::ParseEndOfCentralDir(buf.data() + i, block - i, &e)) continue;
    end_record[0] = e.this_disk;
    end_record[1] = e.central_dir_disk;
    end_record[2] = e.entries_this_disk;
    end_record[3] = e.entries_total;
    end_record[4] = int32_t(e.central_dir_size);
    end_record[5] = int32_t(e.central_dir_offset);
    end_record[6] = e.comment_length;
    end_position_ = int32_t(size - long(block) + long(i));
    listed_members = e.entries_total;
    // The comment runs to the file's end at most: the search block ends there.
    size_t after = block - i - zf::kEndRecordSize;
    archive_comment.assign(reinterpret_cast<const char*>(buf.data()) + i + zf::kEndRecordSize,
                           e.comment_length < after ? e.comment_length : after);
    return true;
  }
  return false;
}

// Reads the central directory that the end record describes, for the sizes and CRCs of
// members that carry them in a data descriptor; learns where the archive's offset 0 lies.
bool ZIPTARFILE::LoadCentralDirectory() {
  if (central_loaded_) return true;
  long here = tar_ftell(this);
  bool ok = FindEndRecord();
  int64_t start = int64_t(end_position_) - uint32_t(end_record[4]);
  if (ok && start >= 0 && start - uint32_t(end_record[5]) >= 0) {
    offset_bias_ = int32_t(start - uint32_t(end_record[5]));
    tar_fseek(this, long(start), 0);
    uint8_t h[zf::kCentralHeaderSize];
    for (int i = 0; i < int(uint16_t(end_record[3])); ++i) {
      zf::CentralFileHeader ch;
      if (tar_fread(h, 1, sizeof h, this, "central directory") != sizeof h ||
          !zf::ParseCentralFileHeader(h, sizeof h, &ch))
        break;
      central_.push_back({ch.local_header_offset, ch.crc32, ch.compressed_size, ch.uncompressed_size});
      tar_fseek(this, long(ch.name_length) + ch.extra_length + ch.comment_length, 1);
    }
    central_loaded_ = true;
  }
  tar_fseek(this, here, 0);
  return central_loaded_;
}

// Behind a program the end record tells where the archive begins: its central directory ends
// where the end record starts, and its first local header is the lowest one the directory
// names. A local header signature inside the program's code never counts.
int32_t ZIPTARFILE::FindArchiveBehindProgram() {
  unsigned char mz[2];
  tar_fseek(this, 0, 0);
  if (tar_fread(mz, 1, 2, this, "") != 2 || mz[0] != 'M' || mz[1] != 'Z') return -1;
  int64_t cd_start = int64_t(end_position_) - uint32_t(end_record[4]);
  int64_t bias = cd_start - uint32_t(end_record[5]);
  if (cd_start < 0 || bias < 0) return -1;
  tar_fseek(this, long(cd_start), 0);
  int64_t lowest = cd_start - bias;  // an empty archive starts at its central directory
  uint8_t h[zf::kCentralHeaderSize];
  for (int i = 0; i < int(uint16_t(end_record[3])); ++i) {
    zf::CentralFileHeader ch;
    if (tar_fread(h, 1, sizeof h, this, "central directory") != sizeof h ||
        !zf::ParseCentralFileHeader(h, sizeof h, &ch))
      return -1;
    if (ch.local_header_offset < lowest) lowest = ch.local_header_offset;
    tar_fseek(this, long(ch.name_length) + ch.extra_length + ch.comment_length, 1);
  }
  int64_t first = bias + lowest;
  uint8_t sig[4];
  tar_fseek(this, long(first), 0);
  if (tar_fread(sig, 1, 4, this, "") != 4) return -1;
  if (!zf::HasSignature(sig, 4, zf::kLocalHeaderSignature) && !zf::HasSignature(sig, 4, zf::kCentralHeaderSignature) &&
      !zf::HasSignature(sig, 4, zf::kEndRecordSignature))
    return -1;
  offset_bias_ = int32_t(bias);
  return int32_t(first);
}

bool ZIPTARFILE::AskForDisk(const char* question) {
  tar_close_file(this);
  bool cancelled = tar_ask_cancel(question) != 0;
  file = tvplat::OpenFile(get_name(), "rb");
  tar_reset_read_buffer();
  if (!file) {
    tar_pEto()->error_code = kTarOpenFailed;
    return false;  // no file to read: as good as a cancel
  }
  setvbuf(file, nullptr, _IONBF, 0);
  archive_start = 0;
  central_loaded_ = false;
  central_.clear();
  return !cancelled;
}

// Members come from the local headers: the walk is whole only once it reaches the central
// directory.
void ZIPTARFILE::ReadLocally() {
  mode &= ~kModeCentral;
  first_member = archive_start;
  end_is_cut = 1;
  local_members_ = 0;
}

int ZIPTARFILE::is_file() {
  TAR_CONTEXT* c = tar_pEto();
  bool span_seen = false;
  for (;;) {
    TarContinuation* k = member_list ? &member_list->continuation : nullptr;
    if (k && (k->state & 1)) {
      k->state |= 2;
      return 1;
    }
    tar_fseek(this, archive_start, 0);
    uint8_t b[zf::kLocalHeaderSize];
    if (tar_fread(b, 1, 2, this, "signature") == 2 && b[0] == 'P' && b[1] == 'K') {
      uint32_t got = tar_fread(b + 2, 1, 28, this, "local header");
      bool local = got >= 2 && b[2] == 3 && b[3] == 4;
      bool marker = got >= 2 && b[2] == 7 && b[3] == 8;
      if (got < 28 && (local || marker)) return 0;
      if (marker) {
        memmove(b, b + 4, 26);
        tar_fread(b + 26, 1, 4, this, "local header");
        span_seen = true;
        if (mode & kModeRefuseSpan) {
          c->error_code = kTarMultiDisk;
          return 0;
        }
      }
      c->volume_mode = 0;  // the first local header sets it again behind a marker
      zf::LocalFileHeader h;
      if (zf::ParseLocalFileHeader(b, sizeof b, &h)) encrypted = h.flags & zf::kFlagEncrypted;
      if (!(mode & kModeCentral)) {
        ReadLocally();
        // A set's volumes end where their members do.
        if (span_seen) end_is_cut = 0;
        tar_fseek(this, 0, 0);
        return 1;
      }
      if (FindEndRecord()) {
        int64_t cd = int64_t(end_position_) - uint32_t(end_record[4]);
        uint8_t sig[4];
        tar_fseek(this, cd >= 0 ? long(cd) : long(uint32_t(end_record[5])), 0);
        uint32_t n = tar_fread(sig, 1, 4, this, "central directory");
        if (n == 4 && zf::HasSignature(sig, 4, zf::kCentralHeaderSignature)) {
          first_member = int32_t(cd);
          offset_bias_ = int32_t(cd - uint32_t(end_record[5]));
          volume_number = end_record[0];
        } else if (n == 4) {
          ReadLocally();
        }
        tar_fseek(this, 0, 0);
        return 1;
      }
      if (!span_seen) {
        ReadLocally();  // no directory to read members from: the local headers, to their end
        tar_fseek(this, 0, 0);
        return 1;
      }
      if (!AskForDisk(kLastDiskQuestion)) return 0;
      continue;
    }
    if (!FindEndRecord()) {
      tar_fseek(this, 0, 0);
      return 0;
    }
    if (end_record[0] == 0) {
      int32_t start = FindArchiveBehindProgram();
      if (start < 0 || start == archive_start) {
        tar_fseek(this, 0, 0);
        return 0;
      }
      archive_start = start;
      continue;
    }
    if (mode & kModeCentral) {
      if (end_record[1] == end_record[0]) {
        int64_t cd = int64_t(end_position_) - uint32_t(end_record[4]);
        first_member = cd >= 0 ? int32_t(cd) : end_record[5];
        // Offsets from a damaged record may lie anywhere: the difference wraps, never overflows.
        offset_bias_ = int32_t(uint32_t(first_member) - uint32_t(end_record[5]));
        volume_number = end_record[0];
        tar_fseek(this, 0, 0);
        return 1;
      }
      if (!AskForDisk(kLastDiskQuestion)) return 0;
      continue;
    }
    char question[512];
    tar_format(question, sizeof question,
               "Multi-disk ZIP archive detected, insert the first disk in the set.\nIn future, you need not insert "
               "the last disk first. %s works fine from the first disk. Insert first disk now.",
               c->prompt_caption);
    if (!AskForDisk(question)) return 0;
  }
}

bool ZIPTARFILE::ObtainPassword() {
  if (mode & kModePasswordKnown) return true;
  TAR_CONTEXT* c = tar_pEto();
  if (c->flags & kCtxPassword) {
    mode |= kModePasswordKnown;
    tar_format(password, sizeof password, "%s", c->password);
    return true;
  }
  char answer[256];
  if (!tar_ask_password(get_name(), 0, answer)) return false;
  answer[255] = '\0';
  bool fits = strlen(answer) <= kPasswordMax;
  if (fits) {
    mode |= kModePasswordKnown;
    memcpy(password, answer, strlen(answer) + 1);
  } else {
    tar_printf("Password longer than %u characters refused.\n", unsigned(kPasswordMax));
  }
  memset(answer, 0, sizeof answer);
  return fits;
}

// Step 8 of reading a member: its part type, and the split of a member that runs past the
// end of this volume.
int ZIPTARFILE::FinishRecord(TARFILEINFO* r, int32_t data_start) {
  TAR_CONTEXT* c = tar_pEto();
  TarContinuation* k = member_list ? &member_list->continuation : nullptr;
  r->encoding |= kEncodingClassMark;
  uint32_t part = kPartWhole;
  if (c->volume_mode != 0 && k && !(r->encoding & kEncodingReread)) {
    if (int64_t(data_start) + r->stored_size > file_size) {
      uint32_t total = r->stored_size;
      if (k->state & 2) total = k->total_size;  // a middle part: keep the member's total
      r->stored_size = uint32_t(file_size - data_start);
      k->state = 1;
      if (!k->saved) k->saved = static_cast<TARFILEINFO*>(Malloc(sizeof(TARFILEINFO), "continued member"));
      *k->saved = *r;
      k->saved->comment = nullptr;
      k->bytes_read += r->stored_size;
      k->total_size = total;
      k->encoding = r->encoding;
      part = kPartContinues;
    } else {
      part = (k->state & 1) ? kPartLast : kPartWhole;
      if (k->saved) free(k->saved);
      *k = TarContinuation{};
    }
  }
  r->encoding = (r->encoding & ~0xFFu) | part;
  return 1;
}

int ZIPTARFILE::ReadCentralHeader(TARFILEINFO* r) {
  TAR_CONTEXT* c = tar_pEto();
  uint8_t h[zf::kCentralHeaderSize];
  // The directory ends at the end record; a file that ends before it was cut.
  auto cut = [&]() {
    tar_printf("Error in ZIP file format.\n");
    volume_state = 2;
    c->error_code = kTarUnexpectedEnd;
    return 0;
  };
  uint32_t got = tar_fread(h, 1, 4, this, "central header");
  if (got != 4) return cut();
  if (!zf::HasSignature(h, 4, zf::kCentralHeaderSignature)) {
    volume_state = 2;
    c->error_code = kTarEndOfFile;
    return 0;
  }
  if (tar_fread(h + 4, 1, 42, this, "central header") != 42) return cut();
  zf::CentralFileHeader ch;
  zf::ParseCentralFileHeader(h, sizeof h, &ch);
  encrypted = ch.flags & zf::kFlagEncrypted;
  if (encrypted && !ObtainPassword()) return 0;
  r->name_family = 1;
  r->link_name[0] = '\0';
  r->format_value = ch.version_needed;
  r->stored_size = ch.compressed_size;
  r->file_size = ch.uncompressed_size;
  r->dos_time = ch.time;
  r->dos_date = ch.date;
  r->date_time = zf::PackDosDateTime(ch.date, ch.time);
  r->part_offset = 0;
  r->attributes = ch.external_attributes & 0xFFFF;
  r->local_header_offset = uint32_t(offset_bias_) + ch.local_header_offset;
  r->header_position = r->local_header_offset;
  r->crc32 = ch.crc32;
  r->gp_flags = ch.flags;
  r->method = ch.method;
  r->disk_number = ch.disk_number_start;
  r->start_volume = int16_t(ch.disk_number_start);
  if (!MethodSupported(ch.method)) {
    tar_printf("Compression method %d not supported.\n", int(ch.method));
    volume_state = 2;
    c->error_code = kTarBadMethod;
    return 0;
  }
  tar_time_cvt(&r->time, ch.date, ch.time);
  if (ch.name_length > 255) {
    tar_printf("Error in ZIP file format.\n");
    return 0;
  }
  if (tar_fread(r->name, 1, ch.name_length, this, "name") != ch.name_length) return cut();
  r->name[ch.name_length] = '\0';
  tvplat::OemToAnsiText(r->name);
  tar_fseek(this, long(ch.extra_length) + ch.comment_length, 1);
  tar_changename_if_neccessary(r);
  r->encoding = (uint32_t(ch.method) + 1) << 16 | kEncodingReread;
  return FinishRecord(r, int32_t(r->local_header_offset));
}

int ZIPTARFILE::getfileinfo(TARFILEINFO* r) {
  if (mode & kModeCentral) return ReadCentralHeader(r);
  TAR_CONTEXT* c = tar_pEto();
  TarContinuation* k = member_list ? &member_list->continuation : nullptr;
  if (k && (k->state & 1) && !(k->state & 2)) return 0;
  int32_t position = int32_t(tar_ftell(this));
  if (k && (k->state & 3) == 3 && k->saved) {
    // This volume begins with the rest of the saved member.
    const TARFILEINFO& s = *k->saved;
    memcpy(r->name, s.name, sizeof r->name);
    memcpy(r->link_name, s.link_name, sizeof r->link_name);
    r->format_value = s.format_value;
    r->name_family = s.name_family;
    r->file_size = s.file_size;
    r->dos_time = s.dos_time;
    r->dos_date = s.dos_date;
    r->attributes = s.attributes;
    r->crc32 = s.crc32;
    r->gp_flags = s.gp_flags;
    r->method = s.method;
    r->date_time = s.date_time;
    r->time = s.time;
    r->local_header_offset = uint32_t(position);
    r->header_position = uint32_t(position);
    r->part_offset = k->bytes_read;
    r->stored_size = k->total_size - k->bytes_read;
    r->encoding = k->encoding;
    r->start_volume = int16_t(volume_number);
    return FinishRecord(r, position);
  }
  r->header_position = uint32_t(position);
  r->local_header_offset = uint32_t(position);
  uint8_t b[zf::kLocalHeaderSize];
  // A file that ends inside a header was cut: its members are not all here.
  auto cut = [&]() {
    if (!end_is_cut) {  // a volume of a set ends where its last member does
      volume_state = 2;
      c->error_code = kTarEndOfFile;
      return 0;
    }
    tar_printf("Error in ZIP file format.\n");
    volume_state = 2;
    c->error_code = kTarUnexpectedEnd;
    return 0;
  };
  uint32_t got = tar_fread(b, 1, 2, this, "signature");
  if (got != 2) return cut();
  if (b[0] != 'P' || b[1] != 'K') {
    if (!end_is_cut) return 0;
    tar_printf("Not eq LOCREM\n");
    volume_state = 2;
    c->error_code = kTarBadSignature;
    return 0;
  }
  got = tar_fread(b + 2, 1, 28, this, "local header");
  // An empty archive's end record stands where its first local header would.
  if (got >= 2 && ((b[2] == 1 && b[3] == 2) || (b[2] == 5 && b[3] == 6))) return AtCentral();
  if (got < 28) return cut();
  if (b[2] == 7 && b[3] == 8) {
    c->volume_mode = 1;
    memmove(b, b + 4, 26);
    if (tar_fread(b + 26, 1, 4, this, "local header") != 4) return cut();
  }
  zf::LocalFileHeader h;
  if (!zf::ParseLocalFileHeader(b, sizeof b, &h)) {
    tar_printf("Not eq LOCREM\n");
    c->error_code = kTarBadSignature;
    return 0;
  }
  if (!MethodSupported(h.method)) {
    tar_printf("Compression method %d not supported.\n", int(h.method));
    volume_state = 2;
    c->error_code = kTarBadMethod;
    return 0;
  }
  r->encoding = (uint32_t(h.method) + 1) << 16;
  if (h.name_length > 255) {
    tar_printf("Error in ZIP file format.\n");
    return 0;
  }
  if (tar_fread(r->name, 1, h.name_length, this, "name") != h.name_length) return cut();
  r->name[h.name_length] = '\0';
  tvplat::OemToAnsiText(r->name);
  tar_fseek(this, h.extra_length, 1);
  encrypted = h.flags & zf::kFlagEncrypted;
  if (encrypted && !ObtainPassword()) return 0;
  r->format_value = 1;
  r->name_family = 1;
  r->link_name[0] = '\0';
  r->stored_size = h.compressed_size;
  r->file_size = h.uncompressed_size;
  r->crc32 = h.crc32;
  if (h.flags & zf::kFlagDataDescriptor) {
    // The local header holds zeros: the central directory has the member's sizes and CRC.
    const CentralEntry* found = nullptr;
    if (LoadCentralDirectory())
      for (const CentralEntry& e : central_)
        if (uint32_t(offset_bias_) + e.local_header_offset == uint32_t(position)) found = &e;
    if (!found) {
      tar_printf("Error in ZIP file format.\n");
      volume_state = 2;
      c->error_code = kTarBadSignature;
      return 0;
    }
    r->stored_size = found->compressed_size;
    r->file_size = found->uncompressed_size;
    r->crc32 = found->crc32;
  }
  r->dos_time = h.time;
  r->dos_date = h.date;
  r->date_time = zf::PackDosDateTime(h.date, h.time);
  r->attributes = 0;
  r->part_offset = 0;
  r->gp_flags = h.flags;
  r->method = h.method;
  r->start_volume = int16_t(volume_number);
  tar_time_cvt(&r->time, h.date, h.time);
  tar_changename_if_neccessary(r);
  int finished = FinishRecord(r, int32_t(tar_ftell(this)));
  if (finished) ++local_members_;
  return finished;
}

// The local headers have led to the central directory: the walk's normal end, once the
// directory lists no member that the walk did not meet.
int ZIPTARFILE::AtCentral() {
  TAR_CONTEXT* c = tar_pEto();
  volume_state = 2;
  at_central = 1;
  c->error_code = kTarEndOfFile;
  if (end_is_cut) {
    end_is_cut = 0;
    long here = tar_ftell(this);
    if (LoadCentralDirectory() && central_.size() != local_members_) {
      tar_printf("Error in ZIP file format.\n");
      c->error_code = kTarBadSignature;
    }
    tar_fseek(this, here, 0);
  }
  return 0;
}

int ZIPTARFILE::skiptail(TARFILEINFO* r) {
  if (at_central) volume_state = 2;
  if (r && (r->gp_flags & zf::kFlagDataDescriptor) && !(r->encoding & kEncodingReread) &&
      (r->encoding & 0xFF) != kPartContinues) {
    // Step over the data descriptor: CRC and both sizes, with or without its signature.
    uint8_t sig[4];
    long at = tar_ftell(this);
    bool signed_record = tar_fread(sig, 1, 4, this, "data descriptor") == 4 &&
                         zf::HasSignature(sig, 4, zf::kDataDescriptorSignature);
    tar_fseek(this, at + long(signed_record ? zf::kDataDescriptorSize : zf::kDataDescriptorSize - 4), 0);
  }
  return 0;
}

void* ZIPTARFILE::get_expander() { return reinterpret_cast<void*>(&zip_expand_entry); }

intptr_t ZIPTARFILE::member_stream(intptr_t kind) {
  if (kind < 0) return kind;
  if (kind == 0 || kind == 1) return 1;  // a ZIP member is always read through the decoding stream
  // A member copied out of this archive passes through a copy stream when its bytes must be
  // decrypted or the copy encrypted.
  TAR_CONTEXT* c = tar_pEto();
  if (kind == 2 && g_copy_stream_maker && this != c->cur_archive && ((c->flags & kCtxPassword) || encrypted))
    return g_copy_stream_maker(this);
  return kind;
}

void zip_set_copy_stream_maker(zip_copy_stream_maker maker) { g_copy_stream_maker = maker; }

int ZIPTARFILE::expand(uintptr_t in, uintptr_t out, uintptr_t compressed_size, uintptr_t size, uintptr_t record) {
  return zip_expand_file(this, reinterpret_cast<FILE*>(in), reinterpret_cast<FILE*>(out), uint32_t(compressed_size),
                         uint32_t(size), reinterpret_cast<const TARFILEINFO*>(record));
}

namespace {

// The stored form of a member's name: "." elements dropped, in the OEM code page.
void StoredName(const TARFILEINFO* r, char* out, size_t size) {
  char joined[TAR_PATH] = ".";
  strcat_slash(joined, r->name, sizeof joined);
  drop_dot_elements(joined);
  tar_format(out, size, "%s", joined);
  for (char* p = out; *p; ++p)
    if (*p == '\\') *p = '/';  // ZIP names separate their folders with "/"
  tvplat::AnsiToOemText(out);
}

uint16_t VolumeDisk(const TAR_FILELIST* list) {
  int32_t v = list ? list->volume_number : 0;
  return uint16_t(v < 2 ? 0 : v - 2);
}

}  // namespace

int ZIPTARFILE::construct_header(TARFILEINFO* r, uint32_t, unsigned char** out) {
  TAR_CONTEXT* c = tar_pEto();
  r->date_time = zf::PackDosDateTime(uint16_t(r->dos_date), uint16_t(r->dos_time));
  char name[TAR_PATH];
  StoredName(r, name, sizeof name);
  if (r->part_offset != 0) return 0;
  bool marker = c->volume_mode && member_list && member_list->members.GetSize() == 0;
  if (out) r->local_header_offset = r->header_position + (marker ? 4 : 0);
  r->disk_number = VolumeDisk(member_list);
  zf::LocalFileHeader h;
  h.version_needed = r->method == zf::kMethodStored ? 10 : 20;
  h.flags = uint16_t(r->gp_flags);
  h.method = uint16_t(r->method);
  h.time = uint16_t(r->dos_time);
  h.date = uint16_t(r->dos_date);
  h.crc32 = r->crc32;
  h.compressed_size = r->stored_size;
  h.uncompressed_size = r->file_size;
  h.name_length = uint16_t(strlen(name));
  size_t length = (marker ? 4 : 0) + zf::kLocalHeaderSize + h.name_length;
  if (out) {
    unsigned char* p = static_cast<unsigned char*>(Malloc(length, "local header"));
    size_t at = 0;
    if (marker) {
      zf::StoreLeUInt32(p, zf::kSpanningMarker);
      at = 4;
    }
    at += zf::SerializeLocalFileHeader(h, p + at);
    memcpy(p + at, name, h.name_length);
    *out = p;
  }
  return int(length);
}

// The member's check is complete once its last part is copied: a member cut across volumes
// ends in a data descriptor (its header, on an earlier volume, said so); a whole member gets
// its CRC and sizes patched into its local header, which is still in this file.
int ZIPTARFILE::construct_tail(TARFILEINFO* r, uint32_t, unsigned char** out) {
  uint32_t type = r->encoding & 0xFF;
  bool last = type == kPartWhole || type == kPartLast;
  bool descriptor = last && (r->gp_flags & 8);
  if (!out) return descriptor ? 16 : 0;
  unsigned char* p = static_cast<unsigned char*>(Malloc(16, "tail"));
  *out = p;
  if (descriptor) {
    zf::StoreLeUInt32(p, zf::kDataDescriptorSignature);
    zf::StoreLeUInt32(p + 4, r->crc32);
    zf::StoreLeUInt32(p + 8, r->stored_size);
    zf::StoreLeUInt32(p + 12, r->file_size);
    return 16;
  }
  if (last && file && r->part_offset == 0) {
    unsigned char fields[12];
    zf::StoreLeUInt32(fields, r->crc32);
    zf::StoreLeUInt32(fields + 4, r->stored_size);
    zf::StoreLeUInt32(fields + 8, r->file_size);
    long at = ftell(file);
    fseek(file, long(r->local_header_offset) + 14, SEEK_SET);
    size_t n = fwrite(fields, 1, sizeof fields, file);
    fseek(file, at, SEEK_SET);
    if (n != sizeof fields) tar_pEto()->error_code = kTarWriteFailed;
  }
  return 0;
}

int ZIPTARFILE::write_last_block() {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* target = c->cur_archive ? c->cur_archive : this;
  FILE* f = target->file;
  if (!f || !member_list) return 0;
  long start = ftell(f);
  int count = member_list->members.GetSize();
  for (int i = 0; i < count; ++i) {
    const TARFILEINFO* r = member_list->At(i);
    char name[TAR_PATH];
    StoredName(r, name, sizeof name);
    zf::CentralFileHeader ch;
    ch.version_made_by = uint16_t(10 << 8 | 51);
    ch.version_needed = (r->method == zf::kMethodStored && !(r->gp_flags & zf::kFlagEncrypted)) ? 10 : 20;
    ch.flags = uint16_t(r->gp_flags);
    ch.method = uint16_t(r->method);
    ch.time = uint16_t(r->dos_time);
    ch.date = uint16_t(r->dos_date);
    ch.crc32 = r->crc32;
    ch.compressed_size = r->stored_size;
    ch.uncompressed_size = r->file_size;
    ch.name_length = uint16_t(strlen(name));
    ch.disk_number_start = uint16_t(r->disk_number);
    ch.internal_attributes = 1;
    ch.external_attributes = r->attributes;
    ch.local_header_offset = r->local_header_offset;
    uint8_t h[zf::kCentralHeaderSize];
    zf::SerializeCentralFileHeader(ch, h);
    fwrite(h, 1, sizeof h, f);
    fwrite(name, 1, ch.name_length, f);
  }
  {  // an archive with no members still ends in its end record, or no reader takes it
    zf::EndOfCentralDir e;
    e.this_disk = e.central_dir_disk = VolumeDisk(member_list);
    e.entries_this_disk = e.entries_total = uint16_t(count);
    e.central_dir_size = uint32_t(ftell(f) - start);
    e.central_dir_offset = uint32_t(start);
    e.comment_length = uint16_t(archive_comment.size() < 0xFFFF ? archive_comment.size() : 0xFFFF);
    uint8_t h[zf::kEndRecordSize];
    zf::SerializeEndOfCentralDir(e, h);
    fwrite(h, 1, sizeof h, f);
    fwrite(archive_comment.data(), 1, e.comment_length, f);
  }
  return 0;
}
