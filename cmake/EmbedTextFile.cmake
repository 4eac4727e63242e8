# Writes a text file of the tree as a zero-terminated char array that the application compiles in,
# for data that is read as a whole and is not one of the named resources. Run with -P; INPUT,
# VARIABLE and OUTPUT are given.
file (READ "${INPUT}" hex HEX)
file (SIZE "${INPUT}" size)
string (REGEX REPLACE "([0-9a-f][0-9a-f])" "(char) 0x\\1," bytes "${hex}")
string (REGEX REPLACE "(((char) 0x..,){16})" "\\1\n    " bytes "${bytes}")

file (RELATIVE_PATH source "${ROOT}" "${INPUT}")

file (WRITE "${OUTPUT}.new"
"// Made by cmake/EmbedTextFile.cmake from ${source}; do not edit.
extern const char ${VARIABLE}[];
extern const int ${VARIABLE}Size;

const char ${VARIABLE}[] =
{
    ${bytes}
    0
};

const int ${VARIABLE}Size = ${size};
")

file (COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file (REMOVE "${OUTPUT}.new")
