// bench.h -- the benchmark program's shared helpers: the corpus and a clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Every file of the corpus folder, concatenated in name order.
std::vector<uint8_t> LoadCorpus(const std::string& dir);
double NowSeconds();

void RunInflate(const std::vector<uint8_t>& corpus);
void RunDeflate(const std::vector<uint8_t>& corpus);

}  // namespace bench
