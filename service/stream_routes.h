// The stages of a stream from one format to another: each format's reader
// and writer as a chain of stream stages over the converters of the
// application object.
#ifndef TVR_SERVICE_STREAM_ROUTES_H
#define TVR_SERVICE_STREAM_ROUTES_H

#include <memory>
#include <vector>

#include "core/options.h"
#include "core/stage.h"
#include "service/formats.h"

namespace tvr {

// A stream's stages in running order, its input window (of the input
// format's unit) and its output window.
struct StreamPipeline {
  StreamPipeline() = default;
  // The last stage points at the output window: a pipeline stays put.
  StreamPipeline(const StreamPipeline&) = delete;
  StreamPipeline& operator=(const StreamPipeline&) = delete;

  std::vector<std::unique_ptr<Stage>> stages;
  Window<char>* input8 = nullptr;  // byte input, or
  Window<char16_t>* input16 = nullptr;  // UTF-16 input
  Window<char> output8;
  Window<char16_t> output16;
};

// Builds the stages from `from` to `to` (both routed in that role) with the
// options given.  False when memory runs out.
bool BuildStreamPipeline(Format from, Format to, const ConversionOptions& options, StreamPipeline& pipeline);

}  // namespace tvr

#endif  // TVR_SERVICE_STREAM_ROUTES_H
