// deflate_hashes.cpp -- prints a hash of every stream the compressor makes over a set of inputs,
// so that a change to the match finder can be shown to leave every output byte as it was.
//
// tk_deflate_hashes [corpus-dir]: one line per input, level and read pattern:
//   <input> level=<n> reads=<whole|pieces> in=<bytes> out=<bytes> fnv=<64-bit hash>
// The inputs are each corpus file, the whole corpus in one stream (as tk_bench compresses it)
// and a few made-up ones that reach the edges: empty and tiny inputs, long runs, noise, and
// repeats at distances near the window's reach. "pieces" reads the input in uneven pieces, as
// a file read may return less than asked. Diff the output of two builds; nothing here times.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engines/zip/codec/deflate.h"
#include "tools/bench/corpus.h"

namespace {

class MemoryInput : public tk::zip::InputSource {
 public:
  MemoryInput(const std::vector<uint8_t>& d, bool pieces) : d_(d), pieces_(pieces) {}
  int32_t Read(uint8_t* buf, uint32_t size) override {
    size_t n = std::min<size_t>(size, d_.size() - pos_);
    if (pieces_) {
      // Uneven piece sizes from 1 byte to about 40 KB.
      step_ = step_ * 1103515245u + 12345u;
      n = std::min<size_t>(n, 1 + (step_ >> 8) % 40000);
    }
    std::memcpy(buf, d_.data() + pos_, n);
    pos_ += n;
    return int32_t(n);
  }

 private:
  const std::vector<uint8_t>& d_;
  bool pieces_;
  size_t pos_ = 0;
  uint32_t step_ = 1;
};

class HashOutput : public tk::zip::OutputSink {
 public:
  bool Write(const uint8_t* data, size_t size) override {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    bytes += size;
    return true;
  }
  uint64_t hash = 14695981039346656037ull;
  uint64_t bytes = 0;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Inputs(const std::string& dir) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> in;
  std::vector<uint8_t> all;
  for (const auto& n : bench::CorpusNames(dir)) {
    in.emplace_back(n, ReadFile(dir + "/" + n));
    all.insert(all.end(), in.back().second.begin(), in.back().second.end());
  }
  in.emplace_back("(whole corpus)", all);

  for (size_t n : {0, 1, 2, 3, 4, 5, 9, 258, 259, 262}) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t("abcabcabd"[i % 9]);
    in.emplace_back("(tiny " + std::to_string(n) + ")", v);
  }
  in.emplace_back("(zeros)", std::vector<uint8_t>(300000, 0));
  std::vector<uint8_t> noise(300000), mixed(400000), far(200000);
  uint32_t x = 7;
  for (auto& b : noise) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
  in.emplace_back("(noise)", noise);
  // Text with short runs, noise and repeats from one of a few distances.
  for (size_t i = 0; i < mixed.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    unsigned r = x >> 28;
    if (r < 4 && i > 40000) mixed[i] = mixed[i - (r == 0 ? 3 : r == 1 ? 4096 : r == 2 ? 4097 : 32000)];
    else if (r < 6) mixed[i] = uint8_t('a' + (x >> 20) % 4);
    else if (r < 8) mixed[i] = i ? mixed[i - 1] : 0;
    else mixed[i] = uint8_t(x >> 16);
  }
  in.emplace_back("(mixed)", mixed);
  // A block of noise repeated at distances around the longest reach.
  for (size_t i = 0; i < far.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    far[i] = i >= 32506 && (x >> 30) != 0 ? far[i - 32506 + (x >> 31)] : uint8_t(x >> 24);
  }
  in.emplace_back("(far)", far);
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "../shared/corpus";
  auto inputs = Inputs(dir);
  if (inputs.size() < 2) {
    std::fprintf(stderr, "tk_deflate_hashes: no corpus in %s\n", dir.c_str());
    return 1;
  }
  tk::zip::Deflater deflater;  // one for all, as the engine keeps one for many entries
  for (const auto& [name, data] : inputs) {
    for (int level = 1; level <= 9; ++level) {
      for (bool pieces : {false, true}) {
        MemoryInput in(data, pieces);
        HashOutput out;
        tk::zip::DeflateResult r = deflater.Compress(in, out, level);
        std::printf("%s level=%d reads=%s in=%llu out=%llu code=%d type=%u fnv=%016llx\n", name.c_str(), level,
                    pieces ? "pieces" : "whole", (unsigned long long)r.input_size, (unsigned long long)out.bytes,
                    r.code, unsigned(r.file_type), (unsigned long long)out.hash);
      }
    }
  }
  return 0;
}
