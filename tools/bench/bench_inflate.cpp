// bench_inflate.cpp -- inflate speed against zlib over the corpus.
#include "tools/bench/bench.h"

namespace bench {

void RunInflate(const std::vector<uint8_t>&) {}

}  // namespace bench
