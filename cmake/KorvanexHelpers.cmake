# Adds each listed folder under BASE that holds a CMakeLists.txt, in the order given
# (lower layers first, so that targets exist before the folders that link them).
function(korvanex_add_subdirs base)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${base}/${dir}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${base}/${dir} ${CMAKE_BINARY_DIR}/${base}/${dir})
    endif()
  endforeach()
endfunction()

# korvanex_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=VALUE...] [LABELS l...])
# One executable per test program, registered as one CTest test: test programs that need an office
# share one office process across all their cases, so cases are not split into separate processes.
# A program that starts an office (through the office, text or spreadsheet layers) is labelled
# `office`, so that `ctest -L office` / `-LE office` choose them.
function(korvanex_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "KORVANEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${T_ENV})
  if(KORVANEX_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0:suppressions=${CMAKE_SOURCE_DIR}/scripts/asan.supp"
                    "UBSAN_OPTIONS=print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/ubsan.supp")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
