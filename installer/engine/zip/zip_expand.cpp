// zip_expand.cpp -- one member's expansion: checks, decryption, decoders and the output window.
#include "installer/engine/zip/zip_expand.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engines/unzip/codec/explode.h"
#include "engines/unzip/codec/unshrink.h"
#include "installer/engine/archive/tar_reboot.h"
#include "installer/engine/archive/tarfile.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tar_progress.h"
#include "shared/codec/inflate.h"

namespace {

uint32_t g_crc_table[256];
bool g_crc_table_ready = false;
uint32_t g_crc_register = 0xFFFFFFFFu;

const uint32_t* CrcTable() {
  if (!g_crc_table_ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      g_crc_table[n] = c;
    }
    g_crc_table_ready = true;
  }
  return g_crc_table;
}

// Methods by the high half of the encoding word: the method plus one.
constexpr uint32_t kEncStored = 1, kEncShrunk = 2, kEncImploded = 7, kEncDeflated = 9;

// The member's stored bytes: at most csize_left of them, decrypted, counted for progress.
class StateSource : public tk::codec::ByteSource {
 public:
  explicit StateSource(ZIP_EXPAND_STATE* s) : s_(s) {}
  size_t Read(uint8_t* dst, size_t max) override {
    if (s_->csize_left <= 0) return 0;
    size_t want = max < size_t(s_->csize_left) ? max : size_t(s_->csize_left);
    size_t got = 0;
    if (s_->in_file) {
      got = fread(dst, 1, want, s_->in_file);
    } else if (s_->in_stream) {
      uint32_t g = 0;
      s_->in_stream->Read(dst, uint32_t(want), &g);
      got = g;
    }
    if (got == 0) {
      s_->csize_left = 0;  // the stored bytes ended early: the CRC check tells
      return 0;
    }
    s_->csize_left -= int32_t(got);
    if (s_->decrypting)
      for (size_t i = 0; i < got; ++i) dst[i] = zcrypt_decrypt(s_->keys, dst[i]);
    if (s_->count_input) tar_progress_advance(int32_t(got));
    return got;
  }
  uint32_t CompressedSize() const override {
    return uint32_t(s_->csize_total) - (s_->decrypting ? 12u : 0u);
  }

 private:
  ZIP_EXPAND_STATE* s_;
};

// Gathers the decoders' output in the state's window and flushes it each time it fills.
class WindowSink : public tk::codec::OutputSink {
 public:
  explicit WindowSink(ZIP_EXPAND_STATE* s) : s_(s) {}
  bool Write(const uint8_t* data, size_t len) override {
    // Nothing past the stated size is kept: a member that expands beyond it is damaged, and
    // going on would fill the disk before the CRC could tell.
    if (len > uint32_t(s_->usize) - s_->produced) {
      s_->oversize = true;
      return false;
    }
    s_->produced += uint32_t(len);
    while (len) {
      size_t room = kOutputWindowSize - s_->window_used;
      size_t take = len < room ? len : room;
      memcpy(s_->window + s_->window_used, data, take);
      s_->window_used += uint32_t(take);
      data += take;
      len -= take;
      if (!FlushIfFull()) return false;
    }
    return true;
  }

  // A member whose stated size fits the window's free part is decoded straight into it, with no
  // window of the decoder's own; the room ends at the stated size, past which nothing is kept.
  // Larger members keep the decoder's window, which comes in one block with its working memory.
  uint8_t* Lend(size_t* room) override {
    const uint32_t left = uint32_t(s_->usize) - s_->produced;
    if (left == 0 || left > kOutputWindowSize - s_->window_used) return nullptr;
    *room = left;
    return s_->window + s_->window_used;
  }
  bool Filled(size_t len) override {
    s_->produced += uint32_t(len);
    s_->window_used += uint32_t(len);
    return FlushIfFull();
  }

 private:
  bool FlushIfFull() {
    if (s_->window_used < kOutputWindowSize) return true;
    const uint32_t n = s_->window_used;
    s_->window_used = 0;
    return flush_output_window(s_, n) == 0;
  }

  ZIP_EXPAND_STATE* s_;
};

// Frees whatever a decoder left allocated when the engine's abort passed through it.
class TrackingAllocator : public tk::codec::Allocator {
 public:
  ~TrackingAllocator() override {
    for (void* b : blocks_) free(b);
  }
  void* Allocate(size_t size) override {
    void* p = malloc(size);
    if (p) blocks_.push_back(p);
    return p;
  }
  void Free(void* block) override {
    if (!block) return;
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i] == block) {
        blocks_[i] = blocks_.back();
        blocks_.pop_back();
        break;
      }
    free(block);
  }

 private:
  std::vector<void*> blocks_;
};

class NoMessages : public tk::unzip::MessageSink {
 public:
  void Show(int, const char*) override {}
};

// Runs the member's decoder; true when it reported no damage.
bool RunDecoder(ZIP_EXPAND_STATE* s, uint32_t method) {
  StateSource in(s);
  WindowSink out(s);
  TrackingAllocator alloc;
  NoMessages messages;
  tk::unzip::DecoderIo io{in, out, alloc, messages};
  int r = 0;
  switch (method) {
    case kEncStored: {
      uint8_t piece[4096];
      size_t got;
      while ((got = in.Read(piece, sizeof piece)) != 0)
        if (!out.Write(piece, got)) return false;
      return true;
    }
    case kEncShrunk:
      r = tk::unzip::UnshrinkMember(io);
      return r == tk::unzip::kUnshrinkOk;
    case kEncImploded:
      r = tk::unzip::Explode(io, s->gp_flags, uint32_t(s->usize));
      return r == tk::unzip::kExplodeOk || r == tk::unzip::kExplodeLeftOver;
    case kEncDeflated:
      r = tk::codec::Inflate(in, out, alloc);
      return r == tk::codec::kInflateOk;
    default:
      return false;
  }
}

void Fail() { tar_pEto()->member_failures++; }

}  // namespace

uint32_t crc32_byte(uint32_t crc, uint8_t byte) { return CrcTable()[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

uint32_t crc32_update(const void* buffer, uint32_t length) {
  if (!buffer) {
    g_crc_register = 0xFFFFFFFFu;
    return 0;
  }
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  const uint32_t* t = CrcTable();
  uint32_t c = g_crc_register;
  for (uint32_t i = 0; i < length; ++i) c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  g_crc_register = c;
  return ~c;
}

// Encryption, as PKWARE's application note defines it.
void zcrypt_update(uint32_t k[3], uint8_t plain) {
  k[0] = crc32_byte(k[0], plain);
  k[1] = (k[1] + (k[0] & 0xFF)) * 134775813u + 1;
  k[2] = crc32_byte(k[2], uint8_t(k[1] >> 24));
}

void zcrypt_init(uint32_t k[3], const char* password) {
  k[0] = 0x12345678u;
  k[1] = 0x23456789u;
  k[2] = 0x34567890u;
  for (const char* p = password ? password : ""; *p; ++p) zcrypt_update(k, uint8_t(*p));
}

uint8_t zcrypt_key_byte(const uint32_t k[3]) {
  uint32_t t = (k[2] & 0xFFFF) | 2;
  return uint8_t(((t * (t ^ 1)) >> 8) & 0xFF);
}

uint8_t zcrypt_decrypt(uint32_t k[3], uint8_t byte) {
  uint8_t plain = uint8_t(zcrypt_key_byte(k) ^ byte);
  zcrypt_update(k, plain);
  return plain;
}

uint8_t zcrypt_encrypt(uint32_t k[3], uint8_t byte) {
  uint8_t key = zcrypt_key_byte(k);
  zcrypt_update(k, byte);
  return uint8_t(key ^ byte);
}

void zcrypt_make_header(uint32_t k[3], const char* password, uint8_t check, uint8_t header[12]) {
  zcrypt_init(k, password);
  srand(unsigned(time(nullptr)));
  for (int i = 0; i < 11; ++i) header[i] = zcrypt_encrypt(k, uint8_t(rand()));
  header[11] = zcrypt_encrypt(k, check);
}

void zcrypt_take_header(uint32_t k[3], const char* password, const uint8_t header[12]) {
  zcrypt_init(k, password);
  for (int i = 0; i < 12; ++i) zcrypt_decrypt(k, header[i]);
}

uint8_t zcrypt_check_byte(const TARFILEINFO* r) {
  if (r->gp_flags & 0x08) return uint8_t(r->dos_time >> 8);
  return uint8_t(r->crc32 >> 24);
}

int flush_output_window(ZIP_EXPAND_STATE* s, uint32_t count) {
  if (count == 0) return 0;
  s->crc = crc32_update(s->window, count);
  if (s->out_file) {
    uint32_t status = 0;
    uint32_t flags = kWriteRetry | (s->count_input ? 0 : kWriteProgress);
    int32_t wrote = tar_zfwrite(s->window, 1, count, s->out_file, "output", flags, &status);
    if (wrote != int32_t(count)) {
      tar_pEto()->error_code = kTarWriteFailed;
      s->write_failed = true;
      return -1;
    }
    return 0;
  }
  if (s->out_stream) {
    if (s->out_stream->Write(s->window, count) != 0) {
      tar_pEto()->error_code = kTarWriteFailed;
      s->write_failed = true;
      return -1;
    }
    if (!s->count_input) tar_progress_advance(int32_t(count));
  }
  return 0;
}

int zip_expand(const char* password, ZIP_EXPAND_STATE* s, const TARFILEINFO* r) {
  uint32_t method = r->encoding >> 16;
  if (method != kEncStored && method != kEncShrunk && method != kEncImploded && method != kEncDeflated) {
    tar_printf("Compression method %d not supported.\n", int(method) - 1);
    Fail();
    return kExpandNoMethod;
  }
  bool decoded = false;
  try {
    if (r->gp_flags & 0x01) {
      zcrypt_init(s->keys, password);
      uint8_t header[12];
      uint32_t got = 0;
      StateSource raw(s);  // not yet decrypting: the header is decrypted here
      while (got < 12) {
        size_t n = raw.Read(header + got, 12 - got);
        if (!n) break;
        got += uint32_t(n);
      }
      uint8_t last = 0;
      for (uint32_t i = 0; i < got; ++i) last = zcrypt_decrypt(s->keys, header[i]);
      if (got < 12 || last != zcrypt_check_byte(r)) {
        tar_printf("%s", tar_message("Incorrect passwd.\n", 11));
        Fail();
        return kExpandBadPassword;
      }
      s->decrypting = 1;  // csize_left has lost the header's 12 bytes as they were read
    }
    crc32_update(nullptr, 0);
    s->crc = 0;
    s->window_used = 0;
    decoded = RunDecoder(s, method) && !s->oversize;
    if (!s->write_failed && !s->oversize && s->window_used) {
      uint32_t n = s->window_used;
      s->window_used = 0;
      flush_output_window(s, n);
    }
  } catch (const TarAbort&) {
    Fail();
    throw;  // a cancel ends the run, not only this member
  }
  if (s->write_failed) {
    Fail();
    return kExpandWriteFailed;
  }
  if (s->oversize) {
    tar_printf("Damaged data in %s.\n", r->name);
    Fail();
    return kExpandBadData;
  }
  if (s->crc != r->crc32) {
    tar_printf("CRC check failed for %s [0x%lx <> 0x%lx]\n", r->name, (unsigned long)s->crc,
               (unsigned long)r->crc32);
    Fail();
    return kExpandBadData;
  }
  if (!decoded) {
    tar_printf("Damaged data in %s.\n", r->name);
    Fail();
    return kExpandBadData;
  }
  return kExpandOk;
}

int zip_expand_file(TARFILE* archive, FILE* in, FILE* out, uint32_t compressed_size, uint32_t size,
                    const TARFILEINFO* r) {
  // Freed however the expansion ends, a cancel too.
  std::unique_ptr<ZIP_EXPAND_STATE> owned(new ZIP_EXPAND_STATE);
  ZIP_EXPAND_STATE* s = owned.get();
  s->in_file = in;
  s->out_file = out;
  s->csize_total = int32_t(compressed_size);
  s->usize = int32_t(size);
  s->csize_left = int32_t(compressed_size);
  s->gp_flags = uint16_t(r->gp_flags);
  tar_progress_begin(int32_t(size));
  tar_progress_status(tar_message("Expanding %s ...", 16), r->name);
  return zip_expand(archive ? archive->password : "", s, r);
}

int zip_expand_entry(void*, TarSequentialStream* in, TarSequentialStream* out, const TARFILEINFO* r,
                     const char* password) {
  // Freed however the expansion ends, a cancel too.
  std::unique_ptr<ZIP_EXPAND_STATE> owned(new ZIP_EXPAND_STATE);
  ZIP_EXPAND_STATE* s = owned.get();
  s->in_stream = in;
  s->out_stream = out;
  s->csize_total = int32_t(r->stored_size);
  s->usize = int32_t(r->file_size);
  s->csize_left = int32_t(r->stored_size);
  s->gp_flags = uint16_t(r->gp_flags);
  return zip_expand(password, s, r);
}
