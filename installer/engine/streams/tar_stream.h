// tar_stream.h -- member streams: the plain file stream that copies a member's bytes into a
// file, the expanding stream that gathers a compressed member in a temporary file and expands
// it, once its last part has come, into a new file beside the target that then replaces the
// target (at the next restart when the target is in use), or compresses a file to be added,
// and the archive-to-archive stream that reads a member's stored bytes out of its archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "installer/engine/archive/tarfile.h"

class TAR_FILE_STREAM : public TARFILEINFO {
 public:
  explicit TAR_FILE_STREAM(TARFILE* archive);
  virtual ~TAR_FILE_STREAM();
  TAR_FILE_STREAM(const TAR_FILE_STREAM&) = delete;
  TAR_FILE_STREAM& operator=(const TAR_FILE_STREAM&) = delete;

  // Takes a member record's fields; the stream stays this archive's.
  void take(const TARFILEINFO& record);

  // Opens the record's file for reading as the source: 1 when ready, else 0. After it, copy
  // runs the other way: from the file into the archive.
  virtual int open_read();
  // "f": no file, the bytes are counted; otherwise opens the record's name with mode. 1 when
  // the stream has somewhere to write, else 0.
  virtual int open(const char* mode);
  // Copies n bytes of the archive into the stream's file from the record's part offset:
  // 0, or -1 with the context's error code set (4 the archive ended, 6 a write was given up).
  // A source stream (open_read) copies n bytes of its file from the part offset into the
  // archive instead, running the record's CRC-32 over them (from 0 at offset 0); a source
  // that ends early gives -1 with error code 4.
  virtual int copy(TARFILE* archive, uint32_t n, const char* label);
  // 0 when the member is where it belongs; non-zero when it was not written (counted).
  virtual int close();

  bool has_file() const { return file != nullptr; }
  // Whether the stream hands over a member's stored bytes as they are (method, flags, CRC and
  // sizes kept) instead of a file's bytes.
  virtual bool keeps_stored_form() const { return false; }

  FILE* file = nullptr;
  bool abandon = false;  // the member's bytes did not all arrive: close writes nothing
  bool source = false;   // opened by open_read: the bytes go into the archive
  // open_read found the file but could make no member of it (no encoder, no temporary file):
  // the add fails, it never passes the file over.
  bool refused = false;

 protected:
  TARFILE* archive_;
};

// The expanding stream. Extracting, it gathers a member's stored bytes in a temporary file and
// expands them into the target once the last part has come. Adding (open_read), it has the
// archive's encoder compress the file into a temporary file, which the copy then takes.
class TAR_LZZ_STREAM : public TAR_FILE_STREAM {
 public:
  explicit TAR_LZZ_STREAM(TARFILE* archive, const char* stem = "lzzXXXXX") : TAR_FILE_STREAM(archive), stem_(stem) {}
  ~TAR_LZZ_STREAM() override;
  // 1 when the compressed file is ready in the temporary file; stored_size is then its length,
  // file_size the file's, and the encoding has kEncodingEncoded. 0 when the file cannot be
  // opened, or (refused set, error code set, nothing left in TEMP) when the temporary file
  // cannot be made or the archive has no encoder.
  int open_read() override;
  int open(const char* mode) override;
  int close() override;
  const char* temp_name() const { return temp_name_; }

 protected:
  bool for_writing() const { return for_writing_; }

 private:
  void MakeTempName();
  void DropTemp();
  int Finish();
  const char* stem_;
  bool temp_made_ = false;
  bool for_reading_ = false;
  bool for_writing_ = false;
  char temp_name_[256] = "";
};

// The archive-to-archive stream. Reading (open_read), a member's stored bytes come straight out
// of the archive it is in (its source archive), compressed or encrypted as they are, through a
// handle of its own, so that closing it leaves the archive open. Extracting, it is the
// expanding stream with temporary files named "lztXXXXX"; "f" counts the bytes and writes
// nothing.
class TAR_LZT_STREAM : public TAR_LZZ_STREAM {
 public:
  TAR_LZT_STREAM(TARFILE* archive, TARFILE* from) : TAR_LZZ_STREAM(archive, "lztXXXXX"), from_(from) {}
  int open_read() override;  // at the member's data in its archive: 1, else 0 (error 5)
  int open(const char* mode) override;
  // Reading: copies n stored bytes from the part offset into archive; -1 with error 4 when they
  // end early. Extracting: as the expanding stream.
  int copy(TARFILE* archive, uint32_t n, const char* label) override;
  // Reading: closes the handle. Extracting: finishes the member as the expanding stream does
  // (expanded into its target, the temporary file removed).
  int close() override;
  bool keeps_stored_form() const override { return true; }

 private:
  TARFILE* from_;
  bool plain_ = false;  // opened with "f"
};

// A run that ends with a member still waiting for its next part: the part gathered so far is
// removed.
void tar_drop_continued();

// The stream the archive asks for: 0 a plain stream, 1 an expanding stream, 2 a stream that
// copies a member out of the record's source archive (set by take); null for other kinds.
TAR_FILE_STREAM* tar_new_stream(TARFILE* archive, int kind);

// The restart name of a target: the text after the last dot of its file-name part becomes
// "001"; a file name without a dot gets ".001". out holds size bytes. False when it does not
// fit.
bool tar_make_001_name(const char* name, char* out, size_t size);

// A new temporary file name (256 bytes) in TEMP, else TMP, else the root: the stem (default
// "lzzXXXXX") with the thread's number over its last five characters, counted up while a file
// of that name exists.
void tar_temp_name(char* buffer, const char* stem);
// A new name in the folder of target for the file that will replace it. False when the name
// would not fit 256 bytes.
bool tar_side_name(const char* target, char* buffer);

// Puts the finished file from over target. When target is in use and the host agrees, from
// becomes target's restart name and replaces target at the next restart; final receives the
// name the data now has (256 bytes). 0 done; non-zero not replaced (from is removed).
int tar_install_file(const char* from, const char* target, char* final_name);

// Copies n stored bytes of a member from file, starting at offset, into the archive being
// written, with the "Copying" status for name: 0, or -1 (an old archive that ends inside the
// member sets kTarUnexpectedEnd).
int tar_copy_stored(FILE* file, long offset, uint32_t n, TARFILE* archive, const char* label, const char* name);
