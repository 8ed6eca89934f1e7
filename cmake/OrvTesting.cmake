# orv_add_gtest(<name> SOURCES ... LIBS ... [GUI])
# One GoogleTest executable registered with CTest. GUI tests run on Qt's offscreen platform
# (their main() sets it too) and leave leak checks off, since Qt's own caches look like leaks.
function(orv_add_gtest name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(NOT ARG_GUI)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=${ORV_LEAKS_${ARG_GUI}}")
endfunction()
set(ORV_LEAKS_TRUE 0)
set(ORV_LEAKS_FALSE 1)

# orv_add_benchmark(<name> SOURCES ... LIBS ...)
# A Google Benchmark executable. CTest runs it as a smoke test (label "bench"), so it never
# rots: one iteration each (a minimum time of 0), and $ORV_BENCH_SMOKE, by which a benchmark
# that fixes its own iterations or builds large data shrinks them (tests/BenchSupport.h).
# scripts/bench.sh runs the benchmarks in Release for their figures.
function(orv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ORV_BENCHMARKS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0)
    set_tests_properties(${name} PROPERTIES LABELS bench
        ENVIRONMENT "ORV_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()
