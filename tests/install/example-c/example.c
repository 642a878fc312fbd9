/* A C program using the installed tvr_koriva: converts a word, asking the
 * library first how much room the result needs. */
#include <stdio.h>
#include <stdlib.h>

#include <tvr_koriva.h>

int main(void) {
  const char* word = "\xe0\xb4\x95\xe0\xb5\x87\xe0\xb4\xb0\xe0\xb4\xb3\xe0\xb4\x82"; /* കേരളം in UTF-8 */
  int32_t room = TvrConvert(word, "UTF-8", NULL, "MALTRANS", 0);
  char* out = malloc((size_t)room);
  if (out == NULL || TvrConvert(word, "UTF-8", out, "MALTRANS", room) == 0) return 1;
  printf("%s\n", out); /* kEraLaM */
  free(out);
  return 0;
}
