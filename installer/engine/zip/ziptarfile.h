// ziptarfile.h -- ZIPTARFILE, the engine's archive class for ZIP archives: recognition (plain,
// behind a program, spanned), member headers from the local headers or the central
// directory, continued members, the archive's password, and local headers and the central
// directory for writing.
#pragma once

#include <cstdint>
#include <vector>

#include "installer/engine/archive/tarfile.h"

class ZIPTARFILE : public TARFILE {
 public:
  ZIPTARFILE();
  const TRuntimeClass* GetRuntimeClass() const override;
  static const TRuntimeClass class_record;

  void set_stream(TAR_FILELIST* list) override;
  void copyto(TARFILE* target) override;
  int is_file() override;
  int getfileinfo(TARFILEINFO* record) override;
  int skiptail(TARFILEINFO* record) override;
  int resync() override { return 0; }
  int construct_header(TARFILEINFO* record, uint32_t part_size, unsigned char** out) override;
  int construct_tail(TARFILEINFO* record, uint32_t part_size, unsigned char** out) override;
  int write_last_block() override;
  intptr_t member_stream(intptr_t kind) override;
  void* get_expander() override;  // zip_expand_entry, for callers holding sequential streams
  int encode(uintptr_t, uintptr_t, uintptr_t, uintptr_t) override { return 0; }
  // (input file, output file, compressed size, size, member record) -> an ExpandResult.
  int expand(uintptr_t in, uintptr_t out, uintptr_t compressed_size, uintptr_t size, uintptr_t record) override;

  int32_t encrypted = 0;
  int32_t at_central = 0;
  // this disk, central directory's disk, entries here, entries in all, size, offset, comment length
  int32_t end_record[7] = {0, 0, 0, 0, 0, 0, 0};

 private:
  struct CentralEntry {
    uint32_t local_header_offset, crc32, compressed_size, uncompressed_size;
  };
  bool FindEndRecord();
  int32_t FindArchiveBehindProgram();
  bool AskForDisk(const char* question);
  bool ObtainPassword();
  bool LoadCentralDirectory();
  int FinishRecord(TARFILEINFO* r, int32_t data_start);
  int ReadCentralHeader(TARFILEINFO* r);
  int AtCentral();
  void ReadLocally();

  int32_t end_position_ = -1;  // where the end record was found
  int32_t offset_bias_ = 0;    // file offset of the archive's offset 0
  bool central_loaded_ = false;
  std::vector<CentralEntry> central_;
  size_t local_members_ = 0;  // members met by the local headers' walk
};

// The copy stream that member_stream hands out for kind 2 is a member stream (streams/
// zip_copy_stream.h), made by the layer above: it hands its maker down when the engine opens
// (tarObject). The maker returns the stream as member_stream answers it.
typedef intptr_t (*zip_copy_stream_maker)(ZIPTARFILE* archive);
void zip_set_copy_stream_maker(zip_copy_stream_maker maker);
