# Compiler warnings and sanitizers (included by the top CMakeLists.txt).

# Warnings: every target of the project links tvr_warnings (PRIVATE), so
# that code built against the project (googletest, a program using the
# installed library) keeps its own warning flags.
add_library(tvr_warnings INTERFACE)
target_compile_options(tvr_warnings INTERFACE -Wall -Wextra)

# Sanitizers instrument the whole build tree, tests included; one kind at a
# time (TVR_FUZZ brings AddressSanitizer and UndefinedBehaviorSanitizer).
set(TVR_SANITIZER_OPTIONS "")
foreach(option IN ITEMS TVR_SANITIZE TVR_TSAN TVR_FUZZ)
  if(${option})
    list(APPEND TVR_SANITIZER_OPTIONS ${option})
  endif()
endforeach()
list(LENGTH TVR_SANITIZER_OPTIONS TVR_SANITIZER_COUNT)
if(TVR_SANITIZER_COUNT GREATER 1)
  list(JOIN TVR_SANITIZER_OPTIONS ", " TVR_SANITIZER_LIST)
  message(FATAL_ERROR "TVR_SANITIZE, TVR_TSAN and TVR_FUZZ exclude one another; turn on one only "
                      "(on now: ${TVR_SANITIZER_LIST})")
endif()

if(TVR_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TVR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TVR_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
# Instrumented Debug builds at -O1, as the sanitizers' authors advise: the
# asserts stay on, and the exhaustive table tests take a third of the time.
if(TVR_SANITIZER_COUNT GREATER 0 AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-O1)
endif()
