# Writes the built-in default user settings (Source/misc/resources/defaultUserSettings.txt) as a byte
# array the application compiles in, named as the toolkit's binary-data tool names it. Run with -P;
# INPUT and OUTPUT are given.
file (READ "${INPUT}" hex HEX)
file (SIZE "${INPUT}" size)
string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string (REGEX REPLACE "((0x..,){32})" "\\1\n    " bytes "${bytes}")

file (WRITE "${OUTPUT}.new"
"// Made by cmake/EmbedDefaultUserSettings.cmake from Source/misc/resources/defaultUserSettings.txt; do not edit.
#include \"misc/DefaultUserSettingsData.h\"

namespace DefaultUserSettingsData
{
    const char defaultUserSettings_txt[] =
    {
    ${bytes} 0
    };

    const int defaultUserSettings_txtSize = ${size};
}
")

file (COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file (REMOVE "${OUTPUT}.new")
