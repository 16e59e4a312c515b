// arc.cpp -- the ARC.EXE stand-in: "ARC [E|X] <archive> [<folder>\]" extracts every member of
// an ARC archive into the folder (the current one when none is given). It reads the stored
// method (2) and the old unpacked one (1), checks each member's CRC-16, and refuses the packed
// methods and names that would leave the folder. Exit 0 when every member came out, 1
// otherwise. It journals its command line and each member (TK_JOURNAL).
#include <windows.h>

#include <string>
#include <vector>

#include "standins/common/journal.h"
#include "standins/common/member_out.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int main() {
  standin::Journal("arc", std::string("command [") + GetCommandLineA() + "]");
  std::vector<std::string> words = standin::Words(GetCommandLineA());
  if (!words.empty() && (words[0] == "e" || words[0] == "E" || words[0] == "x" || words[0] == "X"))
    words.erase(words.begin());
  if (words.empty()) return 1;
  std::string folder = words.size() > 1 ? words[1] : "";
  std::vector<uint8_t> a;
  if (!standin::ReadWholeFile(words[0], &a)) {
    standin::Journal("arc", "cannot read " + words[0]);
    return 1;
  }
  int failed = 0;
  size_t at = 0;
  for (;;) {
    if (at + 2 > a.size() || a[at] != 0x1A) {
      standin::Journal("arc", "damaged archive");
      return 1;
    }
    uint8_t method = a[at + 1];
    if (method == 0) break;
    size_t head = method == 1 ? 25 : 29;
    if (at + head > a.size()) return 1;
    const uint8_t* h = a.data() + at;
    std::string name(reinterpret_cast<const char*>(h + 2), 13);
    name.resize(name.find('\0') == std::string::npos ? 13 : name.find('\0'));
    uint32_t packed = Le32(h + 15);
    uint16_t crc = Le16(h + 23);
    size_t data = at + head;
    if (packed > a.size() - data) {
      standin::Journal("arc", "damaged archive");
      return 1;
    }
    if ((method != 1 && method != 2) || !standin::PlainName(name)) {
      standin::Journal("arc", "skipped " + name + " method " + std::to_string(method));
      ++failed;
    } else if (standin::Crc16(a.data() + data, packed) != crc) {
      standin::Journal("arc", "bad CRC " + name);
      ++failed;
    } else if (!standin::WriteMember(folder, name, a.data() + data, packed)) {
      ++failed;
    } else {
      standin::Journal("arc", "extracted " + name);
    }
    at = data + packed;
  }
  return failed ? 1 : 0;
}
