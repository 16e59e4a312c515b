// tar_format.cpp -- the tar walk of PMTAR32.
#include "viewer/modules/tar/tar_format.h"

#include "viewer/modules/common/module_paths.h"

namespace tk::viewer::tar {

uint64_t ParseOctal(const uint8_t* field) {
  unsigned len = kNumberField;
  if (field[len - 1] == ' ') --len;
  unsigned i = 0;
  while (i < len && field[i] == ' ') ++i;
  uint64_t v = 0;
  for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) v = v * 8 + unsigned(field[i] - '0');
  return v;
}

std::vector<TarMember> WalkTar(ByteFile& file) {
  std::vector<TarMember> out;
  const uint64_t size = file.Size();
  uint64_t offset = 0;
  uint8_t h[kBlock];
  for (;;) {
    if (file.ReadAt(offset, h, kBlock) != kBlock || h[0] == 0) break;
    uint64_t member_size = ParseOctal(h + kSizeOffset);
    // The entry keeps the size and the data's offset in 32 bits: a member that does not fit is
    // never listed cut short; the walk ends there.
    if (offset + kBlock + member_size > size || offset + kBlock > 0xFFFFFFFFu || member_size > 0xFFFFFFFFu) break;
    const char type = char(h[kTypeOffset]);
    const bool extended = type == 'x' || type == 'g' || type == 'L' || type == 'K';
    if (member_size > 0 && !extended) {
      TarMember m;
      size_t n = 0;
      while (n < kNameField && h[n]) ++n;
      std::string full(reinterpret_cast<const char*>(h), n);
      size_t slash = full.rfind('/');
      if (slash == std::string::npos) {
        m.name = full;
      } else {
        m.name = full.substr(slash + 1);
        std::string folder = full.substr(0, slash);
        if (!folder.empty() && folder[0] == '.') folder.erase(0, 1);
        if (!folder.empty() && folder[0] == '/') folder.erase(0, 1);
        m.folder = folder;
      }
      m.mtime = uint32_t(ParseOctal(h + kTimeOffset));
      m.size = uint32_t(member_size);
      m.data_offset = uint32_t(offset + kBlock);
      out.push_back(m);
    }
    uint64_t e = (offset + member_size + kBlock - 1) / kBlock * kBlock;
    if (!(e + kEndSlack < size)) break;
    offset = e + kBlock;
  }
  return out;
}

bool TarTargetPath(const TarMember& m, bool keep_folders, std::string* folder, std::string* file) {
  std::string stored = keep_folders && !m.folder.empty() ? m.folder + "/" + m.name : m.name;
  std::string rel;
  // The name alone may still hold "\", which Windows takes as a separator: judge it as a path too.
  if (!SafeRelativePath(stored, true, &rel)) return false;
  if (!keep_folders) {
    if (!SafeRelativePath(stored, false, &rel)) return false;
    folder->clear();
    *file = rel;
    return true;
  }
  size_t cut = rel.rfind('\\');
  *folder = cut == std::string::npos ? std::string() : rel.substr(0, cut);
  *file = rel;
  return true;
}

}  // namespace tk::viewer::tar
