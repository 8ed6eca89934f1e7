# orv_add_program(<Name> LIBS ...)
# One of the suite's programs, built from the current folder. Everything but main.cpp lives in
# the static library <name>app (lower case), so the tests link the same code; any *.cpp of the
# folder joins it. The executable <Name> is installed into exe/.
function(orv_add_program name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    string(TOLOWER ${name} lower)
    set(lib ${lower}app)
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_library(${lib} STATIC ${sources})
    target_link_libraries(${lib} PUBLIC ${ARG_LIBS} platform)

    add_executable(${name} main.cpp)
    target_link_libraries(${name} PRIVATE ${lib})
    install(TARGETS ${name} RUNTIME DESTINATION exe)
endfunction()
