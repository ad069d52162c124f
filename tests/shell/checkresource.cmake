# Compiles the Windows resource script as a MinGW build does and reads the result back: it must
# hold the icon group IDI_ICON1 with one 128 x 128 true-colour picture.
# -DWINDRES= x86_64-w64-mingw32-windres, -DPREPROCESSOR= a C preprocessor, -DSCRIPT= the .rc file,
# -DWORK= a scratch folder.

if(NOT WINDRES OR NOT PREPROCESSOR)
    message(FATAL_ERROR "x86_64-w64-mingw32-windres or cpp not found: install the packages of "
                        "tools/debian-packages.txt")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# From another folder: the script finds its icon file beside itself.
execute_process(COMMAND ${WINDRES} --preprocessor=${PREPROCESSOR} --preprocessor-arg=-DRC_INVOKED
                        -i ${SCRIPT} -O coff -o ${WORK}/hart.res.o
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed)
    message(FATAL_ERROR "windres: ${said}")
endif()
execute_process(COMMAND ${WINDRES} -i ${WORK}/hart.res.o -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE failed
                ERROR_VARIABLE said)
if(failed)
    message(FATAL_ERROR "windres, reading back: ${said}")
endif()

# The group entry: "width height colours reserved", planes, bits per pixel, bytes, picture id.
foreach(wanted [["IDI_ICON1" 14 /* RT_GROUP_ICON */]] [[Has 1 elements.]] [["\200\200\000\000", 1, 32, 0x10828L, 1]])
    string(FIND "${resources}" "${wanted}" at)
    if(at LESS 0)
        message(FATAL_ERROR "not in the compiled resources: ${wanted}")
    endif()
endforeach()
string(REGEX MATCHALL "RT_GROUP_ICON" groups "${resources}")
list(LENGTH groups groupCount)
if(NOT groupCount EQUAL 1)
    message(FATAL_ERROR "${groupCount} icon groups")
endif()
message(STATUS "IDI_ICON1: one 128 x 128 picture, 32 bits per pixel")
