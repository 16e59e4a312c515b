// tar_stream.cpp -- the plain and the expanding member stream, restart names and temporary names.
#include "installer/engine/streams/tar_stream.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/base/osdep.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"
#include "installer/engine/zip/zip_expand.h"

namespace {

void Fail() { tar_pEto()->member_failures++; }

// The file in which the parts of a member continued on the next volume gather. Each volume's
// traversal makes its own streams, so the name has to outlive the stream that began it.
char g_continued[TAR_PATH] = "";

// Writes the number over the last five characters of name, as five digits.
void Renumber(char* name, unsigned number) {
  size_t n = strlen(name);
  if (n < 5) return;
  char digits[8];
  snprintf(digits, sizeof digits, "%05u", number % 100000u);
  memcpy(name + n - 5, digits, 5);
}

unsigned NumberAtEnd(const char* name) {
  size_t n = strlen(name);
  if (n < 5) return 0;
  return unsigned(strtoul(name + n - 5, nullptr, 10));
}

// Finds a free name by counting the number at the end of buffer up.
void CountUpWhileTaken(char* buffer) {
  for (int guard = 0; guard < 100000 && tar_fileexist(buffer); ++guard) Renumber(buffer, NumberAtEnd(buffer) + 1);
}

}  // namespace

TAR_FILE_STREAM::TAR_FILE_STREAM(TARFILE* archive) : archive_(archive) {
  tar_init_fileinfo(this);
  source_archive = archive;
}

TAR_FILE_STREAM::~TAR_FILE_STREAM() {
  if (file && file != TAR_COUNTING_FILE) fclose(file);
}

void TAR_FILE_STREAM::take(const TARFILEINFO& record) {
  static_cast<TARFILEINFO&>(*this) = record;
  ops = this;
  source_archive = archive_;
}

int TAR_FILE_STREAM::open_read() {
  file = tvplat::OpenFile(name, "rb");
  source = file != nullptr;
  return file ? 1 : 0;
}

int TAR_FILE_STREAM::open(const char* mode) {
  if (!strcmp(mode, "f")) {
    file = TAR_COUNTING_FILE;
    return 1;
  }
  file = tvplat::OpenFile(name, mode);
  return file ? 1 : 0;
}

int TAR_FILE_STREAM::copy(TARFILE* archive, uint32_t n, const char* label) {
  if (!file) return -1;
  if (source) {
    if (fseek(file, long(part_offset), SEEK_SET) != 0) return -1;
    // Compressed bytes: the CRC-32 is the encoder's, of the file's own bytes.
    bool sum = !(encoding & kEncodingEncoded);
    if (part_offset == 0 && sum) crc32 = 0;
    tar_progress_status(tar_message("Copying %s ...", 12), name);
    unsigned char buffer[16384];
    uint32_t crc = ~crc32;
    for (uint32_t left = n; left;) {
      uint32_t want = left < sizeof buffer ? left : uint32_t(sizeof buffer);
      size_t got = fread(buffer, 1, want, file);
      if (got == 0) {
        tar_pEto()->error_code = 4;  // the file is shorter than when it was found
        return -1;
      }
      if (sum)
        for (size_t i = 0; i < got; ++i) crc = crc32_byte(crc, buffer[i]);
      if (zfwrite(buffer, 1, uint32_t(got), archive->file, label) != got) return -1;
      left -= uint32_t(got);
      tar_progress_advance(int32_t(got));  // the bar moves, and a cancel is seen, while writing
    }
    if (sum) crc32 = ~crc;
    return 0;
  }
  if (file != TAR_COUNTING_FILE) fseek(file, long(part_offset), SEEK_SET);
  tar_progress_begin(int32_t(n));
  tar_progress_status(tar_message("Copying %s ...", 12), name);
  return tar_copy_data(archive, file, n, label, tar_archive_reader);
}

int TAR_FILE_STREAM::close() {
  if (file && file != TAR_COUNTING_FILE) fclose(file);
  file = nullptr;
  return 0;
}

// The expanding stream.
TAR_LZZ_STREAM::~TAR_LZZ_STREAM() {
  if (file && file != TAR_COUNTING_FILE) {
    fclose(file);
    if (temp_made_ && (for_reading_ || for_writing_)) tvplat::RemoveFile(temp_name_);
  }
  file = nullptr;
}

void tar_drop_continued() {
  if (!g_continued[0]) return;
  tvplat::RemoveFile(g_continued);
  g_continued[0] = '\0';
}

void TAR_LZZ_STREAM::MakeTempName() {
  if (temp_made_) return;
  tar_temp_name(temp_name_, stem_);
  temp_made_ = true;
}

void TAR_LZZ_STREAM::DropTemp() {
  if (file && file != TAR_COUNTING_FILE) fclose(file);
  file = nullptr;
  tvplat::RemoveFile(temp_name_);
}

int TAR_LZZ_STREAM::open_read() {
  TAR_CONTEXT* c = tar_pEto();
  MakeTempName();
  for_reading_ = true;  // close then removes the temporary file, whatever the last open was
  for_writing_ = false;
  source = false;
  refused = false;
  FILE* in = tvplat::OpenFile(name, "rb");
  if (!in) return 0;
  file = tvplat::OpenFile(temp_name_, "wb+");
  if (!file) {
    fclose(in);
    tar_printf("Error opening temporary file %s\n", temp_name_);
    tar_printf("Check TEMP or TMP environment variable.\n");
    c->error_code = kTarOpenFailed;
    refused = true;
    return 0;
  }
  TARFILE* a = static_cast<TARFILE*>(source_archive);
  uint32_t old_size = file_size;
  int encoded;
  try {
    encoded = a ? a->encode(uintptr_t(in), uintptr_t(file), file_size, uintptr_t(static_cast<TARFILEINFO*>(this))) : 0;
  } catch (...) {
    fclose(in);
    DropTemp();
    throw;
  }
  fclose(in);
  // No encoder (or one that failed) leaves nothing to store: adding the empty temporary file as
  // the encoded member would lose the file's data.
  long length = -1;
  if (encoded && fflush(file) == 0 && fseek(file, 0, SEEK_END) == 0) length = ftell(file);
  if (!encoded || length < 0 || ferror(file)) {
    DropTemp();
    tar_printf("Unable to compress %s for this archive.\n", name);
    if (c->error_code <= kTarEndOfFile) c->error_code = kTarBadMethod;
    refused = true;
    return 0;
  }
  file_size = old_size;
  stored_size = uint32_t(length);
  if (c->verbose) tar_printf("Done encoding %ld bytes to %ld\n", long(old_size), length);
  encoding |= kEncodingEncoded;
  rewind(file);
  source = true;
  return file ? 1 : 0;
}

int TAR_LZZ_STREAM::open(const char* mode) {
  if (part_offset != 0 && g_continued[0]) {
    tar_format(temp_name_, sizeof temp_name_, "%s", g_continued);
    temp_made_ = true;
  } else {
    MakeTempName();
  }
  for_writing_ = true;
  for_reading_ = false;
  bool exists = tar_fileexist(temp_name_) != 0;
  const char* m = mode;
  if (!strcmp(m, "wb+") && part_offset != 0 && exists) m = "rb+";
  if (!strcmp(m, "rb+") && !exists) m = "wb+";
  if (!strcmp(m, "f")) m = "wb+";  // testing still gathers the member to expand it
  file = tvplat::OpenFile(temp_name_, m);
  if (!file) {
    tar_printf("Error opening temporary file %s\n", temp_name_);
    tar_printf("Check TEMP or TMP environment variable.\n");
    return 0;
  }
  return 1;
}

int TAR_LZZ_STREAM::close() {
  if (!file) return for_writing_ ? 1 : 0;
  if (for_reading_) {
    DropTemp();
    source = false;
    return 0;
  }
  g_continued[0] = '\0';
  if (abandon) {
    fclose(file);
    file = nullptr;
    tvplat::RemoveFile(temp_name_);
    Fail();
    return 1;
  }
  uint32_t part = encoding & 0xFF;
  if (part != kPartWhole && part != kPartLast) {
    fclose(file);  // the next part, on the next volume, continues it
    file = nullptr;
    tar_format(g_continued, sizeof g_continued, "%s", temp_name_);
    return 0;
  }
  int result;
  try {
    result = Finish();
  } catch (const TarAbort&) {
    fclose(file);  // a cancel ends the run: nothing of this member stays behind
    file = nullptr;
    tvplat::RemoveFile(temp_name_);
    throw;
  }
  fclose(file);
  file = nullptr;
  tvplat::RemoveFile(temp_name_);
  return result;
}

// Expands the gathered member into a new file beside the target and puts that in its place.
int TAR_LZZ_STREAM::Finish() {
  TARFILE* a = static_cast<TARFILE*>(source_archive);
  fflush(file);
  rewind(file);
  uint32_t stored = part_offset + stored_size;
  if (a->mode & kModeTesting)
    return a->expand(uintptr_t(file), uintptr_t(TAR_COUNTING_FILE), stored, file_size, uintptr_t(static_cast<TARFILEINFO*>(this))) ? 1 : 0;
  char side[TAR_PATH];
  if (!tar_side_name(name, side)) {
    tar_printf("tveng: %s %s.\n", name, tar_error_table[kTarOverflow]);
    Fail();
    return 1;
  }
  FILE* out = tvplat::OpenFile(side, "wb+");
  if (!out) {
    tar_printf("%s", tar_format(side, sizeof side, tar_message("Unable to open: %s\n", 6), name));
    Fail();
    return 1;
  }
  int expanded;
  try {
    expanded = a->expand(uintptr_t(file), uintptr_t(out), stored, file_size, uintptr_t(static_cast<TARFILEINFO*>(this)));
  } catch (const TarAbort&) {
    fclose(out);
    tvplat::RemoveFile(side);
    throw;
  }
  if (fclose(out) != 0 && expanded == kExpandOk) {
    tar_pEto()->error_code = kTarWriteFailed;
    Fail();
    expanded = kExpandWriteFailed;
  }
  if (expanded != kExpandOk) {
    tvplat::RemoveFile(side);  // the old target, if any, stays as it was
    return 1;
  }
  char final_name[TAR_PATH];
  if (tar_install_file(side, name, final_name) != 0) return 1;
  tar_format(name, sizeof name, "%s", final_name);
  return 0;
}

int tar_install_file(const char* from, const char* target, char* final_name) {
  tar_format(final_name, TAR_PATH, "%s", target);
  for (;;) {
    if (tvplat::MoveOver(from, target) == 0) return 0;
    if (tar_fileexist(target) && tar_ask_replace(nullptr, target)) {
      char later[TAR_PATH];
      finfo_t a(target, 0);
      if (!tar_make_001_name(target, later, sizeof later)) {
        tar_printf("tveng: %s %s.\n", target, tar_error_table[kTarOverflow]);
        break;
      }
      finfo_t b(later, 0);
      // A target that already carries the restart name would be scheduled onto itself.
      if (!strcmp(a.fullspec[0] ? a.fullspec : target, b.fullspec[0] ? b.fullspec : later) ||
          !strcmp(target, later)) {
        tar_printf("Unable to replace %s: it is in use.\n", target);
        break;
      }
      if (tvplat::MoveOver(from, later) != 0) {
        tar_printf("%s", tar_format(later, sizeof later, tar_message("Unable to open: %s\n", 6), later));
        break;
      }
      if (tar_replace_at_reboot(later, target) != 0) {
        tvplat::RemoveFile(later);
        tar_pEto()->error_code = 0;  // counted below; the next member follows
        break;
      }
      tar_format(final_name, TAR_PATH, "%s", later);
      return 0;
    }
    char question[TAR_PATH + 64];
    tar_format(question, sizeof question, tar_message("Unable to open %s, retry ?", 2), target);
    if (!tar_ask_yn(question, nullptr)) break;
  }
  tvplat::RemoveFile(from);
  Fail();
  return 1;
}

TAR_FILE_STREAM* tar_new_stream(TARFILE* archive, int kind) {
  intptr_t k = archive->member_stream(kind);
  if (k == 0) return new TAR_FILE_STREAM(archive);
  if (k == 1) return new TAR_LZZ_STREAM(archive);
  if (k == 2) return new TAR_LZT_STREAM(archive, nullptr);
  if (k > 2) return reinterpret_cast<TAR_FILE_STREAM*>(k);  // a stream the archive made itself
  return nullptr;
}

int TAR_LZT_STREAM::open_read() {
  TARFILE* from = from_ ? from_ : static_cast<TARFILE*>(source_archive);
  source = false;
  if (!from) {
    tar_pEto()->error_code = kTarOpenFailed;
    return 0;
  }
  file = tvplat::OpenFile(from->get_name(), "rb");
  if (!file) {
    tar_pEto()->error_code = kTarOpenFailed;
    return 0;
  }
  source = true;
  return 1;
}

int TAR_LZT_STREAM::open(const char* mode) {
  plain_ = !strcmp(mode, "f");
  if (plain_) return TAR_FILE_STREAM::open(mode);
  return TAR_LZZ_STREAM::open(mode);
}

int TAR_LZT_STREAM::copy(TARFILE* archive, uint32_t n, const char* label) {
  if (!source) return TAR_FILE_STREAM::copy(archive, n, label);
  if (!file) return -1;
  return tar_copy_stored(file, long(data_position) + long(part_offset), n, archive, label, name);
}

int tar_copy_stored(FILE* file, long offset, uint32_t n, TARFILE* archive, const char* label, const char* name) {
  if (fseek(file, offset, SEEK_SET) != 0) return -1;
  tar_progress_status(tar_message("Copying %s ...", 12), name);
  unsigned char buffer[16384];
  for (uint32_t left = n; left;) {
    uint32_t want = left < sizeof buffer ? left : uint32_t(sizeof buffer);
    size_t got = fread(buffer, 1, want, file);
    if (got == 0) {
      tar_pEto()->error_code = kTarUnexpectedEnd;  // the old archive ends inside the member
      return -1;
    }
    if (zfwrite(buffer, 1, uint32_t(got), archive->file, label) != got) return -1;
    left -= uint32_t(got);
    tar_progress_advance(int32_t(got));
  }
  return 0;
}

// Doing nothing here would leave the gathered member unexpanded and its temporary file in TEMP.
int TAR_LZT_STREAM::close() {
  if (source || plain_ || !for_writing()) {
    source = false;
    return TAR_FILE_STREAM::close();
  }
  return TAR_LZZ_STREAM::close();
}

bool tar_make_001_name(const char* name, char* out, size_t size) {
  size_t n = strlen(name);
  size_t start = 0;
  for (size_t i = 0; i < n; ++i)
    if (is_path_separator(name[i]) || name[i] == ':') start = i + 1;
  const char* dot = strrchr(name + start, '.');
  size_t keep = dot ? size_t(dot - name) : n;
  if (keep + 5 > size) return false;
  memcpy(out, name, keep);
  memcpy(out + keep, ".001", 5);
  return true;
}

void tar_temp_name(char* buffer, const char* stem) {
  const char* folder = getenv("TEMP");
  if (!folder || !*folder) folder = getenv("TMP");
  if (!folder || !*folder) folder = "\\";
  tar_format(buffer, TAR_PATH, "%s", folder);
  if (!strcat_slash(buffer, stem ? stem : "lzzXXXXX", TAR_PATH)) tar_format(buffer, TAR_PATH, "%s", stem ? stem : "lzzXXXXX");
  size_t n = strlen(buffer);
  if (n >= 5) {
    char digits[16];
    snprintf(digits, sizeof digits, "%u", unsigned(tar_pEto()->thread_id % 10000u));
    memcpy(buffer + n - 5, digits, strlen(digits));
  }
  CountUpWhileTaken(buffer);
}

bool tar_side_name(const char* target, char* buffer) {
  char folder[TAR_PATH] = "";
  if (!dirsplit(target, folder, sizeof folder, nullptr, 0)) return false;
  int n = folder[0] ? snprintf(buffer, TAR_PATH, "%s\\tvz00000.new", folder) : snprintf(buffer, TAR_PATH, "tvz00000.new");
  if (n < 0 || size_t(n) >= TAR_PATH) return false;
  // Count in the digits before the extension.
  for (unsigned k = 0; k < 100000 && tar_fileexist(buffer); ++k) {
    char digits[8];
    snprintf(digits, sizeof digits, "%05u", k + 1);
    memcpy(buffer + n - 9, digits, 5);
  }
  return true;
}
