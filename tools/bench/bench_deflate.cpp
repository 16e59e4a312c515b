// bench_deflate.cpp -- deflate speed against zlib over the corpus.
#include "tools/bench/bench.h"

namespace bench {

void RunDeflate(const std::vector<uint8_t>&) {}

}  // namespace bench
