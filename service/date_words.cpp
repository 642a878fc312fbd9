// The date-word table and its translation in both directions.
#include "service/date_words.h"

#include <string>

#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "platform/ascii.h"
#include "platform/mutex.h"
#include "service/app.h"
#include "service/formats.h"

namespace tvr {
namespace {

// English -> MALTRANS, in the order of adding; first match wins.  Row 31
// repeats row 19 and is never found.  From MALTRANS each word yields the
// English of its first row: the full name, AM or PM.
constexpr BytePair kDateWords[] = {
    {"SUNDAY", "~jAyar"},     {"MONDAY", "ti~gkaL"},   {"TUESDAY", "covva"},
    {"WEDNESDAY", "budhan"},  {"THURSDAY", "vyAzhaM"}, {"FRIDAY", "veLLi"},
    {"SATURDAY", "shani"},
    {"SUN", "~jAyar"},        {"MON", "ti~gkaL"},      {"TUE", "covva"},
    {"WED", "budhan"},        {"THU", "vyAzhaM"},      {"FRI", "veLLi"},
    {"SAT", "shani"},
    {"JANUARY", "janavari"},  {"FEBRUARY", "Pebruvari"}, {"MARCH", "mArc"},
    {"APRIL", "Epril"},       {"MAY", "mE"},           {"JUNE", "jUn"},
    {"JULY", "julai"},        {"AUGUST", "AgasT"},     {"SEPTEMBER", "sepTeMbar"},
    {"OCTOBER", "akTObar"},   {"NOVEMBER", "navaMbar"}, {"DECEMBER", "DiseMbar"},
    {"JAN", "janavari"},      {"FEB", "Pebruvari"},    {"MAR", "mArc"},
    {"APR", "Epril"},         {"MAY", "mE"},           {"JUN", "jUn"},
    {"JUL", "julai"},         {"AUG", "AgasT"},        {"SEP", "sepTeMbar"},
    {"OCT", "akTObar"},       {"NOV", "navaMbar"},     {"DEC", "DiseMbar"},
    {"AM", "pUrvAhna"},       {"PM", "aparAhna"},
};

// Removes joiners and separators from TvrCode text, in place.
void DropJoiners(char* s) {
  char* w = s;
  for (const char* r = s; *r != 0; ++r)
    if (*r != static_cast<char>(kTvrJoiner) && *r != static_cast<char>(kTvrSeparator)) *w++ = *r;
  *w = 0;
}

// Rewrites MALTRANS `text` as the MALTRANS writer spells it, without joiners
// and separators: `tvr` and `out` are buffers of `capacity` bytes.  By the
// general steps (the same output as ToTvrCode and FromTvrCode), so that the
// library's load does not build the converter's fast tables.
void Respell(const CTvrCode_MalTrans& malTrans, const char* text, char* tvr, char* out, int32_t capacity) {
  RunSteps(text, -1, tvr, capacity, [&malTrans](const char* at, Piece<char>& piece) {
    return malTrans.GeneralReadStep(at, piece);
  });
  DropJoiners(tvr);
  RunSteps(tvr, -1, out, capacity, [&malTrans](const char* at, Piece<char>& piece) {
    return malTrans.GeneralWriteStep(at, piece);
  });
}

}  // namespace

void FillDateWordMaps(const CTvrCode_MalTrans& malTrans, CByte2ByteMap& dateWords, CByte2ByteMap& asWritten) {
  dateWords.AddPairs(kDateWords, InsertOrder::Append);
  for (const BytePair& row : kDateWords) {
    char tvr[64], spelled[64];
    Respell(malTrans, row.value, tvr, spelled, sizeof spelled);
    asWritten.Add(row.key, spelled, MapDirection::ReverseOnly, InsertOrder::Append);
  }
}

int32_t ConvertDateWords(const char* input, int32_t fromEnglish, char* output, int32_t capacity) {
  if (capacity >= 1) output[0] = 0;
  std::string upper;
  if (fromEnglish) {
    upper = input;
    for (char& c : upper) c = platform::AsciiUpper(c);
  }
  ConversionWorkspace& ws = TheWorkspace();
  CTvr_KorivaApp& app = TheApp();
  platform::MutexLock lock(ws.mutex);

  const char* text = upper.c_str();
  const CByte2ByteMap* map = &app.dateWords;
  if (!fromEnglish) {
    // The whole input is rewritten, so the workspace grows for it as a
    // conversion would; a text too large for memory translates nothing.
    const int64_t size = RequiredBufferSize(TextLength(input));
    if (size > kMaxBufferSize || !ws.Reserve(static_cast<int32_t>(size))) return 0;
    Respell(app.malTrans, input, ws.a, ws.b, ws.capacity);
    text = ws.b;
    map = &app.dateWordsAsWritten;
  }

  // A word of the table becomes its translation; any other byte stays.
  RunSteps(text, -1, output, capacity, [map, fromEnglish](const char* at, Piece<char>& piece) -> int32_t {
    const SConversionByte2Byte* r = fromEnglish ? map->FindForward(at) : map->FindReverse(at);
    if (r == nullptr) {
      piece.Push(*at);
      return 1;
    }
    piece.Append(r->value, r->valueLength);
    return r->keyLength;
  });
  return capacity < 1 ? 0 : TextLength(output);
}

}  // namespace tvr
