// zip_copy_stream.cpp -- a ZIP member copied through a temporary file, decrypted and encrypted
// on the way as the source and the target archive ask.
#include "installer/engine/streams/zip_copy_stream.h"

#include <cstdio>
#include <cstring>

#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/zip/zip_expand.h"

// A member being extracted through the stream is not expanded by its deletion: the expanding
// stream's destructor removes what was gathered.
ZIP_COPY_STREAM::~ZIP_COPY_STREAM() {
  if (opened) DropCopy();
}

int ZIP_COPY_STREAM::open_read() {
  TAR_CONTEXT* c = tar_pEto();
  TARFILE* from = archive_;
  DropCopy();
  copy_mode = 0;
  // A member keeps its own form: only a password the caller gave for the copy encrypts it, and
  // an encrypted member is decrypted only to be encrypted again with that one. Without it, its
  // stored bytes are copied as they are.
  if (c->flags & kCtxPassword) copy_mode |= kEncrypt;
  if ((gp_flags & 1) && (copy_mode & kEncrypt)) copy_mode |= kDecrypt;
  FILE* in = tvplat::OpenFile(from->get_name(), "rb");
  if (!in || fseek(in, long(data_position), SEEK_SET) != 0) {
    if (in) fclose(in);
    c->error_code = kTarOpenFailed;
    return 0;
  }
  uint32_t left = stored_size;
  uint32_t in_keys[3], out_keys[3];
  if (copy_mode & kDecrypt) {
    uint8_t header[12];
    if (left < 12 || fread(header, 1, 12, in) != 12) {
      fclose(in);
      c->error_code = kTarUnexpectedEnd;
      return 0;
    }
    left -= 12;
    zcrypt_take_header(in_keys, from->password, header);
  }
  tar_temp_name(temp_name, "cpyXXXXX");
  file = tvplat::OpenFile(temp_name, "wb+");
  if (!file) {
    fclose(in);
    tar_printf("Error opening temporary file %s\n", temp_name);
    c->error_code = kTarOpenFailed;
    return 0;
  }
  copy_mode |= kTempMade;
  opened = 1;
  uint32_t written = 0;
  bool ok = true;
  if (copy_mode & kEncrypt) {
    uint8_t header[12];
    zcrypt_make_header(out_keys, c->password, zcrypt_check_byte(this), header);
    ok = fwrite(header, 1, 12, file) == 12;
    written += 12;
  }
  unsigned char piece[16000];
  while (ok && left) {
    uint32_t want = left < sizeof piece ? left : uint32_t(sizeof piece);
    size_t got = fread(piece, 1, want, in);
    if (got == 0) {
      c->error_code = kTarUnexpectedEnd;  // the source archive ends inside the member
      ok = false;
      break;
    }
    for (size_t i = 0; i < got; ++i) {
      if (copy_mode & kDecrypt) piece[i] = zcrypt_decrypt(in_keys, piece[i]);
      if (copy_mode & kEncrypt) piece[i] = zcrypt_encrypt(out_keys, piece[i]);
    }
    if (fwrite(piece, 1, got, file) != got) {
      c->error_code = kTarWriteFailed;
      ok = false;
    }
    left -= uint32_t(got);
    written += uint32_t(got);
  }
  fclose(in);
  if (!ok || fflush(file) != 0 || fseek(file, 0, SEEK_SET) != 0) {
    if (c->error_code <= kTarEndOfFile) c->error_code = kTarWriteFailed;
    DropCopy();
    return 0;
  }
  stored_size = written;
  if (copy_mode & kEncrypt) gp_flags |= 1u;
  source = true;
  return 1;
}

int ZIP_COPY_STREAM::copy(TARFILE* archive, uint32_t n, const char* label) {
  if (!opened) return TAR_LZT_STREAM::copy(archive, n, label);  // extracting
  if (!file || !source) return -1;
  return tar_copy_stored(file, long(part_offset), n, archive, label, name);
}

int ZIP_COPY_STREAM::close() {
  if (!opened) return TAR_LZT_STREAM::close();  // extracting: the member finished
  DropCopy();
  return 0;
}

void ZIP_COPY_STREAM::DropCopy() {
  if (file && file != TAR_COUNTING_FILE) fclose(file);
  file = nullptr;
  source = false;
  if (opened && (copy_mode & kTempMade)) tar_remove_readonly(temp_name);
  copy_mode &= ~uint32_t(kTempMade);
  opened = 0;
}

intptr_t zip_make_copy_stream(ZIPTARFILE* archive) {
  return reinterpret_cast<intptr_t>(static_cast<TAR_FILE_STREAM*>(new ZIP_COPY_STREAM(archive)));
}
