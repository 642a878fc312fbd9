/*
 * tvr_koriva_sqlite: a loadable SQLite extension over the tvr_koriva
 * library (koriva.h).
 *
 *   .load tvr_koriva_sqlite            -- sqlite3 shell
 *   SELECT name FROM words ORDER BY name COLLATE MALAYALAM;
 *   CREATE INDEX words_ml ON words(name COLLATE MALAYALAM);
 *   SELECT koriva_convert('malayALaM', 'MALTRANS', 'UNICODE');
 *   SELECT koriva_convert(name, 'UNICODE', 'BRAILLE', 'TVR_KEY_NEMETH', 'TRUE') FROM words;
 *   SELECT koriva_sort_key(name) FROM words;      -- a BLOB, memcmp order = MALAYALAM
 *
 * Texts of the UTF-16 formats (UNICODE, COLLCODE, ISO15919) are SQL text as
 * SQLite holds it; the Unicode and ASCII 8-bit formats are SQL text (UTF-8);
 * ANSI, ISO15919_ANSI and TVRCODE are BLOBs (in: BLOB or text, out: BLOB).
 * A NULL text gives NULL; a number, a bad format name, an option the library
 * does not take or a text with a zero unit gives an SQL error naming it.
 */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "koriva.h"

/* Sets the function's result to an SQL error with a printf-style message. */
static void result_errorf(sqlite3_context* ctx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* message = sqlite3_vmprintf(format, args);
  va_end(args);
  if (message == NULL) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  sqlite3_result_error(ctx, message, -1);
  sqlite3_free(message);
}

/* What a format's texts are in SQL. */
enum sql_form { FORM_UTF16, FORM_TEXT, FORM_BLOB };

/* The library's description of a format name or alias, or NULL. */
static const koriva_format_info* find_format(const char* name) {
  size_t count = 0;
  const koriva_format_info* f = koriva_formats(&count);
  const char* canonical = koriva_format_name(name);
  for (size_t i = 0; canonical != NULL && i < count; ++i)
    if (strcmp(f[i].name, canonical) == 0) return &f[i];
  return NULL;
}

static int sql_form(const koriva_format_info* f) {
  return f->unit_bytes == 2 ? FORM_UTF16 : strcmp(f->text_form, "bytes") == 0 ? FORM_BLOB : FORM_TEXT;
}

/*
 * The format named by argument `arg`, or NULL after setting an error.
 * `what` says which argument it is in the message.
 */
static const koriva_format_info* format_arg(sqlite3_context* ctx, sqlite3_value* arg, const char* function,
                                            const char* what) {
  if (sqlite3_value_type(arg) != SQLITE_TEXT) {
    result_errorf(ctx, "%s: the %s format is a name (text)", function, what);
    return NULL;
  }
  const char* name = (const char*)sqlite3_value_text(arg);
  const koriva_format_info* f = find_format(name);
  if (f == NULL) {
    result_errorf(ctx, "%s: unknown %s format '%s'", function, what, name);
  }
  return f;
}

/*
 * The units of text argument `arg` in a format of `form`: *units gets a
 * pointer into SQLite's value, *count the number of units.  Returns 0, or
 * -1 after setting an error (a number, or a BLOB for a UTF-16 format).
 */
static int text_arg(sqlite3_context* ctx, sqlite3_value* arg, int form, const char* function, const void** units,
                    size_t* count) {
  int type = sqlite3_value_type(arg);
  if (type != SQLITE_TEXT && !(type == SQLITE_BLOB && form != FORM_UTF16)) {
    result_errorf(ctx, "%s: the text must be %s, not %s", function, form == FORM_UTF16 ? "TEXT" : "TEXT or BLOB",
                  type == SQLITE_INTEGER ? "INTEGER"
                  : type == SQLITE_FLOAT ? "REAL"
                                         : "BLOB");
    return -1;
  }
  if (form == FORM_UTF16) {
    *units = sqlite3_value_text16(arg);
    *count = (size_t)sqlite3_value_bytes16(arg) / 2;
  } else {
    *units = type == SQLITE_BLOB ? sqlite3_value_blob(arg) : (const void*)sqlite3_value_text(arg);
    *count = (size_t)sqlite3_value_bytes(arg);
  }
  if (*units == NULL && *count > 0) {
    sqlite3_result_error_nomem(ctx);
    return -1;
  }
  if (*units == NULL) *units = "";
  return 0;
}

/* koriva_convert(text, from, to [, key, value]...) */
static void convert_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  static const char* const function = "koriva_convert";
  if (argc < 3 || argc % 2 == 0) {
    sqlite3_result_error(ctx, "koriva_convert: takes (text, from, to) and then (key, value) pairs", -1);
    return;
  }
  const koriva_format_info* from = format_arg(ctx, argv[1], function, "input");
  const koriva_format_info* to = from ? format_arg(ctx, argv[2], function, "output") : NULL;
  if (to == NULL) return;
  const int from_form = sql_form(from), to_form = sql_form(to);
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const void* in;
  size_t in_units;
  if (text_arg(ctx, argv[0], from_form, function, &in, &in_units) != 0) return;

  koriva_stream* stream = koriva_open(from->name, to->name);
  if (stream == NULL) {
    result_errorf(ctx, "%s: cannot convert from %s to %s", function, from->name, to->name);
    return;
  }
  for (int i = 3; i < argc; i += 2) {
    const char* key = (const char*)sqlite3_value_text(argv[i]);
    const char* value = (const char*)sqlite3_value_text(argv[i + 1]);
    if (key == NULL || value == NULL || koriva_set(stream, key, value) != 0) {
      result_errorf(ctx, "%s: the library does not take option %s = %s", function, key ? key : "NULL",
                    value ? value : "NULL");
      koriva_close(stream);
      return;
    }
  }

  const size_t out_bytes = to_form == FORM_UTF16 ? 2 : 1, in_bytes = from_form == FORM_UTF16 ? 2 : 1;
  size_t room = in_units + 256, made = 0, taken = 0;
  char* out = sqlite3_malloc64(room * out_bytes);
  int status = out ? KORIVA_FULL : KORIVA_ENOMEMORY;
  while (status == KORIVA_FULL) {
    if (room - made < 64) {
      char* grown = sqlite3_realloc64(out, room * 2 * out_bytes);
      if (grown == NULL) {
        status = KORIVA_ENOMEMORY;
        break;
      }
      out = grown;
      room *= 2;
    }
    size_t used = 0, wrote = 0;
    status = koriva_convert(stream, (const char*)in + taken * in_bytes, in_units - taken, 1, out + made * out_bytes,
                            room - made, &used, &wrote);
    taken += used;
    made += wrote;
  }
  koriva_close(stream);
  if (status == KORIVA_OK) {
    if (to_form == FORM_UTF16)
      sqlite3_result_text16(ctx, out, (int)(made * 2), sqlite3_free);
    else if (to_form == FORM_TEXT)
      sqlite3_result_text(ctx, out, (int)made, sqlite3_free);
    else
      sqlite3_result_blob(ctx, out, (int)made, sqlite3_free);
    return;
  }
  sqlite3_free(out);
  if (status == KORIVA_ENOMEMORY)
    sqlite3_result_error_nomem(ctx);
  else if (status == KORIVA_EZERO)
    result_errorf(ctx, "%s: the text holds a zero unit at offset %llu", function, (unsigned long long)taken);
  else
    result_errorf(ctx, "%s: the conversion failed (status %d)", function, status);
}

/* koriva_sort_key(text [, format]): a BLOB whose memcmp order is COLLATE MALAYALAM. */
static void sort_key_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  static const char* const function = "koriva_sort_key";
  const koriva_format_info* f = find_format("UNICODE");
  if (argc == 2 && (f = format_arg(ctx, argv[1], function, "text's")) == NULL) return;
  if (!f->comparable) {
    result_errorf(ctx, "%s: %s texts have no sort key", function, f->name);
    return;
  }
  const int form = sql_form(f);
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const void* in;
  size_t in_units;
  if (text_arg(ctx, argv[0], form, function, &in, &in_units) != 0) return;
  /* koriva_sort_key reads up to a terminator: copy, and refuse a zero inside. */
  const size_t unit = form == FORM_UTF16 ? 2 : 1;
  char* text = sqlite3_malloc64(in_units * unit + 2);
  if (text == NULL) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  memcpy(text, in, in_units * unit);
  memset(text + in_units * unit, 0, 2);
  for (size_t i = 0; i < in_units; ++i) {
    if (unit == 2 ? (text[2 * i] | text[2 * i + 1]) == 0 : text[i] == 0) {
      result_errorf(ctx, "%s: the text holds a zero unit at offset %llu", function, (unsigned long long)i);
      sqlite3_free(text);
      return;
    }
  }
  size_t length = koriva_sort_key(text, f->name, NULL, 0);
  unsigned char* key = sqlite3_malloc64(length + 1);
  if (key == NULL) {
    sqlite3_result_error_nomem(ctx);
  } else {
    koriva_sort_key(text, f->name, key, length);
    sqlite3_result_blob(ctx, key, (int)length, sqlite3_free);
  }
  sqlite3_free(text);
}

/*
 * The MALAYALAM collation over SQLite's UTF-8 text (not terminated).  Short
 * texts are copied to the stack; a text that cannot be copied compares by
 * its bytes, so that the order stays total.
 */
static int malayalam_collation(void* unused, int n1, const void* s1, int n2, const void* s2) {
  (void)unused;
  char small1[256], small2[256];
  char* a = n1 < (int)sizeof small1 ? small1 : malloc((size_t)n1 + 1);
  char* b = n2 < (int)sizeof small2 ? small2 : malloc((size_t)n2 + 1);
  int r;
  if (a != NULL && b != NULL) {
    memcpy(a, s1, (size_t)n1);
    a[n1] = 0;
    memcpy(b, s2, (size_t)n2);
    b[n2] = 0;
    r = koriva_compare(a, "UTF-8", b, "UTF-8");
  } else {
    r = -2;
  }
  if (r == -2) {
    r = memcmp(s1, s2, (size_t)(n1 < n2 ? n1 : n2));
    if (r == 0) r = (n1 > n2) - (n1 < n2);
  }
  if (a != small1) free(a);
  if (b != small2) free(b);
  return r;
}

/*
 * The entry point that SQLite derives from the file name
 * (tvr_koriva_sqlite.so: sqlite3_tvrkorivasqlite_init), and the generic one
 * that it tries first, for a copy under another name.
 */
#define TVR_SQLITE_EXPORT __attribute__((visibility("default")))

TVR_SQLITE_EXPORT int sqlite3_tvrkorivasqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_collation(db, "MALAYALAM", SQLITE_UTF8, NULL, malayalam_collation);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "koriva_convert", -1, flags, NULL, convert_function, NULL, NULL);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "koriva_sort_key", 1, flags, NULL, sort_key_function, NULL, NULL);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "koriva_sort_key", 2, flags, NULL, sort_key_function, NULL, NULL);
  return rc;
}

TVR_SQLITE_EXPORT int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return sqlite3_tvrkorivasqlite_init(db, error, api);
}
