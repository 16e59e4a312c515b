// bench_main.cpp -- runs the codec benchmarks over the corpus: tk_bench [corpus-dir] [inflate|deflate].
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/bench/bench.h"
#include "tools/bench/corpus.h"

namespace bench {

// Relies on the sorted names of CorpusNames, so the same folder gives the same bytes on each run.
// A missing folder gives an empty vector, which main takes as an error.
std::vector<uint8_t> LoadCorpus(const std::string& dir) {
  std::vector<uint8_t> all;
  for (const auto& n : CorpusNames(dir)) {
    std::ifstream f(dir + "/" + n, std::ios::binary);
    all.insert(all.end(), std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return all;
}

// The clock never steps back, but its zero point is arbitrary: only the difference of two readings
// means something.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "../shared/corpus";
  std::string which = argc > 2 ? argv[2] : "all";
  std::vector<uint8_t> corpus = bench::LoadCorpus(dir);
  // Stops here because the rates and ratios would mean nothing over zero bytes.
  if (corpus.empty()) {
    std::fprintf(stderr, "tk_bench: no corpus in %s\n", dir.c_str());
    return 1;
  }
  if (which == "all" || which == "inflate") bench::RunInflate(corpus);
  if (which == "all" || which == "deflate") bench::RunDeflate(corpus);
  return 0;
}
