/* A C program using the installed tvr_koriva: the library's version and
 * formats, a word converted whole (asking first for the room it needs), and
 * the same word through a stream, fed in two pieces cut inside a letter. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <koriva.h>
#include <tvr_koriva.h>

int main(void) {
  const char* word = "\xe0\xb4\x95\xe0\xb5\x87\xe0\xb4\xb0\xe0\xb4\xb3\xe0\xb4\x82"; /* കേരളം in UTF-8 */
  size_t count, i;
  const koriva_format_info* formats = koriva_formats(&count);
  printf("tvr_koriva %s:", koriva_version());
  for (i = 0; i < count; ++i) printf(" %s", formats[i].name);
  printf("\n");

  int32_t room = TvrConvert(word, "UTF-8", NULL, "MALTRANS", 0);
  char* whole = malloc((size_t)room);
  if (whole == NULL || TvrConvert(word, "UTF-8", whole, "MALTRANS", room) == 0) return 1;
  printf("%s\n", whole); /* kEraLaM */
  free(whole);

  koriva_stream* stream = koriva_open("UTF-8", "MALTRANS");
  char out[64];
  size_t cut = 4, made = 0, n;
  if (stream == NULL) return 1;
  if (koriva_convert(stream, word, cut, 0, out, sizeof out, NULL, &n) != KORIVA_OK) return 1;
  made += n;
  if (koriva_convert(stream, word + cut, strlen(word) - cut, 1, out + made, sizeof out - made, NULL, &n) != KORIVA_OK)
    return 1;
  made += n;
  koriva_close(stream);
  printf("%.*s\n", (int)made, out); /* kEraLaM */
  return 0;
}
