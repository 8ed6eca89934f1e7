# Installs a file into <prefix>/<dir> only when no file of that name is there yet, so an
# installation's database and ini files are never overwritten.
function(orv_install_if_absent src dir)
    get_filename_component(name "${src}" NAME)
    install(CODE "
        set(_dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}\")
        if(NOT EXISTS \"\${_dest}/${name}\")
            file(INSTALL \"${src}\" DESTINATION \"\${_dest}\")
        else()
            message(STATUS \"Kept existing: \${_dest}/${name}\")
        endif()
    ")
endfunction()

# Same, but the installed copy gets another name (a template installed as the live file).
function(orv_install_as_if_absent src dir name)
    install(CODE "
        set(_dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}\")
        if(NOT EXISTS \"\${_dest}/${name}\")
            file(MAKE_DIRECTORY \"\${_dest}\")
            file(COPY_FILE \"${src}\" \"\${_dest}/${name}\")
            message(STATUS \"Installing: \${_dest}/${name}\")
        else()
            message(STATUS \"Kept existing: \${_dest}/${name}\")
        endif()
    ")
endfunction()
