# Zips the program-set files of fervaline_engine/midi/patchnames and writes them as a byte array the
# engine compiles in (the program-name archive), with a zero byte after it that the size leaves out
# (the application's embedded resources hand the same array out). Run with -P; SOURCE_DIR, ZIP and
# OUTPUT are given.
file (GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.fvlnmidi")
list (SORT entries)

# A fixed time stamp keeps the archive the same from build to build.
execute_process (COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip --mtime=2026-01-01 -- ${entries}
                 WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)

if (NOT result EQUAL 0)
    message (FATAL_ERROR "Couldn't make the program-name archive: ${result}")
endif()

file (READ "${ZIP}" hex HEX)
file (SIZE "${ZIP}" size)
string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string (REGEX REPLACE "((0x..,){32})" "\\1\n    " bytes "${bytes}")

file (WRITE "${OUTPUT}.new"
"// Made by cmake/EmbedPatchNames.cmake from fervaline_engine/midi/patchnames; do not edit.
#include <fervaline_engine/midi/fervaline_PatchNamesArchive.h>

namespace
{
    const unsigned char archive[] =
    {
    ${bytes}
    0x00
    };
}

namespace fervaline_engine::PatchNamesArchive
{
    const unsigned char* getData() noexcept    { return archive; }
    std::size_t getSize() noexcept              { return ${size}; }
}
")

file (COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file (REMOVE "${OUTPUT}.new")
