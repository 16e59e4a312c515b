// lzh.cpp -- the LHARC.EXE stand-in: "LHARC e <archive> [<folder>\]" extracts every member of
// an LZH archive into the folder (the current one when none is given), without their stored
// folders: a level-0 name's folder part and a level-1 folder header are passed over, so members
// of one name overwrite one another. It reads headers of levels 0 and 1 and the stored method
// "-lh0-", checks each header's checksum and member's CRC-16, and refuses the packed methods
// and names that would leave the folder. Exit 0 when every member came out, 1 otherwise. It
// journals its command line and each member.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "standins/common/journal.h"
#include "standins/common/member_out.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int main() {
  standin::Journal("lharc", std::string("command [") + GetCommandLineA() + "]");
  std::vector<std::string> words = standin::Words(GetCommandLineA());
  if (words.size() < 2 || (words[0] != "e" && words[0] != "E")) return 1;
  std::string folder = words.size() > 2 ? words[2] : "";
  std::vector<uint8_t> a;
  if (!standin::ReadWholeFile(words[1], &a)) {
    standin::Journal("lharc", "cannot read " + words[1]);
    return 1;
  }
  int failed = 0;
  size_t at = 0;
  while (at < a.size() && a[at] != 0) {
    size_t size = a[at];  // the header's bytes behind its first two
    if (at + 2 + size > a.size() || size < 22) {
      standin::Journal("lharc", "damaged archive");
      return 1;
    }
    const uint8_t* h = a.data() + at;
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + h[2 + i]);
    uint8_t level = h[20], name_length = h[21];
    if (sum != h[1] || level > 1 || 22u + name_length + 2 > size + 2) {
      standin::Journal("lharc", "damaged header");
      return 1;
    }
    std::string method(reinterpret_cast<const char*>(h + 2), 5);
    uint32_t packed = Le32(h + 7), original = Le32(h + 11);
    std::string name(reinterpret_cast<const char*>(h + 22), name_length);
    name.erase(0, name.find_last_of("\\/") + 1);
    uint16_t crc = Le16(h + 22 + name_length);
    size_t data = at + 2 + size;
    // Level 1: extended headers follow the basic one and count in the packed size.
    if (level == 1) {
      size_t next = Le16(h + size);
      while (next) {
        if (next > packed || data + next > a.size()) return 1;
        packed -= static_cast<uint32_t>(next);
        data += next;
        next = Le16(a.data() + data - 2);
      }
    }
    if (packed > a.size() - data) {
      standin::Journal("lharc", "damaged archive");
      return 1;
    }
    if (method != "-lh0-" || packed != original || !standin::PlainName(name)) {
      standin::Journal("lharc", "skipped " + name + " " + method);
      ++failed;
    } else if (standin::Crc16(a.data() + data, packed) != crc) {
      standin::Journal("lharc", "bad CRC " + name);
      ++failed;
    } else if (!standin::WriteMember(folder, name, a.data() + data, packed)) {
      ++failed;
    } else {
      standin::Journal("lharc", "extracted " + name);
    }
    at = data + packed;
  }
  return failed ? 1 : 0;
}
