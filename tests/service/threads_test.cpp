// Several threads converting, comparing, translating dates and setting
// properties at once: the one workspace lock keeps every result right.
// Built with ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "koriva.h"
#include "tvr_koriva.h"

namespace {

// A whole text through one stream, in one piece, the output in bytes.
std::string ThroughStream(const std::string& text, const char* from, const char* to) {
  koriva_stream* s = koriva_open(from, to);
  if (s == nullptr) return "(no stream)";
  std::string out;
  std::vector<char> room(4096);
  std::size_t pos = 0;
  for (;;) {
    std::size_t used = 0, made = 0;
    const int status = koriva_convert(s, text.data() + pos, text.size() - pos, 1, room.data(), room.size(), &used, &made);
    out.append(room.data(), made);
    pos += used;
    if (status != KORIVA_FULL) {
      if (status < 0) out += "(failed)";
      break;
    }
  }
  koriva_close(s);
  return out;
}

// The first conversions of formats whose fast tables are built on first
// use, on eight threads at once (streams share no lock): every thread gets
// what the same stream gives once the tables are built.  First in the file,
// so that no other test has built them yet.
TEST(Threads, FirstConversionsBuildTheTablesOnce) {
  const char* const formats[] = {"ANSI", "ISO15919_UTF_8", "ISO15919_ANSI", "MALTRANS", "BRAILLE"};
  std::string text;
  for (int i = 0; i < 50; ++i) text += u8"കേരളം സ്വാതന്ത്ര്യം ക്ഷേത്രം 12, \"ഫയൽ\" abc\n";
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      // Half the threads write each format first, the others read it first.
      for (const char* format : formats) {
        const bool reads = t % 2 == 1 && std::string(format) != "BRAILLE";
        const std::string written = ThroughStream(text, "UTF-8", format);
        got[t].push_back(reads ? ThroughStream(written, format, "UTF-8") : written);
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (std::size_t k = 0; k < sizeof formats / sizeof formats[0]; ++k) {
      const bool reads = t % 2 == 1 && std::string(formats[k]) != "BRAILLE";
      const std::string written = ThroughStream(text, "UTF-8", formats[k]);
      EXPECT_EQ(got[t][k], reads ? ThroughStream(written, formats[k], "UTF-8") : written) << formats[k] << " " << t;
    }
}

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

namespace {

// Eight streams on eight threads at once, each a different pair, each
// checked against the one-call result; koriva_compare and sort keys beside
// them.  No lock is shared on this path (ThreadSanitizer checks the rest).
TEST(Threads, StreamsConvertAtOnce) {
  const char* const pairs[][2] = {{"UTF-8", "MALTRANS"}, {"UTF-8", "BRAILLE"}, {"UTF-8", "ANSI"},
                                  {"UTF-8", "ISO15919_UTF_8"}, {"UTF-8", "UNICODE"}, {"UTF-8", "COLLCODE"},
                                  {"UTF-8", "ISO15919_ANSI"}, {"UTF-8", "TVRCODE"}};
  std::string text;
  for (int i = 0; i < 300; ++i) text += u8"കേരളം സ്വാതന്ത്ര്യം 12, \"ഫയൽ\" abc\n";
  std::vector<std::vector<unsigned char>> expected;
  for (const auto& p : pairs) {
    const int32_t size = TvrConvert(text.c_str(), p[0], nullptr, p[1], 0);
    std::vector<unsigned char> out(static_cast<std::size_t>(size) * 2);
    const int32_t n = TvrConvert(text.c_str(), p[0], out.data(), p[1], size);
    out.resize(static_cast<std::size_t>(n) * (std::string(p[1]) == "UNICODE" || std::string(p[1]) == "COLLCODE" ? 2 : 1));
    expected.push_back(out);
  }
  unsigned char keyOfKa[64];
  const std::size_t keyLength = koriva_sort_key(u8"ക", "UTF-8", keyOfKa, sizeof keyOfKa);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      const bool wide = std::string(pairs[t][1]) == "UNICODE" || std::string(pairs[t][1]) == "COLLCODE";
      for (int round = 0; round < 4; ++round) {
        koriva_stream* s = koriva_open(pairs[t][0], pairs[t][1]);
        std::vector<unsigned char> got, room(333 * 2);
        std::size_t pos = 0;
        for (;;) {
          const std::size_t piece = std::min<std::size_t>(text.size() - pos, 97 + 31 * t);
          const int last = pos + piece == text.size();
          std::size_t used = 0, made = 0;
          const int status = koriva_convert(s, text.data() + pos, piece, last, room.data(), 333, &used, &made);
          got.insert(got.end(), room.begin(), room.begin() + made * (wide ? 2 : 1));
          pos += used;
          if (status < 0) ++failures;
          if (status != KORIVA_FULL && last) break;
        }
        koriva_close(s);
        if (got != expected[t]) ++failures;
        if (koriva_compare(u8"കേരളം", "UTF-8", "kEraLaM", "MALTRANS") != 0) ++failures;
        unsigned char key[64];
        if (koriva_sort_key(u8"ക", "UTF-8", key, sizeof key) != keyLength ||
            std::memcmp(key, keyOfKa, keyLength) != 0)
          ++failures;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(0, failures.load());
}

}  // namespace
