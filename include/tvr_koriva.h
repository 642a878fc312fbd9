/*
 * tvr_koriva: conversion of Malayalam text between Unicode (UTF-16, UTF-8),
 * the legacy 8-bit font encoding "ANSI", the MALTRANS and ISO 15919
 * romanizations, the collation code, two keyboard schemes and Braille.
 *
 * Format names (case does not matter):
 *   UTF-16 text: "UNICODE", "COLLCODE", "ISO15919"
 *   8-bit text:  "UTF-8", "ANSI", "MALTRANS", "TVRCODE", "ISO15919_UTF_8",
 *                "ISO15919_ANSI", "TVRKBD" (input only), "INSCRIPT" (input
 *                only), "BRAILLE" (output only)
 *
 * UTF-16 texts are arrays of 16-bit code units (char16_t; wchar_t on
 * Windows) ending in a zero unit; 8-bit texts end in a zero byte.  Every
 * capacity counts units of the destination's format, terminator included,
 * and nothing is ever written past it.
 *
 * On 32-bit Windows the functions use the __stdcall convention of the
 * Windows API and are exported by plain name and ordinal.
 */
#ifndef TVR_KORIVA_H
#define TVR_KORIVA_H

#include <stdint.h>

#if defined(_WIN32)
#  define TVR_CALL __stdcall
#  if defined(TVR_BUILDING_LIBRARY) || defined(TVR_STATIC)
#    define TVR_API
#  else
#    define TVR_API __declspec(dllimport)
#  endif
#else
#  define TVR_CALL
#  define TVR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Converts `input`, a zero-terminated text in `inputFormat`, into
 * `outputFormat` in `output`, which holds `capacity` units.
 *
 * Returns the length of the result in units of the output format (bytes,
 * or UTF-16 code units for the UTF-16 formats), terminator not counted.
 * With `capacity` 0 nothing is converted and the result is the size to
 * allocate for this input (20 x its length + 4096 units); `output` may then
 * be null.  A result that does not fit is cut after the last whole piece.
 *
 * Returns 0 on failure: an unknown format name (one line, "Invalid input
 * format." or "Invalid output format.", goes to standard output), a null
 * argument, a negative capacity, or no memory for the work buffers.
 */
TVR_API int32_t TVR_CALL TvrConvert(const void* input, const char* inputFormat, void* output,
                                    const char* outputFormat, int32_t capacity);

/*
 * Compares two texts, each in its own format, in Malayalam collation
 * order: -1 when text1 sorts first, 0 when they are equal, 1 when text1
 * sorts after text2.  Comparable formats: UNICODE, UTF-8, ANSI, MALTRANS,
 * ISO15919, ISO15919_ANSI, COLLCODE, TVRCODE.  Returns -1 for a format that
 * cannot be compared, and for an unknown name (which also prints "Invalid
 * data format." on standard output); 0 when no memory is left.
 */
TVR_API int32_t TVR_CALL TvrCompare(const void* text1, const char* format1, const void* text2,
                                    const char* format2);

/*
 * Translates English weekday and month names (full or abbreviated) and the
 * markers AM and PM into their Malayalam words written in MALTRANS
 * (`fromEnglish` nonzero; the rest of the text is upper-cased), or such
 * MALTRANS words back into the English full names, AM and PM (`fromEnglish`
 * 0; the rest is respelled as the MALTRANS writer spells it).  Words are
 * matched wherever they begin.  `output` holds `capacity` bytes, terminator
 * included.  Returns the output's length in bytes.
 */
TVR_API int32_t TVR_CALL TvrDateConvert(const char* input, int32_t fromEnglish, char* output, int32_t capacity);

/*
 * Sets a property that steers the converters: "TVR_KEY_NEMETH",
 * "TVR_KEY_SUBSCRIPT" and "TVR_KEY_SUPERSCRIPT" ("TRUE" turns the Braille
 * option on), "TVR_KEY_LANGUAGE" ("MARATHI", "BENGALI" or "ASSAMESE" for
 * the INSCRIPT keyboard), "TVR_KEY_CHILLU" ("ATOMIC": UNICODE and UTF-8
 * output spell the chillus as the atomic letters) and "TVR_KEY_DIGITS"
 * ("WESTERN": ASCII digits are Western digits in the formats that spell
 * both kinds as ASCII digits).  Keys are exact, values ignore case; the empty
 * string clears a key.  Returns nonzero once the value is stored.
 */
TVR_API int32_t TVR_CALL TvrSetProperty(const char* key, const char* value);

#ifdef __cplusplus
}
#endif

#endif /* TVR_KORIVA_H */
