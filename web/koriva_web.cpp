// What the browser page needs beyond the library's C functions: the Braille
// ASCII to Unicode Braille cell map of braille/braille_ascii.h, so that the
// page shows the cells from the same table as the koriva tool.
#include <cstddef>
#include <cstdint>

#include "braille/braille_ascii.h"

extern "C" {

// Writes the Unicode Braille cell of each of the `n` bytes of Braille ASCII
// `ascii` into `cells` (n UTF-16 units); bytes that are no cell are copied.
__attribute__((visibility("default"))) void koriva_web_braille_cells(const unsigned char* ascii, size_t n,
                                                                     uint16_t* cells) {
  for (size_t i = 0; i < n; ++i) cells[i] = tvr::BrailleAsciiCell(ascii[i]);
}

}  // extern "C"
