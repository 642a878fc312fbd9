// The library's only output: one-line messages about unknown format names
// on the process's standard output.  Nothing is written (and nothing fails)
// when standard output is not connected.
#ifndef TVR_PLATFORM_CONSOLE_H
#define TVR_PLATFORM_CONSOLE_H

namespace tvr {
namespace platform {

void WriteStandardOutput(const char* message);

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_CONSOLE_H
