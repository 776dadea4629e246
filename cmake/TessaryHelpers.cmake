# tessary_add_test(NAME [ISOLATED] SOURCES file... LIBS lib... [ENV VAR=VALUE...] [LABELS label...])
# Builds one QtTest executable and registers it with ctest. Widget tests run on
# the offscreen platform so they need no display. Tests use the build's
# development key file, whatever key file the machine or the user has installed.
# ISOLATED runs the test in a network namespace with only a loopback
# (scripts/lib/isolated-run): for tests that give the program addresses it
# must refuse (0.0.0.0, broadcast, multicast).
function(tessary_add_test name)
    cmake_parse_arguments(T "ISOLATED" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    if(T_ISOLATED)
        add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/scripts/lib/isolated-run" $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSARY_RUNTIME_DIR=${TESSARY_RUNTIME_DIR};TESSARY_KEYS_FILE=${TESSARY_RUNTIME_DIR}/tessary-keys.conf;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lib/lsan.supp;${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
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

# tessary_add_library(NAME SOURCES file... PUBLIC_LIBS lib... PRIVATE_LIBS lib...)
# One library target per source folder; its folder is its include root.
function(tessary_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# tessary_add_bench(NAME SOURCES file... LIBS lib...)
# A Google Benchmark executable in bin/; run by hand, never by ctest.
function(tessary_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# tessary_add_netns_test(NAME SOURCES file... LIBS lib...)
# A QtTest executable that needs the real DNS-SD daemon: ctest runs it inside
# the private network namespace of scripts/lib/netns-run, which reports it as
# skipped (exit 77) where the namespace cannot be made.
function(tessary_add_netns_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND "${PROJECT_SOURCE_DIR}/scripts/lib/netns-run" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 180
        SKIP_RETURN_CODE 77
        LABELS netns
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSARY_RUNTIME_DIR=${TESSARY_RUNTIME_DIR};TESSARY_KEYS_FILE=${TESSARY_RUNTIME_DIR}/tessary-keys.conf;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lib/lsan.supp")
endfunction()
