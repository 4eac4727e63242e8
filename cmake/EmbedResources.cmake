# Makes a module of embedded resources from a resource list: the application's BinaryData, and
# the effect suite's own data. Run with -P; ROOT (the repository), LIST (the resource list) and
# OUTPUT_DIR are given. NAMESPACE (BinaryData by default) names the module: its namespace, and
# its files with "::" made "_"; SUMMARY is the first line of the header's doc.
#
# The bytes of files go in through the assembler's .incbin, so that megabytes of fonts cost no
# compile time; each is followed by a zero byte that its size leaves out, so that a text resource
# reads as a zero-terminated string. Resources the engine already carries are handed out from the
# engine's own arrays (which end in a zero byte too), never copied. The contents' MD5 sums go into
# the generated source, so that a changed file changes it and the compiler and ccache build it again.
cmake_minimum_required (VERSION 3.22)
include ("${CMAKE_CURRENT_LIST_DIR}/FervalineResourceList.cmake")

if (NOT DEFINED NAMESPACE)
    set (NAMESPACE "BinaryData")
    set (SUMMARY "The fixed data the program carries: colour schemes, fonts, icons, cursors, key maps, racks, click
    sounds, track pictures, the default settings and the rest.")
endif()

string (REPLACE "::" "_" moduleName "${NAMESPACE}")
file (RELATIVE_PATH listPath "${ROOT}" "${LIST}")

fervaline_read_resource_list ("${LIST}" res)
list (LENGTH res_NAMES numResources)

file (MAKE_DIRECTORY "${OUTPUT_DIR}/zips")

set (assembly "")
set (declarations "")
set (definitions "")
set (nameList "")
set (cases "")
set (engineIncludes "")

foreach (name IN LISTS res_NAMES)
    set (kind "${res_KIND_${name}}")
    set (source "${res_SOURCE_${name}}")
    set (extra "${res_EXTRA_${name}}")

    string (APPEND declarations "    extern const char* const ${name};\n    extern const int ${name}Size;\n\n")
    string (APPEND nameList "        \"${name}\",\n")
    string (APPEND cases "            case hashName (\"${name}\"): return found (\"${name}\", ${name}, ${name}Size);\n")

    if (kind STREQUAL "engine")
        set (engineIncludes "#include <fervaline_engine/midi/fervaline_PatchNamesArchive.h>
#include <fervaline_engine/playback/audionodes/fervaline_ClickSounds.h>
")
        string (APPEND definitions "    const char* const ${name} = reinterpret_cast<const char*> (${source});\n"
                                   "    const int ${name}Size = (int) ${extra};\n\n")
        continue()
    endif()

    if (kind STREQUAL "zip")
        set (folder "${ROOT}/${source}")
        set (file "${OUTPUT_DIR}/zips/${name}.zip")
        fervaline_get_zip_resource_entries ("${folder}" entries)

        # A fixed time stamp keeps the archive the same from build to build.
        execute_process (COMMAND "${CMAKE_COMMAND}" -E tar cf "${file}" --format=zip --mtime=2026-01-01 -- ${entries}
                         WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result)

        if (NOT result EQUAL 0)
            message (FATAL_ERROR "Couldn't zip ${folder} for the resource ${name}: ${result}")
        endif()
    elseif (kind STREQUAL "system")
        set (file "${source}")

        if (NOT EXISTS "${file}")
            message (FATAL_ERROR "The resource ${name} needs ${file}: install the Debian package ${extra} (scripts/install-deps)")
        endif()
    else()
        set (file "${ROOT}/${source}")
    endif()

    if (NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        message (FATAL_ERROR "The resource ${name} has no file ${file}")
    endif()

    if (file MATCHES "[\"\\\\\n]")
        message (FATAL_ERROR "The assembler can't take the path of ${name}: ${file}")
    endif()

    file (SIZE "${file}" size)
    file (MD5 "${file}" md5)
    set (symbol "${moduleName}_resource_${name}")

    string (APPEND assembly "    .balign 16\n${symbol}:\n    .incbin \"${file}\"    # md5 ${md5}\n    .byte 0\n")
    string (APPEND definitions "    const char* const ${name} = ${symbol};\n    const int ${name}Size = ${size};\n\n")
    string (APPEND symbolDeclarations "    extern const char ${symbol}[] __attribute__ ((visibility (\"hidden\")));\n")
endforeach()

file (WRITE "${OUTPUT_DIR}/${moduleName}.h.new"
"// Made by cmake/EmbedResources.cmake from ${listPath}; do not edit.
#pragma once

/** ${SUMMARY} Each resource is read-only bytes
    followed by a zero byte that its size does not count. Code that needs one resource uses its
    name and size below; code that scans a family walks namedResourceList. Any thread.
*/
namespace ${NAMESPACE}
{
${declarations}    /** The names of every resource, in their fixed order. */
    extern const char* const namedResourceList[];
    const int namedResourceListSize = ${numResources};

    /** The resource of that name and its size, or null and a size of 0 for a name that is null,
        empty or no resource's name. The name's hash picks the candidate, and its text must then
        match too. */
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    /** The lookup's hash of a name: h = 31 h + c over its bytes, each taken as a signed char,
        in 32 bits. */
    unsigned int getNameHash (const char* nameUTF8) noexcept;
}
")

file (WRITE "${OUTPUT_DIR}/${moduleName}.cpp.new"
"// Made by cmake/EmbedResources.cmake from ${listPath}; do not edit.
#include \"${moduleName}.h\"

${engineIncludes}#include <cstring>

asm (R\"(
    .pushsection .rodata.${moduleName}, \"a\", @progbits
${assembly}    .popsection
)\");

extern \"C\"
{
${symbolDeclarations}}

namespace ${NAMESPACE}
{
${definitions}    const char* const namedResourceList[] =
    {
${nameList}    };

    namespace
    {
        constexpr unsigned int hashName (const char* name) noexcept
        {
            unsigned int hash = 0;

            while (*name != 0)
                hash = 31 * hash + (unsigned int) (signed char) *name++;

            return hash;
        }
    }

    unsigned int getNameHash (const char* nameUTF8) noexcept
    {
        return nameUTF8 != nullptr ? hashName (nameUTF8) : 0;
    }

    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
    {
        dataSizeInBytes = 0;

        if (resourceNameUTF8 == nullptr)
            return nullptr;

        // Names reach this from data (image references, scheme lists): a name that only shares a
        // resource's hash must not find it.
        auto found = [&] (const char* name, const char* data, int size) -> const char*
        {
            if (std::strcmp (name, resourceNameUTF8) != 0)
                return nullptr;

            dataSizeInBytes = size;
            return data;
        };

        switch (hashName (resourceNameUTF8))
        {
${cases}            default: return nullptr;
        }
    }
}
")

foreach (generated ${moduleName}.h ${moduleName}.cpp)
    file (COPY_FILE "${OUTPUT_DIR}/${generated}.new" "${OUTPUT_DIR}/${generated}" ONLY_IF_DIFFERENT)
    file (REMOVE "${OUTPUT_DIR}/${generated}.new")
endforeach()
