// tmsg.cpp -- string-table lookup and the command shell.
#include "installer/engine/base/tmsg.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "installer/engine/base/maton.h"
#include "installer/engine/base/tv_platform.h"

// The key of the table's scrambler (generated with the table), with room for 3 more bytes.
extern const char tar_string_key[12];

namespace {
inline unsigned Le16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
}  // namespace

const char* tar_get_table_string(unsigned char* table, unsigned n) {
  unsigned length = Le16(table + 2);
  if (Le16(table) != kStringTableReady) {
    unsigned char key[11 + 3];
    memcpy(key, tar_string_key, 11);
    maton_crypt(table + 4, length - 4, key, 11);
    table[0] = kStringTableReady & 0xFF;
    table[1] = kStringTableReady >> 8;
  }
  if (n >= Le16(table + 4)) return "";
  int16_t offset = int16_t(Le16(table + 8 + 2 * n));
  if (offset < 0 || unsigned(offset) >= length) return "";
  return reinterpret_cast<const char*>(table + offset);
}

int run_command_shell() {
  const char* shell = getenv("COMSPEC");
  if (!shell || !*shell) return -1;
  return tvplat::RunAndWait(shell);
}
