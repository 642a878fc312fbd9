// ConvertText: the two-stage conversion pipeline behind TvrConvert and the
// automation Convert method.
#ifndef TVR_SERVICE_PIPELINE_H
#define TVR_SERVICE_PIPELINE_H

#include <cstdint>

#include "core/options.h"
#include "service/formats.h"

namespace tvr {

// Converts `input` from `in` to `out` (both known formats) into `output`,
// which holds `capacity` units of the output format (0: size query).
// Returns the output's length in its units, the size to allocate for a
// size query, or 0 on failure.  Sets *outOfMemory when the workspace could
// not grow (the output then holds "Out of memory." when it is a byte format).
int32_t ConvertText(const void* input, Format in, void* output, Format out, int32_t capacity,
                    bool* outOfMemory = nullptr, const ConversionOptions* options = nullptr);

// The comparison's reader: turns `n` units of `input`, a comparable format,
// into TvrCode in `out` with the same stages as the pipeline, using
// `scratch` for intermediate text; both buffers hold `capacity` bytes.
// Returns false (and writes nothing) for a format that cannot be compared.
// Call under the workspace mutex.
bool ReadTvrCode(Format in, const void* input, int32_t n, char* out, char* scratch, int32_t capacity);

// Whether a conversion from `in` to `out` is between the Unicode formats
// (UNICODE and UTF-8, either way and each to itself) with the chillus
// written as sequences: the text read into TvrCode and written back, which
// the Unicode converter takes as a copy where the text comes back as it is
// (UnicodeRoundTrip).
bool RoundTripsThroughTvrCode(Format in, Format out, const ConversionOptions& options);

}  // namespace tvr

#endif  // TVR_SERVICE_PIPELINE_H
