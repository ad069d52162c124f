# Checked builds. HART_SANITIZE: the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan). HART_FUZZ: the same plus libFuzzer coverage, for the
# fuzz targets under tests/fuzz (build-fuzz, clang only).
option(HART_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HART_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(NOT HART_SANITIZE AND NOT HART_FUZZ)
    return()
endif()

set(_hart_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${_hart_sanitizers})
add_link_options(${_hart_sanitizers})

if(HART_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "HART_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Every test finds a report fatal, with a stack; ctest reads this file before it runs any test,
# and the tests inherit its environment.
set(HART_ASAN_OPTIONS "abort_on_error=1:detect_stack_use_after_return=1")
set(HART_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
# Leaks stay fatal; only allocations made by Qt's offscreen platform plugin are let through.
set(HART_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
file(WRITE ${CMAKE_BINARY_DIR}/sanitizer-environment.cmake
    "set(ENV{ASAN_OPTIONS} \"${HART_ASAN_OPTIONS}\")\n"
    "set(ENV{UBSAN_OPTIONS} \"${HART_UBSAN_OPTIONS}\")\n"
    "set(ENV{LSAN_OPTIONS} \"${HART_LSAN_OPTIONS}\")\n")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/sanitizer-environment.cmake)
