# Writes the .def files that tvr_koriva.dll is linked with, from the
# checked-in service/tvr_koriva.def and the symbols the objects define.
# Run by cmake/windows.cmake at build time:
#   cmake -DDEF_IN=... -DDEF_OUT=... [-DDECORATED_OUT=...] -DNM=...
#         -DOBJECTS_FILE=... -DREQUIRE_ALL=ON|OFF -P windows_exports.cmake
#
# DEF_OUT keeps the plain names (the linker's stdcall fixup resolves them on
# 32-bit Windows).  DECORATED_OUT, for 32-bit Windows only, carries the
# decorated names (TvrConvert@20 @11) that dlltool -k needs to write an
# import library against which a client declaring __stdcall links.

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${OBJECTS_FILE}" objects)
execute_process(COMMAND "${NM}" -g --defined-only ${objects}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed: ${err}")
endif()
string(REGEX REPLACE "\r?\n" ";" symbols "${symbols}")
set(defined "")
foreach(line IN LISTS symbols)
  # "00000000 T _TvrConvert@20": code or data symbols, global.
  if(line MATCHES "^[0-9a-fA-F]+ [A-Z] (.+)$")
    list(APPEND defined "${CMAKE_MATCH_1}")
  endif()
endforeach()

file(STRINGS "${DEF_IN}" def_lines)
set(plain "")
set(decorated "")
set(missing "")
set(in_exports OFF)
foreach(line IN LISTS def_lines)
  if(line MATCHES "^[ \t]*;" OR line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(line MATCHES "^[ \t]*EXPORTS")
    set(in_exports ON)
    string(APPEND plain "EXPORTS\n")
    string(APPEND decorated "EXPORTS\n")
    continue()
  endif()
  if(NOT in_exports)
    string(APPEND plain "${line}\n")
    string(APPEND decorated "${line}\n")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+(@[0-9]+.*)$")
    message(FATAL_ERROR "${DEF_IN}: cannot read export line '${line}'")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  set(symbol "")
  if(name IN_LIST defined)
    set(symbol "${name}")
  else()
    # 32-bit: _Name@bytes (__stdcall) or _Name (__cdecl).
    foreach(s IN LISTS defined)
      if(s MATCHES "^_${name}(@[0-9]+)?$")
        set(symbol "${s}")
        break()
      endif()
    endforeach()
  endif()
  if(symbol STREQUAL "")
    list(APPEND missing "${name}")
    continue()
  endif()
  string(APPEND plain "    ${name} ${rest}\n")
  string(REGEX REPLACE "^_" "" undecorated "${symbol}")
  string(APPEND decorated "    ${undecorated} ${rest}\n")
endforeach()

if(missing)
  string(REPLACE ";" ", " list "${missing}")
  if(REQUIRE_ALL)
    message(FATAL_ERROR "tvr_koriva.dll: no definition of ${list}")
  endif()
  message(STATUS "tvr_koriva.dll: not exported yet (not defined): ${list}")
endif()

# Rewritten only when the content changes, so the link does not rerun.
function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()
write_if_changed("${DEF_OUT}" "${plain}")
if(DECORATED_OUT)
  write_if_changed("${DECORATED_OUT}" "${decorated}")
endif()
