// A C++ program using the installed tvr_koriva: sorts words in Malayalam
// order by their sort keys and writes each in ISO 15919 through a stream,
// its output drained a few bytes at a time.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <koriva.h>
#include <tvr_koriva.h>

// Byte strings that compare like the texts in Malayalam order.
static std::string SortKey(const std::string& text) {
  std::string key(koriva_sort_key(text.c_str(), "UTF-8", nullptr, 0), '\0');
  koriva_sort_key(text.c_str(), "UTF-8", reinterpret_cast<unsigned char*>(&key[0]), key.size());
  return key;
}

static std::string ToIso15919(koriva_stream* stream, const std::string& text) {
  std::string result;
  const char* in = text.data();
  std::size_t left = text.size();
  int status;
  do {
    char out[4];
    std::size_t used = 0, made = 0;
    status = koriva_convert(stream, in, left, 1, out, sizeof out, &used, &made);
    in += used;
    left -= used;
    result.append(out, made);
  } while (status == KORIVA_FULL);
  return status == KORIVA_OK ? result : "(failed)";
}

int main() {
  std::vector<std::string> words = {"മലയാളം", "കേരളം", "അമ്മ"};
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
  koriva_stream* stream = koriva_open("UTF-8", "ISO15919_UTF_8");
  if (stream == nullptr) return 1;
  for (const std::string& word : words) std::printf("%s\n", ToIso15919(stream, word).c_str());
  koriva_close(stream);
  // The same order as TvrCompare's.
  return TvrCompare(words[0].c_str(), "UTF-8", words[1].c_str(), "UTF-8") < 0 ? 0 : 1;
}
