// convert_rules.h -- converting an archive into another kind, and the virus scans: which
// program extracts and which one packs, their command lines, the proof a converted ZIP must
// give before its source may go, and the scanner's command lines. Plain strings in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/core/command_rules.h"

namespace mgr {

// The temporary folder of a conversion, inside the work directory.
constexpr const char* kConvertFolder = "tmp41720";
// Where the new archive is built, in the work directory, until it is proved and takes its
// name: "tmp41720.zip" or "tmp41720.arj" by the target's kind.
constexpr const char* kConvertProofArchive = "tmp41720.zip";
constexpr const char* kConvertProofArj = "tmp41720.arj";
// Whether a work directory's file is such a proved copy, which a conversion kept for the user.
bool IsConvertProof(const std::string& file_name);

enum class ArchiveKind { kUnknown, kZip, kArj, kArc, kLzh };

// What one conversion command does; false for any other command.
struct ConvertPlan {
  ArchiveKind source = ArchiveKind::kUnknown;
  ArchiveKind target = ArchiveKind::kUnknown;
  bool replaces_source = false;  // 1016: the source goes once the new archive is proved
  const char* extension = "";    // of the new archive: "ARJ" or "ZIP"
};
bool ConvertPlanFor(int command, ConvertPlan* plan);

// The five names a conversion takes, by extension (".EXE" reads as ZIP: a self-extractor,
// which the caller still looks into).
ArchiveKind KindByName(const std::string& name);
bool IsExeName(const std::string& name);
// ARJ, ARC and LZH by their first bytes (ZIP data is found by the ZIP reader's own search).
ArchiveKind KindBySignature(const uint8_t* head, size_t size);
const char* KindText(ArchiveKind kind);

// The source path with everything behind the last "." of its file name replaced by the
// extension (a name without one gets "." and the extension).
std::string ConvertedArchivePath(const std::string& source_path, const char* extension);

// ---- Phase 1: the whole source into the temporary folder (no trailing "\" on folders).
// ZIP: the unzip engine, or PKUNZIP (outside, or with a password: " -s"). keep_paths adds
// " -d": the members keep their folders, as a ZIP that replaces its source must.
BuiltCommand ConvertExtractZip(const CommandContext& c, const std::string& dir, const std::string& name,
                               const std::string& temp, bool engine, const std::string* password,
                               bool keep_paths = false);
BuiltCommand ConvertExtractArj(const CommandContext& c, const std::string& dir, const std::string& name,
                               const std::string& temp, const std::string* password);
// ARC: "<program> <dir>\<name> <temp>\"; LZH: "<program> e <dir>\<name> <temp>\".
BuiltCommand ConvertExtractArc(const CommandContext& c, const std::string& program, const std::string& dir,
                               const std::string& name, const std::string& temp);
BuiltCommand ConvertExtractLzh(const CommandContext& c, const std::string& program, const std::string& dir,
                               const std::string& name, const std::string& temp);

// ---- Phase 2: every file of the current directory (the temporary folder) moved into the
// new archive. ARJ "M -e" with the switches; ZIP " -m ... *.*" with groups A and B
// (keep_paths: " -r -p" first, whatever recurse_subdirs says, to take the folders along).
BuiltCommand ConvertMoveToArj(const CommandContext& c, const std::string& archive, const std::string* password);
BuiltCommand ConvertMoveToZip(const CommandContext& c, const std::string& archive, bool engine, bool keep_paths = false);

// ---- The proof. A member of a ZIP's central directory as the proof compares it.
struct ZipMemberSum {
  std::string name;
  uint32_t crc = 0;
  uint32_t size = 0;
  bool folder = false;
};
// The central directory of a whole archive in memory; false when no end record or a damaged
// directory is found.
bool ReadZipMembers(const uint8_t* data, size_t size, std::vector<ZipMemberSum>* out);
// The source members the converted archive does not carry: each file member of the source
// needs a member of the same full stored name (letter case ignored, "\\" and "/" alike), CRC-32
// and length. Empty: nothing would be lost.
std::vector<std::string> MissingAfterConversion(const std::vector<ZipMemberSum>& source,
                                                const std::vector<ZipMemberSum>& converted);
// The members an extraction without folders would write over one another: every stored name
// whose last part (letter case ignored) another file member's shares, in the archive's order.
// Folder entries take no part.
std::vector<std::string> NamesakesWithoutFolders(const std::vector<std::string>& names);
// The stored names of a whole LZH archive in memory, in its order, for NamesakesWithoutFolders:
// folder "\" name, a folder entry ending in "\". Empty members and links count as files.
// false when a header cannot be read.
bool ReadLzhNames(const uint8_t* data, size_t size, std::vector<std::string>* out);

// ---- Virus scans.
// The folder of the work directory an archive's members are extracted into for a scan:
// emptied first, so that the scanner sees this archive's members and nothing else.
constexpr const char* kScanFolder = "tmpscan";
// The scanner as the settings hold it: empty or "None" means none is set up.
bool ScannerConfigured(const std::string& scanner);
// The program of the scanner's text: the whole text when it names a file (exists says so),
// else its first word.
std::string ScannerProgram(const std::string& scanner, bool (*exists)(const std::string&));
// WinEnv: a Windows scanner when it begins with "T" or "t".
bool IsWindowsScanner(const std::string& win_env);
// "cmndargs" of a DOS scan: "<scanner> <dir>\*.*"; of a drive scan: "<scanner> <letter>:".
std::string DirectoryScanLine(const std::string& scanner, const std::string& dir);
std::string DriveScanLine(const std::string& scanner, char letter);
// The archive scan's extraction into the current directory (the scan folder), every member in
// its stored folder: ARJ X, or the unzip engine / PKUNZIP with " -o -d".
BuiltCommand ScanExtractZip(const CommandContext& c, const std::string& archive, bool engine,
                            const std::string* password);
BuiltCommand ScanExtractArj(const CommandContext& c, const std::string& archive, const std::string* password);

}  // namespace mgr
