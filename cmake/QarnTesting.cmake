# Helpers that every module uses to declare its tests, fuzz targets and
# benchmarks the same way.

find_package(GTest REQUIRED)

# Test programs marked TSAN are also run in a ThreadSanitizer build;
# scripts/test builds only this target there.
add_custom_target(qarn_tsan_tests)

# qarn_add_tests(<target> [TSAN | TSAN_SOURCES <files...>] LABEL <module> [SHARDS <n>]
#                SOURCES <files...> [HEAVY <files...>] LIBS <libs...>)
# One GoogleTest executable, labelled by module so that `ctest -L <module>`
# runs one module's tests. CTest runs the program as a whole, or split into
# SHARDS processes (GoogleTest's own sharding: every n-th case) for the long
# ones, so that the cores stay busy: starting a sanitized process costs more
# than most cases, so one process per case would spend most of the run on
# starts. The cases therefore share a process and must leave no state behind.
# TSAN adds the label "tsan" and puts the program in the ThreadSanitizer run;
# TSAN_SOURCES does the same for a program whose threads live in a few of its
# sources: the ThreadSanitizer build makes it of those sources alone (each
# still in SOURCES for every other build). HEAVY names the sources (among
# SOURCES) whose tests do much work of their own, see qarn_test_compile_options.
function(qarn_add_tests target)
  cmake_parse_arguments(T "TSAN" "LABEL;SHARDS" "SOURCES;LIBS;TSAN_SOURCES;HEAVY" ${ARGN})
  if(QARN_FUZZ)
    return()
  endif()
  set(_sources ${T_SOURCES})
  if(T_TSAN_SOURCES)
    set(T_TSAN TRUE)
    if(QARN_SANITIZE STREQUAL "thread")
      set(_sources ${T_TSAN_SOURCES})
    endif()
  endif()
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  qarn_test_compile_options(${target} ${T_HEAVY})
  set(_labels ${T_LABEL})
  if(T_TSAN)
    list(APPEND _labels tsan)
    add_dependencies(qarn_tsan_tests ${target})
  endif()
  qarn_add_test_program(${target} ${target} "${_labels}" "${T_SHARDS}")
endfunction()

# qarn_test_compile_options(<target> [<heavy sources...>])
# In the sanitizer builds the test sources are compiled without optimisation:
# a third less compile time, and the code under test (in the libraries) keeps
# the build's -O1, so most tests run as fast. The heavy sources, whose tests
# walk reference models or brute-force checks of their own, keep -O1: at -O0
# they would run two to five times longer.
function(qarn_test_compile_options target)
  if(QARN_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
    if(ARGN)
      set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O1)
    endif()
  endif()
endfunction()

# qarn_add_test_program(<name> <target> <labels> <shards>)
# Registers the GoogleTest program <target> with CTest as the test <name>, or
# as <name>.shard0 ... <name>.shard<n-1> when <shards> is more than one.
# Programs split into shards are the long ones: their COST starts them first.
function(qarn_add_test_program name target labels shards)
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    return()
  endif()
  math(EXPR _last "${shards} - 1")
  foreach(i RANGE ${_last})
    add_test(NAME ${name}.shard${i} COMMAND ${target})
    set_tests_properties(${name}.shard${i} PROPERTIES
      LABELS "${labels}"
      COST ${shards}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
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
