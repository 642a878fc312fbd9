// A C++ program using the installed tvr_koriva: sorts words in Malayalam
// order and writes each in ISO 15919.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <tvr_koriva.h>

static std::string Convert(const std::string& text, const char* from, const char* to) {
  std::string out(TvrConvert(text.c_str(), from, nullptr, to, 0), '\0');
  out.resize(TvrConvert(text.c_str(), from, &out[0], to, static_cast<int32_t>(out.size())));
  return out;
}

int main() {
  std::vector<std::string> words = {"മലയാളം", "കേരളം", "അമ്മ"};
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return TvrCompare(a.c_str(), "UTF-8", b.c_str(), "UTF-8") < 0;
  });
  for (const std::string& word : words) std::printf("%s\n", Convert(word, "UTF-8", "ISO15919_UTF_8").c_str());
  return 0;
}
