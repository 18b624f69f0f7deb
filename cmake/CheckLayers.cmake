cmake_minimum_required(VERSION 3.22)

# Checks that every include between the folders of src/ points down the layers.
#
#   cmake -DSOURCE_ROOT=<src folder> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# Each folder may include its own headers and those of the folders listed for it, nothing
# else; a folder that is not listed may include nothing of the others. The build runs this
# before compiling the program, so an include pointing up the layers fails the build.

# Bottom: no program folder below them.
set(allowed_files    "")
set(allowed_looks    "")
set(allowed_timing   "")
# Models and their views.
set(allowed_update   "looks")
set(allowed_settings "looks;files;update")
set(allowed_plugins  "timing;looks;files")
set(allowed_matrix   "plugins;timing;looks;settings")
set(allowed_keyboard "matrix;looks")
# The engine and what serves it.
set(allowed_engine   "matrix;plugins;timing;settings;keyboard")
set(allowed_ports    "engine;timing")
# Documents, slots, remotes.
set(allowed_presets  "matrix;plugins;files;looks;settings;timing")
# perform: settings for ListenerSet, the models' listener list (the slots have one too).
set(allowed_perform  "presets;engine;keyboard;looks;files;settings")
set(allowed_remote   "matrix;perform;settings;files;timing")
set(allowed_web      "perform;settings;remote;files")
# The top: the application builds and wires everything.
set(allowed_app      "files;looks;timing;update;settings;plugins;matrix;keyboard;engine;ports;presets;perform;remote;web")

if(NOT SOURCE_ROOT)
    message(FATAL_ERROR "CheckLayers: SOURCE_ROOT not given")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*.h" "${SOURCE_ROOT}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    if(folder STREQUAL source)
        continue() # a file directly in src/
    endif()
    file(STRINGS "${SOURCE_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*$" "\\1" target "${line}")
        if(target STREQUAL folder)
            continue()
        endif()
        if(NOT "${target}" IN_LIST allowed_${folder})
            string(STRIP "${line}" line)
            string(REPLACE ";" ", " allowed "${allowed_${folder}}")
            list(APPEND violations "  src/${source}: ${line}  (${folder} may include: ${allowed})")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Includes that point up the layers:\n${text}")
endif()
if(STAMP)
    file(WRITE "${STAMP}" "layers ok\n")
endif()
