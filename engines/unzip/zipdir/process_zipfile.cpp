// process_zipfile.cpp -- the run over one archive up to the members, and the central directory walk.
#include "engines/unzip/zipdir/zip_reader.h"

#include <algorithm>

namespace tk::unzip {

namespace zf = tk::zipformat;

int WalkCentralDirectory(ZipReader& reader, const CentralVisitor& visit) {
  int worst = kRunOk;
  const unsigned count = reader.end_record().entries_total;
  for (unsigned filnum = 0; filnum < count; ++filnum) {
    CentralEntry entry;
    int r = reader.ReadNextCentralEntry(&entry);
    worst = std::max(worst, r);
    if (r > kRunWarning) return worst;
    const int64_t next = reader.Tell();
    if (visit) {
      r = visit(reader, entry, filnum);
      worst = std::max(worst, r);
      if (r == kRunDiskFull) return worst;
      reader.SeekFile(next);
    }
  }
  return std::max(worst, reader.CheckDirectoryEnd());
}

int DefaultMemberHandOver(ZipReader& reader) {
  int r = WalkCentralDirectory(reader, [](ZipReader& rd, const CentralEntry& e, unsigned filnum) {
    LocalEntry local;
    return rd.OpenLocalEntry(e.header, filnum, &local);
  });
  reader.Say(kMsgNoExtraction, kToLog);
  return std::max(r, int(kRunError));
}

int ProcessZipFileCore(ArchiveFile* file, const std::string& archive_path, const ZipDirOptions& options,
                       DirectorySink& sink, const MemberHandOver& hand_over, FieldAllocator& allocator) {
  if (!file) {
    sink.Report(DirMessage{kMsgCantOpenFile, kToLog,
                           FormatText(DirMessageText(kMsgCantOpenFile), {archive_path})});
    return kRunCannotOpen;
  }
  ZipReader reader(*file, archive_path, options, sink, allocator);
  if (reader.FindEndOfCentralDir() != 0) return kRunError;

  const int64_t end_offset = reader.Tell();
  int r = reader.ReadEndOfCentralDir();
  if (r >= kRunError) return r;
  if (options.comment_only) return r;
  // The end record's fields do not describe a ZIP64 archive's directory: read on, they would
  // call it damaged, or take the wrong bytes for it.
  if (reader.EndRecordIsZip64()) {
    reader.Say(kMsgZip64Archive, kToLog | kToBox, {archive_path});
    return kRunBadArchive;
  }
  int result = kRunOk;
  const zf::EndOfCentralDir& end = reader.end_record();

  if (end.this_disk == 1 && end.central_dir_disk == 1) {
    reader.Say(kMsgDisk2Warning, kToBox);
    result = kRunWarning;
  } else if (end.this_disk != 0) {
    reader.Say(kMsgMultiDisk, kToBox);
    return kRunMultiDisk;
  }

  // Bytes in front of the archive (a program joined to it) move every recorded offset.
  int64_t cd_offset = end.central_dir_offset;
  int64_t extra = end_offset - (cd_offset + int64_t(end.central_dir_size));
  if (extra < 0) {
    reader.Say(kMsgMissingBytes, kToLog, {-extra});
    result = std::max(result, int(kRunError));
  } else if (extra > 0) {
    if (cd_offset == 0 && end.central_dir_size != 0) {
      reader.Say(kMsgNullCentralOffset, kToLog);
      cd_offset = extra;
      extra = 0;
      result = std::max(result, int(kRunError));
    } else {
      reader.Say(kMsgExtraBytes, kToLog, {extra});
      result = std::max(result, int(kRunWarning));
    }
  }
  reader.set_extra_bytes(extra);
  reader.set_central_dir_offset(cd_offset);

  // A directory of no bytes holds no members, wherever its recorded offset points: an empty
  // archive behind a program records the offset of its end record.
  const bool no_members = end.central_dir_size == 0 && end.entries_total == 0 && end.entries_this_disk == 0;
  if ((cd_offset == 0 && end.central_dir_size == 0) || no_members) {
    reader.Say(kMsgZipfileEmpty, kToBox);
    return std::max(result, int(kRunWarning));
  }

  const auto central_signature_at = [&reader](int64_t offset) {
    uint8_t sig[zf::kSignatureSize];
    reader.SeekZipFile(offset);
    size_t got = reader.ReadArchiveBytes(sig, sizeof sig);
    return zf::HasSignature(sig, got, zf::kCentralHeaderSignature);
  };
  if (!central_signature_at(cd_offset)) {
    const int64_t former = reader.extra_bytes();
    reader.set_extra_bytes(0);
    if (!central_signature_at(cd_offset)) {
      reader.Say(kMsgCentralNotFound, kToBox);
      return kRunBadArchive;
    }
    reader.Say(kMsgCentralTooLong, kToLog, {-former});
    result = std::max(result, int(kRunError));
  }

  reader.SeekZipFile(cd_offset);
  int members;
  if (options.list_level)
    members = kRunMultiDisk;
  else if (hand_over)
    members = hand_over(reader);
  else
    members = DefaultMemberHandOver(reader);
  return std::max(result, members);
}

}  // namespace tk::unzip
