// zip_copy_stream.h -- the stream through which a ZIP member is copied out of an encrypted
// archive, or into an archive that is to be encrypted, through a temporary file: with the
// context's password set (flag 8) every copy is encrypted with it, an encrypted member first
// decrypted with the source archive's; without it each member's bytes stay as they are stored.
#pragma once

#include <cstdint>

#include "installer/engine/streams/tar_stream.h"
#include "installer/engine/zip/ziptarfile.h"

class ZIP_COPY_STREAM : public TAR_LZT_STREAM {
 public:
  // archive: the source archive the member is copied out of.
  explicit ZIP_COPY_STREAM(TARFILE* archive) : TAR_LZT_STREAM(archive, archive) {}
  ~ZIP_COPY_STREAM() override;
  // Makes the copy in the temporary file ("cpyXXXXX"): 1 when it is ready, else 0. The record's
  // stored size and encryption bit then describe the copy.
  int open_read() override;
  // Copies n bytes of the copy from the part offset into archive. A member being extracted
  // through the stream is gathered as the expanding stream does.
  int copy(TARFILE* archive, uint32_t n, const char* label) override;
  // Closes and removes the copy's temporary file: 0. Extracting: finishes the member as the
  // expanding stream does.
  int close() override;

  enum : uint32_t { kDecrypt = 0x10, kEncrypt = 0x20, kTempMade = 0x1000 };
  int32_t opened = 0;
  uint32_t copy_mode = 0;
  char temp_name[256] = "";

 private:
  void DropCopy();
};

// The ZIP class's maker of its copy streams (zip_set_copy_stream_maker): a new stream on the
// archive, as member_stream answers it.
intptr_t zip_make_copy_stream(ZIPTARFILE* archive);
