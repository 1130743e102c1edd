# The LibreOffice UNO SDK: C++ headers of the office API generated at configure time with cppumaker
# into the build tree, and the URE link libraries. Gives the interface target LibreOffice::SDK.
include_guard(GLOBAL)

set(LIBREOFFICE_DIR "/usr/lib/libreoffice" CACHE PATH "LibreOffice installation folder")
set(LIBREOFFICE_PROGRAM_DIR "${LIBREOFFICE_DIR}/program")

find_program(LIBREOFFICE_CPPUMAKER cppumaker HINTS "${LIBREOFFICE_DIR}/sdk/bin" NO_DEFAULT_PATH)
find_path(LIBREOFFICE_INCLUDE_DIR sal/config.h HINTS /usr/include/libreoffice "${LIBREOFFICE_DIR}/sdk/include")
set(_lo_types "${LIBREOFFICE_PROGRAM_DIR}/types.rdb")
set(_lo_offapi "${LIBREOFFICE_PROGRAM_DIR}/types/offapi.rdb")
if(NOT LIBREOFFICE_CPPUMAKER OR NOT LIBREOFFICE_INCLUDE_DIR OR NOT EXISTS "${_lo_types}" OR NOT EXISTS "${_lo_offapi}")
  message(FATAL_ERROR "LibreOffice SDK not found: install libreoffice-dev and libreoffice-writer (scripts/setup)")
endif()

set(LIBREOFFICE_GENERATED_DIR "${CMAKE_BINARY_DIR}/libreoffice-sdk/include")
set(_lo_stamp "${CMAKE_BINARY_DIR}/libreoffice-sdk/generated.stamp")
file(TIMESTAMP "${_lo_offapi}" _lo_offapi_time)
set(_lo_stamp_text "${_lo_types};${_lo_offapi};${_lo_offapi_time}")
set(_lo_old "")
if(EXISTS "${_lo_stamp}")
  file(READ "${_lo_stamp}" _lo_old)
endif()
if(NOT _lo_old STREQUAL _lo_stamp_text)
  message(STATUS "Generating the office API headers with cppumaker")
  file(REMOVE_RECURSE "${LIBREOFFICE_GENERATED_DIR}")
  file(MAKE_DIRECTORY "${LIBREOFFICE_GENERATED_DIR}")
  execute_process(
    COMMAND "${LIBREOFFICE_CPPUMAKER}" -Gc "-O${LIBREOFFICE_GENERATED_DIR}" "${_lo_types}" "${_lo_offapi}"
    RESULT_VARIABLE _lo_result)
  if(NOT _lo_result EQUAL 0)
    message(FATAL_ERROR "cppumaker failed (${_lo_result})")
  endif()
  file(WRITE "${_lo_stamp}" "${_lo_stamp_text}")
endif()

set(_lo_libs)
foreach(_lib uno_cppu uno_cppuhelpergcc3 uno_sal uno_salhelpergcc3)
  find_library(LIBREOFFICE_LIB_${_lib} NAMES ${_lib} lib${_lib}.so.3
    HINTS "${LIBREOFFICE_DIR}/sdk/lib" "${LIBREOFFICE_PROGRAM_DIR}" NO_DEFAULT_PATH)
  if(NOT LIBREOFFICE_LIB_${_lib})
    message(FATAL_ERROR "LibreOffice URE library ${_lib} not found")
  endif()
  list(APPEND _lo_libs "${LIBREOFFICE_LIB_${_lib}}")
endforeach()

if(NOT TARGET LibreOffice::SDK)
  add_library(LibreOffice::SDK INTERFACE IMPORTED GLOBAL)
  target_include_directories(LibreOffice::SDK SYSTEM INTERFACE "${LIBREOFFICE_INCLUDE_DIR}" "${LIBREOFFICE_GENERATED_DIR}")
  target_compile_definitions(LibreOffice::SDK INTERFACE LINUX UNX CPPU_ENV=gcc3
    LIBREOFFICE_PROGRAM_DIR="${LIBREOFFICE_PROGRAM_DIR}")
  target_link_libraries(LibreOffice::SDK INTERFACE ${_lo_libs})
  target_link_options(LibreOffice::SDK INTERFACE
    "LINKER:-rpath,${LIBREOFFICE_PROGRAM_DIR}" "LINKER:-rpath-link,${LIBREOFFICE_PROGRAM_DIR}")
endif()
