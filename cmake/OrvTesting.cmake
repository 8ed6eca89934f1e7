# orv_add_gtest(<name> SOURCES ... LIBS ... [GUI [APP <class>] [FONTS]])
# One GoogleTest executable registered with CTest. GUI tests run on Qt's offscreen platform
# under tests/TestMain.cpp, with a QApplication or the application class APP names
# (QGuiApplication, DesktopApplication, OrvApplication); FONTS loads the installed font aliases
# before fontconfig starts, as the programs do. They leave leak checks off, since Qt's own
# caches look like leaks.
function(orv_add_gtest name)
    cmake_parse_arguments(ARG "GUI;FONTS" "APP" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(ARG_GUI)
        if(NOT ARG_APP)
            set(ARG_APP QApplication)
        endif()
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
        target_compile_definitions(${name} PRIVATE ORV_TEST_APP_${ARG_APP})
        if(ARG_FONTS)
            target_compile_definitions(${name} PRIVATE
                ORV_TEST_FONTCONFIG_FILE="${CMAKE_SOURCE_DIR}/install/fonts.conf")
        endif()
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 300
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=${ORV_LEAKS_${ARG_GUI}}")
endfunction()
set(ORV_LEAKS_TRUE 0)
set(ORV_LEAKS_FALSE 1)

# orv_add_benchmark(<name> SOURCES ... LIBS ... [QT])
# A Google Benchmark executable; with QT its main() is tests/BenchMain.cpp, which sets up the
# Qt application first. CTest runs it as a smoke test (label "bench"), so it never
# rots: one iteration each (a minimum time of 0), and $ORV_BENCH_SMOKE, by which a benchmark
# that fixes its own iterations or builds large data shrinks them (tests/BenchSupport.h).
# scripts/bench.sh runs the benchmarks in Release for their figures.
function(orv_add_benchmark name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ORV_BENCHMARKS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    if(ARG_QT)
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/BenchMain.cpp)
        target_link_libraries(${name} PRIVATE Qt6::Widgets)
    endif()
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0)
    set_tests_properties(${name} PROPERTIES LABELS bench
        ENVIRONMENT "ORV_BENCH_SMOKE=1;QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# orv_add_program_tests(<prefix> LIBS ...)
# The tests of one program's code, in the current folder: any *Test.cpp joins <prefix>_tests
# (GUI), any bench_*.cpp joins <prefix>_bench. Both may find the source tree and the template
# database.
function(orv_add_program_tests prefix)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    set(defines ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_TEMPLATE_DB="${ORV_TEMPLATE_DB}")
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    if(tests)
        orv_add_gtest(${prefix}_tests
            SOURCES ${tests} LIBS ${ARG_LIBS} GUI)
        target_compile_definitions(${prefix}_tests PRIVATE ${defines})
    endif()
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
    if(benches)
        orv_add_benchmark(${prefix}_bench SOURCES ${benches} LIBS ${ARG_LIBS} QT)
        if(TARGET ${prefix}_bench)
            target_compile_definitions(${prefix}_bench PRIVATE ${defines})
        endif()
    endif()
endfunction()
