// zip_expand.h -- expanding one ZIP member: the expansion state, the process-wide CRC-32
// register, the traditional PKWARE encryption, the password and CRC checks, the dispatch to
// the stored copy, unshrink, explode and inflate, and the 32,768-byte output window.
//
// The decoders are the suite's own: inflate from shared/codec, explode and unshrink from the
// unzip engine's portable codec. This layer gives them the engine's input (decrypted, counted
// for progress) and output (the window, its CRC and the retried writes).
#pragma once

#include <cstdint>
#include <cstdio>

class TARFILE;
struct TARFILEINFO;

constexpr uint32_t kOutputWindowSize = 32768;

// A sequential stream for callers that hold a member's bytes and its target as streams.
class TarSequentialStream {
 public:
  virtual ~TarSequentialStream() = default;
  // Up to n bytes into buffer; *got receives how many (0 at the end).
  virtual int Read(void* buffer, uint32_t n, uint32_t* got) = 0;
  // All n bytes, or a failure (non-zero).
  virtual int Write(const void* buffer, uint32_t n) = 0;
};

struct ZIP_EXPAND_STATE {
  FILE* in_file = nullptr;
  FILE* out_file = nullptr;  // TAR_COUNTING_FILE: counted, not written
  TarSequentialStream* in_stream = nullptr;
  TarSequentialStream* out_stream = nullptr;
  uint32_t crc = 0;
  int32_t count_input = 0;
  uint32_t keys[3] = {0, 0, 0};
  uint8_t window[kOutputWindowSize];
  uint32_t window_used = 0;
  int32_t csize_total = 0;
  int32_t usize = 0;
  int32_t csize_left = 0;
  uint16_t gp_flags = 0;
  int32_t decrypting = 0;
  bool write_failed = false;  // a write was given up: the member ends, the run fails
  uint32_t produced = 0;      // bytes the decoder has handed out
  bool oversize = false;      // it went past usize: the member is damaged, the rest unread
};

// What became of one member's expansion.
enum ExpandResult : int {
  kExpandOk = 0,
  kExpandBadPassword = 1,  // "Incorrect passwd.": nothing written
  kExpandBadData = 2,      // CRC-32 differs, or the decoder found the data damaged
  kExpandWriteFailed = 3,  // a write was given up (error code 6 stays set)
  kExpandNoMethod = 5,     // a method this engine does not read
};

// The CRC-32 of ZIP (reflected 0xEDB88320), one running register for the process. No buffer:
// resets the register and returns 0; a buffer: runs the register over it and returns the CRC
// of everything since the reset.
uint32_t crc32_update(const void* buffer, uint32_t length);
// One step of the CRC table, as the encryption's key update uses it.
uint32_t crc32_byte(uint32_t crc, uint8_t byte);

// The traditional PKWARE encryption over three keys.
void zcrypt_init(uint32_t keys[3], const char* password);
void zcrypt_update(uint32_t keys[3], uint8_t plain);
uint8_t zcrypt_key_byte(const uint32_t keys[3]);
uint8_t zcrypt_decrypt(uint32_t keys[3], uint8_t byte);
uint8_t zcrypt_encrypt(uint32_t keys[3], uint8_t byte);
// Twelve header bytes for a member whose check byte is check (the CRC's high byte).
void zcrypt_make_header(uint32_t keys[3], const char* password, uint8_t check, uint8_t header[12]);
void zcrypt_take_header(uint32_t keys[3], const char* password, const uint8_t header[12]);

// The byte an encryption header must end with: the high byte of the DOS time for a member with
// a data descriptor (its CRC was not known when the header was made), else the CRC's high byte.
uint8_t zcrypt_check_byte(const TARFILEINFO* record);

// Expands the member described by record with the state's input and output, checking its
// password and CRC. password: the archive's. Messages go through the engine; a failure is
// counted in the context's member_failures. The state's own fields are not freed here.
int zip_expand(const char* password, ZIP_EXPAND_STATE* state, const TARFILEINFO* record);

// Expands from in (the member's stored bytes, from its current position) into out: the
// archive's expand operation. Progress runs over the uncompressed size.
int zip_expand_file(TARFILE* archive, FILE* in, FILE* out, uint32_t compressed_size, uint32_t size,
                    const TARFILEINFO* record);

// The same over two sequential streams, without progress.
int zip_expand_entry(void* ignored, TarSequentialStream* in, TarSequentialStream* out, const TARFILEINFO* record,
                     const char* password);

// Adds count bytes of the window to the CRC and writes them (retrying on request).
int flush_output_window(ZIP_EXPAND_STATE* state, uint32_t count);
