// Several threads converting, comparing, translating dates and setting
// properties at once: the one workspace lock keeps every result right.
// Built with ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tvr_koriva.h"

namespace {

TEST(Threads, MixedCallsKeepTheirResults) {
  const std::u16string keralam = u"\x0D15\x0D47\x0D30\x0D33\x0D02";
  std::u16string longText;
  for (int i = 0; i < 500; ++i) longText += keralam + u" ";
  std::atomic<int> failures{0};
  auto worker = [&](int id) {
    for (int i = 0; i < 200; ++i) {
      switch ((id + i) % 4) {
        case 0: {
          char out[16];
          if (TvrConvert(keralam.c_str(), "UNICODE", out, "MALTRANS", sizeof out) != 7 ||
              std::string(out) != "kEraLaM")
            ++failures;
          break;
        }
        case 1: {
          std::vector<char16_t> out(longText.size() * 2 + 16);
          std::string mal(longText.size() * 4, '\0');
          TvrConvert(longText.c_str(), "UNICODE", &mal[0], "MALTRANS", static_cast<int32_t>(mal.size()));
          TvrConvert(mal.c_str(), "MALTRANS", out.data(), "UNICODE", static_cast<int32_t>(out.size()));
          if (std::u16string(out.data()) != longText) ++failures;
          break;
        }
        case 2:
          if (TvrCompare(keralam.c_str(), "UNICODE", "kEraLaM", "MALTRANS") != 0 ||
              TvrCompare(u"\x0D15", "UNICODE", "kA", "MALTRANS") != -1)
            ++failures;
          break;
        default: {
          // Properties nobody reads, so that setting them changes no result.
          const std::string key = "TVR_TEST_KEY_" + std::to_string(id);
          if (TvrSetProperty(key.c_str(), "TRUE") == 0) ++failures;
          char out[32];
          TvrDateConvert("MONDAY", 1, out, sizeof out);
          if (std::string(out) != "ti~gkaL") ++failures;
        }
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) threads.emplace_back(worker, t);
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
