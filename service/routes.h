// Every format's routes: how TvrConvert reads and writes it over whole
// texts (service/pipeline.cpp) and how a stream does in stages
// (service/stream_routes.cpp).  The format table (service/formats.cpp)
// points at them; a null route means the format has no such role.
#ifndef TVR_SERVICE_ROUTES_H
#define TVR_SERVICE_ROUTES_H

#include <cstdint>

#include "core/options.h"

namespace tvr {

class CTvr_KorivaApp;
struct ConversionWorkspace;
struct StreamPipeline;
template <class Unit>
class Window;
class StageBuilder;

// Reads `n` units of `input` and leaves TvrCode in `out`; `scratch` holds
// intermediate text (UTF-16, or TvrCode before normalising).  Both buffers
// hold `capacity` bytes.
using WholeReader = void (*)(const CTvr_KorivaApp& app, const ConversionOptions& options, const void* input,
                             int32_t n, char* out, char* scratch, int32_t capacity);
// Writes the TvrCode in ws.a into `output` of `capacity` units.
using WholeWriter = void (*)(const CTvr_KorivaApp& app, const ConversionOptions& options, ConversionWorkspace& ws,
                             void* output, int32_t capacity);
// Adds the stages that read the format into the TvrCode window `tvr`, and
// sets the pipeline's input window.  False when memory runs out.
using StreamReader = bool (*)(StageBuilder& b, const ConversionOptions& options, Window<char>* tvr,
                              StreamPipeline& p);
// Adds the stages that write the format into the pipeline's output window;
// returns the TvrCode window they read, or null when memory runs out.
using StreamWriter = Window<char>* (*)(StageBuilder& b, const ConversionOptions& options, StreamPipeline& p);

namespace whole {
void MalTransIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void TvrKbdIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void InscriptIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void TvrCodeIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void AnsiIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void UnicodeIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void Utf8In(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void CollCodeIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void Iso15919AnsiIn(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void Iso15919In(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void Iso15919Utf8In(const CTvr_KorivaApp&, const ConversionOptions&, const void*, int32_t, char*, char*, int32_t);
void MalTransOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void TvrCodeOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void AnsiOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void UnicodeOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void Utf8Out(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void CollCodeOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void Iso15919AnsiOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void Iso15919Out(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void Iso15919Utf8Out(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
void BrailleOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace&, void*, int32_t);
}  // namespace whole

namespace stream {
bool MalTransIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool TvrKbdIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool InscriptIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool TvrCodeIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool AnsiIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool UnicodeIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool Utf8In(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool CollCodeIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool Iso15919AnsiIn(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool Iso15919In(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
bool Iso15919Utf8In(StageBuilder&, const ConversionOptions&, Window<char>*, StreamPipeline&);
Window<char>* MalTransOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* TvrCodeOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* AnsiOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* UnicodeOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* Utf8Out(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* CollCodeOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* Iso15919AnsiOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* Iso15919Out(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* Iso15919Utf8Out(StageBuilder&, const ConversionOptions&, StreamPipeline&);
Window<char>* BrailleOut(StageBuilder&, const ConversionOptions&, StreamPipeline&);
}  // namespace stream

}  // namespace tvr

#endif  // TVR_SERVICE_ROUTES_H
