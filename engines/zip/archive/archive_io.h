// archive_io.h -- reading an existing archive into the entry list, and writing the central
// directory and end record of a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/zip/archive/zip_entry_list.h"
#include "engines/zip/codec/deflate.h"

namespace tk::zip {

// The archive file as the reader needs it.
class ArchiveSource {
 public:
  virtual ~ArchiveSource() = default;
  // Reads up to size bytes; gives the count (less than size only at the end), or -1 on error.
  virtual int32_t Read(uint8_t* buf, uint32_t size) = 0;
  // Moves to a position within the file (0..Size()); false on failure.
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  virtual uint64_t Size() const = 0;
};

// A source over bytes held in memory (tests, small archives).
class MemorySource : public ArchiveSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Read(uint8_t* buf, uint32_t size) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return pos_; }
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// Reads the archive whose stored name is stored_name from src into *list and *info (both
// cleared first). The preamble is kept when the name matches "*.EXE". Warnings go to warn
// ("Zip warning: " + text + name). Returns 0, or a ZipErrorCode: 2 a record ends early, 3 the
// structure is invalid (with its warning), 4 no memory, 11 a read or skip failed.
int ReadExistingArchive(ArchiveSource& src, const std::string& stored_name, ZipEntryList* list,
                        ZipArchiveInfo* info, const WarningLog& warn);

// Reads an archive just written back, as ReadExistingArchive reads an existing one, and
// compares what it holds with what was written: every entry's central fields, local flags,
// names, extra fields and comment, in order; the archive comment, the kept stub and where the
// central directory starts. 0 when all agree and the reader had nothing to warn of; else the
// reader's code, or 3.
int CheckWrittenArchive(ArchiveSource& src, const std::string& stored_name, const std::vector<ZipEntry>& written,
                        const ZipArchiveInfo& expected);

// The central header of one entry with its name, extra field and comment; 0, or 10 when a
// part cannot be written.
int WriteCentralHeader(const ZipEntry& entry, OutputSink& out);
// The end record; 0, or 10 when it cannot be written.
int WriteEndOfCentralDir(uint32_t entry_count, uint32_t dir_size, uint32_t dir_offset,
                         const std::string& comment, OutputSink& out);
// Bytes a central header takes.
uint32_t CentralHeaderLength(const ZipEntry& entry);
// Bytes an entry takes where it stands: local header, name, extra, data, descriptor.
uint32_t LocalEntryLength(const ZipEntry& entry);

}  // namespace tk::zip
