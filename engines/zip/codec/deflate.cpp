// deflate.cpp -- the match finder: 64 KB window, hash chains, longest match and lazy evaluation.
#include "engines/zip/codec/deflate.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "engines/zip/codec/deflate_state.h"
#include "engines/zip/codec/deflate_tables.h"

namespace tk::zip {

const LevelRow kLevelTable[10] = {
    {0, 0, 0, 0},         {4, 4, 16, 4},        {6, 8, 16, 0},       {8, 16, 32, 0},
    {8, 32, 64, 0},       {8, 64, 128, 0},      {8, 128, 256, 0},    {8, 128, 512, 0},
    {32, 258, 1024, 0},   {32, 258, 4096, 2},
};

namespace detail {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Words as wide as the machine's registers for comparing matches.
using Word = std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>;
constexpr unsigned kWordBytes = sizeof(Word);

inline Word LoadWord(const uint8_t* p) {
  Word v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline unsigned FirstDifferingByte(Word x) {
  if constexpr (sizeof(Word) == 8) {
    return unsigned(__builtin_ctzll(x)) >> 3;
  } else {
    return unsigned(__builtin_ctz(x)) >> 3;
  }
}

// Bytes equal from the start of a and b, at most kMaxMatch (may read a word past that).
// Kept inline: called out of line from the search loops it costs more than it does.
__attribute__((always_inline)) inline unsigned MatchLength(const uint8_t* a, const uint8_t* b) {
  unsigned len = 0;
  for (;;) {
    Word x = LoadWord(a + len) ^ LoadWord(b + len);
    if (x != 0) {
      len += FirstDifferingByte(x);
      break;
    }
    len += sizeof(Word);
    if (len >= kMaxMatch) break;
  }
  return len < kMaxMatch ? len : kMaxMatch;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "match comparison assumes little-endian words");

inline uint16_t Rebase(uint16_t p) { return uint16_t(p >= kHalfWindow ? p - kHalfWindow : 0); }

// n is even. Where the compiler has vector registers it does many at once from the plain loop;
// the 32-bit build has none, so there two positions share a word: a lane's top bit less its
// bit 0 is the mask (0x7FFF or 0) that keeps the rest of the lane or clears it.
void RebasePositions(uint16_t* p, unsigned n) {
  if constexpr (sizeof(void*) >= 8) {
    for (unsigned i = 0; i < n; ++i) p[i] = Rebase(p[i]);
  } else {
    for (unsigned i = 0; i < n; i += 2) {
      uint32_t w;
      std::memcpy(&w, p + i, 4);
      const uint32_t top = w & 0x80008000u;
      w &= top - (top >> 15);
      std::memcpy(p + i, &w, 4);
    }
  }
}

// Rebases the first halves of pairs of 16-bit values (a position and a count), a 32-bit
// word at a time so that the compiler can do many at once.
template <typename Pair>
void RebasePairs(Pair* p, unsigned n) {
  static_assert(sizeof(Pair) == 4, "a position and a 16-bit value");
  for (unsigned i = 0; i < n; ++i) {
    uint32_t w;
    std::memcpy(&w, &p[i], 4);
    const uint32_t top = (w >> 15) & 1u;
    w = (w & 0xFFFF0000u) | (w & 0x7FFFu & (0u - top));
    std::memcpy(&p[i], &w, 4);
  }
}

inline uint32_t Hash4(const uint8_t* p) { return (Load32(p) * 2654435761u) >> (32 - kHash4Bits); }

}  // namespace

int32_t DeflateState::ReadInput(uint8_t* buf, uint32_t size) {
  int32_t n = in->Read(buf, size);
  if (n <= 0) {
    // Matches are compared a little past the data; what lies there must not depend on
    // earlier entries, so that an entry's stream depends on its bytes alone.
    eof = true;
    std::memset(buf, 0, kWindowPad);
    return n;
  }
  input_size += uint32_t(n);
  return n;
}

void DeflateState::InitMatchState() {
  std::memset(head, 0, sizeof head);
  std::memset(head4, 0, sizeof head4);
  const LevelRow& row = kLevelTable[level];
  good_length = row.good_length;
  lazy_limit = row.lazy_limit;
  chain_length = row.chain_length;
  strstart = 0;
  block_start = 0;
  match_start = 0;
  eof = false;
  ins_h = 0;
  input_size = 0;

  int32_t n = ReadInput(window, kWindowSize);
  lookahead = n > 0 ? unsigned(n) : 0;
  if (eof) return;
  while (lookahead < kMinLookahead && !eof) FillWindow();
  ins_h = ((ins_h << kHashShift) ^ window[0]) & kHashMask;
  ins_h = ((ins_h << kHashShift) ^ window[1]) & kHashMask;
}

void DeflateState::FillWindow() {
  unsigned more = kWindowSize - lookahead - strstart;
  if (more < 2) {
    // Full: keep the upper half and rebase every position into it; positions that fall
    // out of the window become "no entry".
    std::memcpy(window, window + kHalfWindow, kHalfWindow);
    match_start -= kHalfWindow;
    strstart -= kHalfWindow;
    block_start -= long(kHalfWindow);
    RebasePositions(prev, kHalfWindow);
    RebasePositions(head4, kHash4Size);
    RebasePairs(head, kHashSize);
    RebasePositions(link4, kHalfWindow);
    more += kHalfWindow;
  }
  int32_t n = ReadInput(window + strstart + lookahead, more);
  if (n > 0) lookahead += unsigned(n);
}

// Puts the string at pos into its chains. The hot loop keeps the hash in a local, as stores
// through the tables would otherwise make the compiler reload every member of the state after
// each one.
inline void DeflateState::InsertString(unsigned& h, unsigned pos) {
  h = ((h << kHashShift) ^ window[pos + kMinMatch - 1]) & kHashMask;
  // The head is read and written whole, once: between a load and a store of its halves the
  // other stores (which may alias them) would make the compiler load it again.
  ChainHead c = head[h];
  const unsigned old = c.pos;
  c.pos = uint16_t(pos);
  ++c.count;
  head[h] = c;
  prev[pos & kWindowMask] = uint16_t(old);
  uint16_t& h4 = head4[Hash4(window + pos)];
  link4[pos & kWindowMask] = h4;
  rank4[pos & kWindowMask] = c.count;
  h4 = uint16_t(pos);
}

// The longest match for the string at strstart among the first `chain` candidates of the
// three-byte chain from cur_match (the candidate at or below the limit ends it), the newest of
// equal length winning. A candidate can only win when its bytes 0 to best_len all equal ours,
// so a quick test looks at some of those bytes first: a word's worth that ends at best_len, and
// the first word (while best_len is shorter than a word, the bytes 0 to best_len alone).
unsigned DeflateState::SearchChain(unsigned cur_match, unsigned prev_length, unsigned chain, unsigned pos,
                                   unsigned* start) {
  const uint8_t* const win = window;
  const uint8_t* const scan = win + pos;
  unsigned best_len = prev_length >= 2 ? prev_length : 2;
  const unsigned limit = pos > kMaxDist ? pos - kMaxDist : 0;

  const Word scan_start = LoadWord(scan);
  unsigned end_off = 0;
  Word end_mask = 0, scan_end = 0;
  auto set_end = [&] {
    end_off = best_len >= kWordBytes - 1 ? best_len - (kWordBytes - 1) : 0;
    end_mask = best_len >= kWordBytes - 1 ? ~Word(0) : ~Word(0) >> (8 * (kWordBytes - 1 - best_len));
    scan_end = LoadWord(scan + end_off) & end_mask;
  };
  set_end();
  const uint16_t* const links = prev;

  do {
    const uint8_t* match = win + cur_match;
    if ((LoadWord(match + end_off) & end_mask) != scan_end) continue;
    if (((LoadWord(match) ^ scan_start) & end_mask) != 0) continue;
    unsigned len = MatchLength(scan, match);
    if (len > best_len) {
      *start = cur_match;
      best_len = len;
      if (len >= kMaxMatch) break;
      set_end();
    }
  } while ((cur_match = links[cur_match & kWindowMask]) > limit && --chain != 0);
  return best_len;
}

// The result of SearchChain, found with less work. Only a candidate whose first four bytes
// equal ours can be longer than 3, and those are exactly the positions of our four-byte chain
// that are in the three-byte chain's first `chain` entries: a candidate's rank tells how far
// down that chain it lies. So the four-byte chain is walked instead, skipping its hash
// collisions; only when nothing of 4 or more turns up and best_len is 2 does the three-byte
// chain give its first candidate with our three bytes. Ties go to the newest, as there.
// Inline in the loop: a call costs more than the loop's registers it saves.
__attribute__((always_inline)) inline unsigned DeflateState::FindLongestMatch(unsigned cur_match, unsigned prev_length,
                                                                             unsigned pos, unsigned* start) {
  unsigned chain = chain_length;
  if (prev_length >= good_length) chain >>= 2;
  if (plain_search) return SearchChain(cur_match, prev_length, chain, pos, start);

  const uint8_t* const win = window;
  const uint8_t* const scan = win + pos;
  unsigned best_len = prev_length >= 2 ? prev_length : 2;
  const unsigned limit = pos > kMaxDist ? pos - kMaxDist : 0;
  const unsigned first = cur_match;
  const unsigned start_in = *start;
  const uint16_t top_rank = rank4[first & kWindowMask];
  const uint32_t scan4 = Load32(scan);

  const Word scan_start = LoadWord(scan);
  unsigned end_off = 0;
  Word end_mask = 0, scan_end = 0;
  auto set_end = [&] {
    end_off = best_len >= kWordBytes - 1 ? best_len - (kWordBytes - 1) : 0;
    end_mask = best_len >= kWordBytes - 1 ? ~Word(0) : ~Word(0) >> (8 * (kWordBytes - 1 - best_len));
    scan_end = LoadWord(scan + end_off) & end_mask;
  };
  set_end();

  // Collisions of the four-byte hash cost steps without counting against the budget; when
  // they are many, the three-byte chain itself is cheaper.
  unsigned steps = chain + 16;
  unsigned q = link4[pos & kWindowMask];
  while (q > limit || q == first) {
    if (--steps == 0) {
      *start = start_in;
      return SearchChain(cur_match, prev_length, chain, pos, start);
    }
    const uint8_t* match = win + q;
    const unsigned next = link4[q & kWindowMask];
    if (Load32(match) == scan4) {
      if (uint16_t(top_rank - rank4[q & kWindowMask]) >= chain) break;
      if ((LoadWord(match + end_off) & end_mask) == scan_end && ((LoadWord(match) ^ scan_start) & end_mask) == 0) {
        unsigned len = MatchLength(scan, match);
        if (len > best_len) {
          *start = q;
          best_len = len;
          if (len >= kMaxMatch) return best_len;
          set_end();
        }
      }
    }
    q = next;
  }
  if (best_len == 2) {
    // A match of 3 farther back than kTooFar is dropped by the caller, so the walk for one
    // can stop there.
    const unsigned near = pos > kTooFar && pos - kTooFar > limit ? pos - kTooFar : limit;
    const uint16_t* const links = prev;
    if (cur_match < near) return best_len;
    do {
      if (((Load32(win + cur_match) ^ scan4) & 0x00FFFFFFu) == 0) {
        *start = cur_match;
        return MatchLength(scan, win + cur_match);
      }
    } while ((cur_match = links[cur_match & kWindowMask]) >= near && cur_match > limit && --chain != 0);
  }
  return best_len;
}

// Lazy evaluation at every level: a match found at one position is put out only when the
// search at the next position finds nothing longer. The loop works on locals (see InsertString)
// and hands them back to the state around the calls that use it there.
// The chains are filled up to kInsertAhead positions ahead of the search, in runs: a run's
// table misses overlap, where one insertion before each search would wait for its own. A search
// reads only the links of its own position and older ones (its chain head is its own link), and
// the slots of those it can reach (at most kMaxDist back) are taken again only by a position
// 32 KB later, more than kMinLookahead past it, so every match is as before. A position goes
// in only once its four bytes have been read, or at the end of the input.
void DeflateState::DeflateStream() {
  unsigned pos = strstart, ahead = lookahead, h = ins_h, mstart = match_start;
  unsigned match_length = kMinMatch - 1;
  unsigned prev_match = 0;
  bool match_available = false;
  const uint8_t* const win = window;
  auto store = [&] {
    strstart = pos;
    lookahead = ahead;
    ins_h = h;
    match_start = mstart;
  };
  auto end_block = [&](bool last) {
    FlushBlock(block_start >= 0 ? win + block_start : nullptr, uint32_t(long(pos) - block_start), last);
    block_start = long(pos);
    return !out.Failed();
  };

  unsigned ins = pos;  // the positions below this one are in the chains
  while (ahead != 0) {
    if (ins <= pos) {
      const unsigned data_end = pos + ahead;
      const unsigned lim = eof ? data_end : data_end - 3;
      unsigned end = pos + kInsertAhead;
      if (end > lim) end = lim;
      if (end <= pos) end = pos + 1;  // not reached: before the end of the input ahead >= kMinLookahead
      do InsertString(h, ins);
      while (++ins < end);
    }
    const unsigned hash_head = prev[pos & kWindowMask];

    unsigned prev_length = match_length;
    prev_match = mstart;
    match_length = kMinMatch - 1;

    if (hash_head != 0 && prev_length < lazy_limit && pos - hash_head <= kMaxDist) {
      match_length = FindLongestMatch(hash_head, prev_length, pos, &mstart);
      if (match_length > ahead) match_length = ahead;
      if (match_length == kMinMatch && pos - mstart > kTooFar) match_length = kMinMatch - 1;
    }

    if (prev_length >= kMinMatch && match_length <= prev_length) {
      bool flush = TallyMatch(pos - 1 - prev_match, prev_length - kMinMatch, pos);
      // The match began at pos - 1.
      ahead -= prev_length - 1;
      pos += prev_length - 1;
      match_available = false;
      match_length = kMinMatch - 1;
      if (flush && !end_block(false)) return store();
    } else if (match_available) {
      if (TallyLiteral(win[pos - 1], pos) && !end_block(false)) return store();
      ++pos;
      --ahead;
    } else {
      match_available = true;
      ++pos;
      --ahead;
    }
    if (ahead < kMinLookahead && !eof) {
      store();
      do FillWindow();
      while (lookahead < kMinLookahead && !eof);
      ins -= pos - strstart;  // a slide moved both
      pos = strstart;
      ahead = lookahead;
      mstart = match_start;
    }
  }
  if (match_available) TallyLiteral(win[pos - 1], pos);
  end_block(true);
  store();
}

}  // namespace detail

Deflater::Deflater() = default;
Deflater::~Deflater() = default;

bool Deflater::Allocate() {
  if (!state_) state_.reset(new (std::nothrow) detail::DeflateState());
  return state_ != nullptr;
}

void detail::UsePlainChainSearch(Deflater& deflater, bool plain) { deflater.plain_search_ = plain; }

DeflateResult Deflater::Compress(InputSource& in, OutputSink& out, int level) {
  DeflateResult r;
  if (level < 1 || level > 9) {
    r.code = kDeflateInternal;
    r.detail = "bad pack level";
    return r;
  }
  if (!Allocate()) {
    r.code = kDeflateNoMemory;
    r.detail = "window allocation";
    return r;
  }
  detail::DeflateState& s = *state_;
  s.plain_search = plain_search_;
  s.in = &in;
  s.level = level;
  s.out.InitBitOutput(&out);
  s.ct_init();
  s.InitMatchState();
  s.DeflateStream();
  s.out.FlushBitOutput();
  r.compressed_size = s.out.BytesOut();
  r.input_size = s.input_size;
  r.file_type = s.file_type;
  r.flag = kLevelTable[level].flag;
  if (s.out.Failed()) {
    r.code = kDeflateInternal;
    r.detail = "write error on zip file";
  }
  return r;
}

}  // namespace tk::zip
