// TvrDateConvert: both directions, matching at every position, capacity
// cuts, and long texts into English.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/app.h"
#include "test_util.h"
#include "tvr_koriva.h"

namespace {

using tvr_test::GuardedBuffer;

std::string Date(const std::string& in, int32_t fromEnglish, int32_t capacity = 256) {
  std::vector<char> out(static_cast<size_t>(capacity) + 1, 'x');
  TvrDateConvert(in.c_str(), fromEnglish, out.data(), capacity);
  return out.data();
}

TEST(DateWords, FromEnglish) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"MONDAY, 12 JANUARY 2009", "ti~gkaL, 12 janavari 2009"},
      {"Mon 5 Jan", "ti~gkaL 5 janavari"},  // upper-cased before the scan
      {"10:30 PM", "10:30 aparAhna"},
      {"May", "mE"},
      {"SUNSET", "~jAyarSET"},  // a word is found inside a longer one
      {"June Jun Sept", "jUn jUn sepTeMbarT"},
      {"Wednesday Thu Sat am", "budhan vyAzhaM shani pUrvAhna"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Date(c.in, 1), c.out) << c.in;
}

TEST(DateWords, IntoEnglish) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ti~gkaL", "MONDAY"},
      {"mE", "MAY"},
      {"~jAyar^", "SUNDAY"},           // the chillu joiner is removed first
      {"shani", "SATURDAY"},           // the table's spelling, respelled as the writer writes it
      {"Sani 10:30 aparAhna", "SATURDAY 10:30 PM"},
      {"janavari, Pebruvari", "JANUARY, FEBRUARY"},
      {"kaakh", "kAK"},                // other text comes back in the writer's spelling
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Date(c.in, 0), c.out) << c.in;
  // Every full name, AM and PM comes out; abbreviations never do.
  const char* const english[] = {"SUNDAY",  "MONDAY",    "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY",   "SATURDAY",
                                 "JANUARY", "FEBRUARY",  "MARCH",   "APRIL",     "MAY",      "JUNE",     "JULY",
                                 "AUGUST",  "SEPTEMBER", "OCTOBER", "NOVEMBER",  "DECEMBER", "AM",       "PM"};
  for (const char* e : english) EXPECT_EQ(Date(Date(e, 1), 0), e) << e;
}

TEST(DateWords, TableRowsAndOrder) {
  const tvr::CByte2ByteMap& map = tvr::TheApp().dateWords;
  ASSERT_GT(map.ForwardRecords().size(), 30u);
  EXPECT_STREQ(map.ForwardRecords()[0].key, "SUNDAY");
  EXPECT_STREQ(map.ForwardRecords()[7].key, "SUN");
  EXPECT_STREQ(map.ForwardRecords()[30].key, "MAY");  // row 31 repeats row 19
  EXPECT_STREQ(map.ForwardRecords().back().key, "PM");
}

TEST(DateWords, CapacityCutsBetweenWholePieces) {
  EXPECT_EQ(Date("SUNDAY SUNDAY", 1, 8), "~jAyar ");
  for (int32_t cap = 0; cap < 24; ++cap) {
    GuardedBuffer<char> out(cap);
    TvrDateConvert("SUNDAY 1 JAN", 1, out.data(), cap);
    EXPECT_TRUE(out.Check()) << cap;
    GuardedBuffer<char> back(cap);
    TvrDateConvert("~jAyar 1 janavari", 0, back.data(), cap);
    EXPECT_TRUE(back.Check()) << cap;
  }
  EXPECT_EQ(TvrDateConvert("MONDAY", 1, nullptr, 0), 0);
}

// Into English the whole input is translated, however long: the workspace
// grows for it.
TEST(DateWords, LongTextIntoEnglish) {
  std::string in, expected;
  for (int i = 0; i < 2000; ++i) in += "ti~gkaL ", expected += "MONDAY ";
  std::vector<char> out(expected.size() + 1);
  TvrDateConvert(in.c_str(), 0, out.data(), static_cast<int32_t>(out.size()));
  EXPECT_EQ(std::string(out.data()), expected);
}

}  // namespace
