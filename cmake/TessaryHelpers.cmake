# tessary_add_library(NAME SOURCES file... PUBLIC_LIBS lib... PRIVATE_LIBS lib...)
# One library target per source folder; its folder is its include root.
function(tessary_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(TESSARY_SHARED_LIBS)
        add_library(${name} SHARED ${L_SOURCES})
    else()
        add_library(${name} STATIC ${L_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# tessary_runtime_name(TARGET DEFINE LIBRARY [HINTS dir...])
# For a library the target opens at first use instead of linking (see
# core/runtimelibrary.h): finds the development link of LIBRARY ("usb-1.0")
# and defines DEFINE on the target as its runtime name, the link's target up
# to the major version (libusb-1.0.so.0.3.0 gives "libusb-1.0.so.0").
function(tessary_runtime_name target define library)
    cmake_parse_arguments(R "" "" "HINTS" ${ARGN})
    find_library(TESSARY_${define}_LIBRARY NAMES ${library} HINTS ${R_HINTS} REQUIRED)
    get_filename_component(real "${TESSARY_${define}_LIBRARY}" REALPATH)
    get_filename_component(real "${real}" NAME)
    string(REPLACE "." "\\." pattern "lib${library}.so.")
    string(REGEX MATCH "^${pattern}[0-9]+" soname "${real}")
    if(NOT soname)
        message(FATAL_ERROR "cannot tell the runtime name of ${TESSARY_${define}_LIBRARY}")
    endif()
    target_compile_definitions(${target} PRIVATE ${define}="${soname}")
endfunction()

# tessary_add_test(NAME [ISOLATED|NETNS] [MAY_SKIP] SOURCES file... LIBS lib...
#                  [ENV VAR=VALUE...] [LABELS label...] [TIMEOUT seconds])
# Builds one QtTest executable and registers it with ctest. Widget tests run on
# the offscreen platform so they need no display. Tests use the build's
# development key file, whatever key file the machine or the user has installed,
# and see the shared fixtures of testsupport/.
# MAY_SKIP: exit code 77 is reported as skipped, for a test that says so when
# what it needs cannot be made here (ISOLATED and NETNS imply it). Other tests
# keep 77 a failure count like any other.
# ISOLATED runs the test in a network namespace with only a loopback
# (scripts/lib/isolated-run): for tests that give the program addresses it
# must refuse (0.0.0.0, broadcast, multicast).
# NETNS runs it inside the private network namespace of scripts/lib/netns-run,
# with its own D-Bus and avahi-daemon: for tests that need the real DNS-SD
# daemon. They are labelled netns and get a longer default timeout.
function(tessary_add_test name)
    cmake_parse_arguments(T "ISOLATED;NETNS;MAY_SKIP" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test tessary_testsupport ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(default_timeout 120)
    if(T_NETNS)
        add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/scripts/lib/netns-run" $<TARGET_FILE:${name}>)
        set(default_timeout 180)
        list(APPEND T_LABELS netns)
    elseif(T_ISOLATED)
        add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/scripts/lib/isolated-run" $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT ${default_timeout})
    endif()
    if(T_ISOLATED OR T_NETNS OR T_MAY_SKIP)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSARY_RUNTIME_DIR=${TESSARY_RUNTIME_DIR};TESSARY_KEYS_FILE=${TESSARY_RUNTIME_DIR}/tessary-keys.conf;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lib/lsan.supp;${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# tessary_add_usb_test(NAME SOURCES file... LIBS lib... [LABELS label...])
# A tessary_add_test through the real libusb against units emulated under
# umockdev's preload, which the test re-executes itself with; where the
# emulation cannot run it exits with 77 (skipped). Labelled usb, and sees the
# USB fixtures of tests/usb.
function(tessary_add_usb_test name)
    tessary_add_test(${name} MAY_SKIP ${ARGN} ENV "ASAN_OPTIONS=verify_asan_link_order=0" LABELS usb)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/usb")
endfunction()

# tessary_add_tests(name... LIBS lib...)
# A plain tessary_add_test for each name, built from name.cpp alone.
function(tessary_add_tests)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    foreach(name IN LISTS T_UNPARSED_ARGUMENTS)
        tessary_add_test(${name} SOURCES ${name}.cpp LIBS ${T_LIBS})
    endforeach()
endfunction()

# tessary_add_bench(NAME [TIMED] SOURCES file... LIBS lib...)
# A benchmark executable in bin/; run by hand, never by ctest. Without TIMED it
# is a Google Benchmark; TIMED is a timed tool run with a main of its own.
# Benchmarks see the shared fixtures of testsupport/ and bench/'s own helpers.
function(tessary_add_bench name)
    cmake_parse_arguments(B "TIMED" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    if(NOT B_TIMED)
        target_link_libraries(${name} PRIVATE benchmark::benchmark)
    endif()
    target_link_libraries(${name} PRIVATE tessary_testsupport ${B_LIBS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench")
endfunction()

# tessary_add_fuzzer(NAME SOURCES file... LIBS lib... CORPUS dir)
# A libFuzzer target; scripts/test runs each for a short fixed time.
function(tessary_add_fuzzer name)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    if(F_CORPUS)
        file(APPEND "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "${name} ${F_CORPUS}\n")
    endif()
endfunction()
