# Compiler flags shared by every target of the build.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
# g++ 12 at -O2 and above reports -Wrestrict, -Wstringop-overflow and
# -Warray-bounds inside libstdc++'s own string and vector code (false
# positives of that compiler, its bugs 105329 and 106199). They stay on in
# the sanitizer builds, which are where the tests run.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(cfg RELEASE RELWITHDEBINFO)
    string(APPEND CMAKE_CXX_FLAGS_${cfg} " -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds")
  endforeach()
endif()
if(QARN_WERROR)
  add_compile_options(-Werror)
endif()

if(QARN_SANITIZE)
  set(_san "")
  foreach(s IN LISTS QARN_SANITIZE)
    list(APPEND _san ${s})
  endforeach()
  # g++ leaves float-to-integer overflow out of "undefined" (clang has it):
  # ask for it, so a negative or huge double cast to an unsigned field is
  # reported in the tests as it is in the fuzz build.
  if("undefined" IN_LIST _san AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND _san float-cast-overflow)
  endif()
  list(JOIN _san "," _san_list)
  # Any report is a failure: UBSan must not carry on after reporting.
  add_compile_options(-fsanitize=${_san_list} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_san_list})
endif()

if(QARN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QARN_FUZZ needs clang (CXX=clang++)")
  endif()
  # Instrument everything for coverage; only the fuzz targets link the driver.
  # Every sanitizer report stops the run, so libFuzzer keeps it as a finding
  # instead of printing it and carrying on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The linker, as the compiler driver's -fuse-ld= names it (lld, gold); empty
# keeps the driver's default. The sanitizer test programs are large and many,
# and scripts/test links them with lld, which takes about half the default
# linker's time for each.
set(QARN_LINKER "" CACHE STRING "Linker for -fuse-ld= (lld, gold); empty: the compiler's default")
if(QARN_LINKER)
  add_link_options(-fuse-ld=${QARN_LINKER})
endif()
