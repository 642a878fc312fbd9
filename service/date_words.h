// Date words: English weekday and month names (in full and abbreviated)
// and the markers AM and PM, to their Malayalam words in MALTRANS and back.
#ifndef TVR_SERVICE_DATE_WORDS_H
#define TVR_SERVICE_DATE_WORDS_H

#include <cstdint>

#include "core/conversion_map.h"

namespace tvr {

class CTvrCode_MalTrans;

// Fills `dateWords` with the 40 rows, English to MALTRANS, Both, Append: a
// full name comes before its abbreviation, so it is found first.  Fills
// `asWritten` with the same rows, each MALTRANS word spelled the way the
// MALTRANS writer spells it without joiners and separators ("shani" becomes
// "Sani"): the text that the translation into English scans is written
// that way, so this is what its words must match.
void FillDateWordMaps(const CTvrCode_MalTrans& malTrans, CByte2ByteMap& dateWords, CByte2ByteMap& asWritten);

// Translates `input` into `output` (`capacity` bytes, terminator included):
// from English when `fromEnglish` is nonzero, else into English.  Words are
// matched at every position.  Returns the output's length in bytes.
int32_t ConvertDateWords(const char* input, int32_t fromEnglish, char* output, int32_t capacity);

}  // namespace tvr

#endif  // TVR_SERVICE_DATE_WORDS_H
