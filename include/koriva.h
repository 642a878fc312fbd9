/*
 * koriva.h: the reentrant streaming interface of tvr_koriva.
 *
 * A stream converts text from one format to another in pieces of any size,
 * on any thread, in bounded memory.  For every text and every way of
 * cutting it into pieces (down to one unit at a time, with output room down
 * to one unit per call) the concatenated output of a stream equals what
 * TvrConvert (tvr_koriva.h) gives for the whole text with the same options.
 *
 * Units are bytes for the byte formats and UTF-16 code units (uint16_t,
 * host byte order) for "UNICODE", "COLLCODE" and "ISO15919".  Input is not
 * terminated; output is not terminated.
 *
 * Streams share nothing but immutable tables: any number of them may convert
 * at once on different threads with no common lock.  One stream must not be
 * used by two threads at the same time.
 *
 * Every function is __cdecl on Windows.
 */
#ifndef KORIVA_H
#define KORIVA_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  define KORIVA_CALL __cdecl
#  if defined(TVR_STATIC)
#    define KORIVA_API
#  elif defined(TVR_BUILDING_LIBRARY)
#    define KORIVA_API __declspec(dllexport)
#  else
#    define KORIVA_API __declspec(dllimport)
#  endif
#else
#  define KORIVA_CALL
#  define KORIVA_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of koriva_convert. */
enum koriva_status {
  KORIVA_OK = 0,           /* all input taken, all final output written */
  KORIVA_FULL = 1,         /* the output room filled first: call again */
  KORIVA_EZERO = -1,       /* a zero unit in the input: in_used stops before it */
  KORIVA_EARGUMENT = -2,   /* a null stream, or null pointers with nonzero sizes */
  KORIVA_ENOMEMORY = -3,   /* memory ran out */
  KORIVA_ENOTREADY = -4    /* the library failed to initialise */
};

typedef struct koriva_stream koriva_stream;

/*
 * Opens a stream from format `from` to format `to` (names as TvrConvert
 * takes them, without regard to case, or any alias koriva_formats lists).
 * Returns NULL for an unknown name, a format that cannot be read (`from`)
 * or written (`to`), or when memory runs out.  Every option starts at its
 * default, whatever TvrSetProperty has stored.
 */
KORIVA_API koriva_stream* KORIVA_CALL koriva_open(const char* from, const char* to);

/*
 * Sets an option of the stream (keys and values of TvrSetProperty, values
 * without regard to case; see koriva_options).  Returns 0, or -1 for an
 * unknown key or a value the key does not take (the option is unchanged).
 * An option applies from the next text: set options before the first
 * koriva_convert of a text, or after koriva_reset.
 */
KORIVA_API int KORIVA_CALL koriva_set(koriva_stream* stream, const char* key, const char* value);

/*
 * Converts `in_units` units of `in` into at most `out_units` units of `out`.
 * `last` nonzero says that `in` ends the text: everything held back is then
 * written, and once the call returns KORIVA_OK the stream is ready for a new
 * text (options kept, loss count kept until koriva_reset).
 *
 * Takes as much input as it can and writes only output that no later input
 * can change; output that does not fit is kept and handed out by the next
 * call, so any room, down to one unit, makes progress.  *in_used and
 * *out_made (either may be NULL) receive the units taken and written; the
 * units of `out` after those written may have been used as scratch.
 *
 * Returns KORIVA_OK when all of `in` was taken and all output final so far
 * was written, KORIVA_FULL when `out` filled up first (call again with the
 * rest of the input, and the same `last`), or a negative koriva_status.
 */
KORIVA_API int KORIVA_CALL koriva_convert(koriva_stream* stream, const void* in, size_t in_units, int last,
                                          void* out, size_t out_units, size_t* in_used, size_t* out_made);

/*
 * Characters lost so far: ill-formed UTF-8 replaced by U+FFFD, or a
 * character that the output format cannot carry (dropped, or written as
 * "?").  When the count is nonzero, *first_at (if not NULL) receives the
 * offset of the one earliest in the text, in input units since open or
 * reset, and *first_char (if not NULL) its code point (U+FFFD for
 * ill-formed UTF-8).
 */
KORIVA_API size_t KORIVA_CALL koriva_lost(const koriva_stream* stream, uint64_t* first_at, uint32_t* first_char);

/* Forgets the text in progress and the loss count; options are kept. */
KORIVA_API void KORIVA_CALL koriva_reset(koriva_stream* stream);

/* Frees the stream (NULL is allowed). */
KORIVA_API void KORIVA_CALL koriva_close(koriva_stream* stream);

/* The library's version, "MAJOR.MINOR.PATCH". */
KORIVA_API const char* KORIVA_CALL koriva_version(void);

/*
 * Orders two zero-terminated texts in Malayalam collation order, each in
 * its own format: -1, 0 or 1, or -2 when a format is unknown or cannot be
 * compared, or a text too long to compare in memory.  The order and
 * results of TvrCompare; no lock, no message.
 */
KORIVA_API int KORIVA_CALL koriva_compare(const void* a, const char* format_a, const void* b, const char* format_b);

/*
 * Writes the sort key of a zero-terminated text: a byte string whose memcmp
 * order (shorter first when one is a prefix of the other) is the collation
 * order of koriva_compare.  Returns the key's length in bytes; the key is
 * written only when it fits in `key_bytes` (ask with 0 and NULL).  Returns 0
 * for an unknown or incomparable format (an empty text also has a key of
 * length 0).
 */
KORIVA_API size_t KORIVA_CALL koriva_sort_key(const void* text, const char* format, unsigned char* key,
                                             size_t key_bytes);

/* What a format is, as koriva_formats lists it. */
typedef struct koriva_format_info {
  const char* name;         /* "UNICODE" */
  const char* aliases;      /* other accepted names, space separated ("utf16 ...") */
  int unit_bytes;           /* 2 for UTF-16 formats, 1 for byte formats */
  int readable;             /* can be a stream's `from` */
  int writable;             /* can be a stream's `to` */
  int comparable;           /* can be an operand of koriva_compare */
  const char* text_form;    /* how the koriva tool reads and writes it ("UTF-8 text", "bytes", ...) */
  const char* description;  /* one line */
} koriva_format_info;

/* The formats, in a fixed order; *count (if not NULL) receives how many. */
KORIVA_API const koriva_format_info* KORIVA_CALL koriva_formats(size_t* count);

/* The canonical name of a format name or alias, or NULL. */
KORIVA_API const char* KORIVA_CALL koriva_format_name(const char* name_or_alias);

/* An option a stream takes, as koriva_options lists it. */
typedef struct koriva_option_info {
  const char* key;          /* "TVR_KEY_NEMETH" */
  const char* values;       /* the values it takes, space separated, default first */
  const char* description;  /* one line */
} koriva_option_info;

/* The options, in a fixed order; *count (if not NULL) receives how many. */
KORIVA_API const koriva_option_info* KORIVA_CALL koriva_options(size_t* count);

#ifdef __cplusplus
}
#endif

#endif /* KORIVA_H */
