# Replaces a static library's members by one relocatable object linked from
# them, with the hidden (internal) symbols made local.  Run as a POST_BUILD
# step by cmake/linux.cmake:
#   cmake -DARCHIVE=... -DOBJECTS_FILE=... -DWORK_DIR=... -DLINKER=ld
#         -DOBJCOPY=objcopy -DAR=ar -P prelink_archive.cmake

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}\n${err}")
  endif()
endfunction()

file(STRINGS "${OBJECTS_FILE}" objects)
get_filename_component(name "${ARCHIVE}" NAME_WE)
set(linked "${WORK_DIR}/${name}.linked.o")
set(object "${WORK_DIR}/${name}.o")
run("${LINKER}" -r -o "${linked}" ${objects})
run("${OBJCOPY}" --localize-hidden "${linked}" "${object}")
file(REMOVE "${ARCHIVE}" "${linked}")
run("${AR}" rcs "${ARCHIVE}" "${object}")
