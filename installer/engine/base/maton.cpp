// maton.cpp -- Rule 30 keystream over a ring of 33 cells in two planes.
//
// tools/strtable/make_strtable.py builds the table with the same constants; change both or none.
#include "installer/engine/base/maton.h"

#include <cstdlib>
#include <cstring>

#include "installer/engine/base/memory.h"

namespace {

constexpr int kCells = 33;
constexpr int kWarmUp = 64;
constexpr unsigned char kKeyMasks[3] = {0x5F, 0x3D, 0x77};

// Cell c of plane p lives at byte 2c + p.
inline unsigned char& Cell(unsigned char* s, int plane, int c) { return s[2 * ((c + kCells) % kCells) + plane]; }

// Writes the other plane from plane `from`; returns the plane written.
int Step(unsigned char* s, int from) {
  int to = 1 - from;
  for (int c = 0; c < kCells; ++c)
    Cell(s, to, c) = Cell(s, from, c - 1) ^ (Cell(s, from, c) | Cell(s, from, c + 1));
  return to;
}

}  // namespace

void maton_crypt(unsigned char* data, size_t length, unsigned char* key, size_t key_length) {
  unsigned char* s = static_cast<unsigned char*>(alloc_or_exit(malloc(2 * kCells), "maton"));
  memset(s, 0, 2 * kCells);
  Cell(s, 0, 5) = 0x5A;
  Cell(s, 0, 19) = 0xC3;
  Cell(s, 1, 2) = 0x96;
  Cell(s, 1, 27) = 0x3C;
  for (int i = 0; i < 3; ++i) key[key_length + i] = (unsigned char)(key[0] & kKeyMasks[i]);
  for (size_t i = 0; i < key_length + 3; ++i) Cell(s, 0, int(i % kCells)) ^= key[i];
  int plane = 0;
  for (int i = 0; i < kWarmUp; ++i) plane = Step(s, plane);
  for (size_t i = 0; i < length; ++i) {
    plane = Step(s, plane);
    data[i] ^= Cell(s, plane, 0);
  }
  free(s);
}
