# Helpers that every module uses to declare its tests, fuzz targets and
# benchmarks the same way.

find_package(GTest REQUIRED)
include(GoogleTest)

# Test programs marked TSAN are also run in a ThreadSanitizer build;
# scripts/test builds only this target there.
add_custom_target(qarn_tsan_tests)

# qarn_add_tests(<target> [TSAN] LABEL <module> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable, its cases registered with CTest and labelled by
# module so that `ctest -L <module>` runs one module's tests. TSAN adds the
# label "tsan" and puts the program in the ThreadSanitizer run.
function(qarn_add_tests target)
  cmake_parse_arguments(T "TSAN" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(QARN_FUZZ)
    return()
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(_labels ${T_LABEL})
  if(T_TSAN)
    # gtest_discover_tests passes its properties on as separate words, so a
    # list of two labels would lose the second. One label names both:
    # `ctest -L <module>` and `ctest -L tsan` match it as regular expressions.
    set(_labels "${T_LABEL}-tsan")
    add_dependencies(qarn_tsan_tests ${target})
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS "${_labels}"
    DISCOVERY_TIMEOUT 60)
  # A list of labels does not survive gtest_discover_tests' argument passing
  # (only the first arrives), so the discovered tests get their labels again
  # from a script that CTest reads after the discovered list.
  if(T_TSAN)
    set(_label_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${_label_script}
      "foreach(_t IN LISTS ${target}_TESTS)\n"
      "  set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${_labels}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_label_script})
  endif()
endfunction()

# qarn_add_fuzzer(<target> SOURCES <files...> LIBS <libs...>)
# A libFuzzer target, built only with -DQARN_FUZZ=ON (clang). scripts/fuzz
# finds them by the "fuzz_" prefix of their name.
# In every other build the same entry point becomes <target>_replay, and the
# test "fuzz_replay.<target>" calls it on each file of fuzz/seeds/<target>/
# (the kept corpus) and fuzz/findings/<target>/ (inputs that once failed)
# beside the module's CMakeLists.txt, so a mended finding stays mended.
function(qarn_add_fuzzer target)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QARN_FUZZ)
    add_executable(${target}_replay ${F_SOURCES})
    target_link_libraries(${target}_replay PRIVATE ${F_LIBS} qarn_fuzz_replay)
    add_test(NAME fuzz_replay.${target}
             COMMAND ${target}_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${target}
                     ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/findings/${target})
    set_tests_properties(fuzz_replay.${target} PROPERTIES LABELS fuzz)
    return()
  endif()
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QARN_FUZZ_TARGETS ${target})
endfunction()

# qarn_add_benchmark(<target> SOURCES <files...> LIBS <libs...>)
# A Google Benchmark program, built only with -DQARN_BENCH=ON.
function(qarn_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QARN_BENCH OR QARN_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
macro(qarn_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
