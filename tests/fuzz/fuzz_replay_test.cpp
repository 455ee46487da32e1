// Every fuzz driver, as the normal test run keeps it honest: its seed
// corpus from fuzz/corpus/<name>/, then a bounded number of inputs made
// from the corpus by the kinds of changes a fuzzer makes, and plain random
// bytes, all from a fixed seed so that a failure repeats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "fuzz/fuzz_target.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpusRoot = fs::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus";
constexpr int kRandomInputs = 3000;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::string> DriverNames() {
  std::vector<std::string> names;
  for (const auto& [name, driver] : fuzz::Registry()) names.push_back(name);
  return names;
}

// The input in a form that can be pasted into a file for the fuzz program.
std::string Escaped(const std::string& input) {
  std::ostringstream out;
  for (const unsigned char c : input.substr(0, 400)) {
    if (c >= 32 && c < 127 && c != '\\') out << c;
    else out << "\\x" << std::hex << (c >> 4) << (c & 15) << std::dec;
  }
  return out.str();
}

class FuzzReplayTest : public ::testing::TestWithParam<std::string> {
 protected:
  void Run(const std::string& input, const std::string& what) {
    try {
      fuzz::Registry().at(GetParam())(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    } catch (const fuzz::FuzzFailure& failure) {
      ADD_FAILURE() << what << ": " << failure.what() << "\ninput: \"" << Escaped(input) << "\"";
    }
  }
};

TEST_P(FuzzReplayTest, TheCorpusAndRandomInputsKeepEveryProperty) {
  const fs::path dir = kCorpusRoot / GetParam();
  std::vector<std::string> corpus;
  ASSERT_TRUE(fs::is_directory(dir)) << dir << " holds the seed corpus";
  for (const auto& entry : fs::directory_iterator(dir)) {
    corpus.push_back(ReadAll(entry.path()));
    Run(corpus.back(), entry.path().filename().string());
  }
  ASSERT_FALSE(corpus.empty());

  std::mt19937_64 random(std::hash<std::string>{}(GetParam()));
  auto below = [&random](std::size_t bound) { return bound == 0 ? 0 : random() % bound; };
  for (int i = 0; i < kRandomInputs && !HasFailure(); ++i) {
    std::string input = corpus[below(corpus.size())];
    switch (i % 4) {
      case 0:  // random bytes
        input.assign(below(300), '\0');
        for (char& c : input) c = static_cast<char>(random());
        break;
      case 1:  // bytes changed in place
        for (std::size_t n = 1 + below(8); n > 0 && !input.empty(); --n) {
          input[below(input.size())] = static_cast<char>(random());
        }
        break;
      case 2:  // a piece cut out, or doubled
        if (!input.empty()) {
          const std::size_t at = below(input.size());
          const std::size_t length = 1 + below(std::min<std::size_t>(64, input.size() - at));
          if (random() & 1) input.erase(at, length);
          else input.insert(at, input.substr(at, length));
        }
        break;
      default:  // spliced with another seed, at a part boundary now and then
        input = input.substr(0, below(input.size() + 1)) +
                (random() & 1 ? std::string(fuzz::kPartSeparator) : std::string()) +
                [&] {
                  const std::string& other = corpus[below(corpus.size())];
                  return other.substr(std::min<std::size_t>(below(64), other.size()));
                }();
        break;
    }
    Run(input, "random input " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FuzzReplayTest, ::testing::ValuesIn(DriverNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(FuzzCorpusTest, EveryCorpusHasItsDriver) {
  for (const auto& entry : fs::directory_iterator(kCorpusRoot)) {
    EXPECT_TRUE(fuzz::Registry().contains(entry.path().filename().string())) << entry.path();
  }
  EXPECT_GE(fuzz::Registry().size(), 14u);
}

}  // namespace
}  // namespace lumora
