// Pair tables of the two ISO 15919 converters (data in iso15919_tables.cpp
// and iso15919_ansi_tables.cpp).  The sizes are part of the declarations, so
// a table that loses or gains a line does not compile.
#ifndef TVR_TRANSLIT_ISO15919_TABLES_H
#define TVR_TRANSLIT_ISO15919_TABLES_H

#include "core/conversion_map.h"

namespace tvr {

// UTF-16 romanization: the half-u pairs, added first, then the rest.
extern const WordPair kIsoHalfU[2];
extern const WordPair kIsoRomanization[169];

// 8-bit font encoding: the half-u pair, added first, then the rest.
extern const BytePair kIsoAnsiHalfU[1];
extern const BytePair kIsoAnsiRomanization[134];

}  // namespace tvr

#endif  // TVR_TRANSLIT_ISO15919_TABLES_H
