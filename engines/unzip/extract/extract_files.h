// extract_files.h -- the walk over an archive's members: selection, the overwrite decision,
// and extracting or testing each member with its decoder and CRC check.
#pragma once

#include <cstdint>
#include <string>

#include "engines/unzip/codec/decoder_io.h"
#include "engines/unzip/command/unzip_command.h"
#include "engines/unzip/extract/member_names.h"
#include "engines/unzip/extract/member_output.h"
#include "engines/unzip/zipdir/zip_reader.h"

namespace tk {

// How a member's output file ended: whole with the right CRC; written to its end, but with a
// wrong CRC or data the decoder refused; or cut short by a write that failed.
enum class OutputEnd { kWhole, kDamaged, kCut };

// What the walk needs of the engine: messages, questions, and the files it writes.
class ExtractHost {
 public:
  virtual ~ExtractHost() = default;
  virtual void Log(const std::string& text) = 0;
  virtual void Box(const std::string& text) = 0;
  virtual void StatusLine(const std::string& text) = 0;
  // "%s: stored in VMS format. Extract anyway?": true for Yes.
  virtual bool AskExtractVms(const std::string& text) = 0;
  // The overwrite dialog: 2 (Cancel), 151 rename, 152 overwrite, 153 overwrite all,
  // 154 do not extract, anything else when the dialog failed.
  virtual int AskReplace(const std::string& output_name) = 0;
  // The rename dialog on the name: false when cancelled.
  virtual bool AskRename(std::string* name) = 0;
  // -1 no such file; else the file's last-write time on the DOS clock, in seconds.
  virtual int ExistingFileTime(const std::string& output_name, int64_t* seconds) = 0;
  virtual MapFileSystem& FileSystem() = 0;
  // Creates the output file; false after logging "Error: Can't create %s".
  virtual bool CreateOutput(const std::string& output_name) = 0;
  // Closes the output file, which gets the member's time and attributes. An existing file it
  // replaces is replaced only by a whole one, and a new file cut short is not kept. false when
  // a whole file cannot take its place (logged); the member then fails.
  virtual bool CloseOutput(uint16_t dos_date, uint16_t dos_time, uint16_t dos_attributes, OutputEnd end) = 0;
  virtual OutputTarget& Target() = 0;
  virtual unzip::Allocator& DecoderAllocator() = 0;
  virtual unzip::MessageSink& DecoderMessages() = 0;
};

// Extracts or tests the members the command names, from the reader's input on the central
// directory. Returns the worst member result: 0, 1, 2, 3, 5, 50 or 51.
int ExtractOrTestFiles(unzip::ZipReader& reader, UnzipCommand& cmd, ExtractHost& host);

}  // namespace tk
