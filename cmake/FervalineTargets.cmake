# Settings shared by the project's own targets (not the JUCE library).
#
# One precompiled header for the whole project: the engine makes it and every other target reuses
# it, so that a build compiles it once. It holds the toolkit modules the engine is made of (colours
# and images included) and no window code: an engine file that reaches for a window fails to build unless it includes the
# module itself, and the application and its tests include the window modules where they use them.
set (FERVALINE_PCH_HEADERS
     <juce_core/juce_core.h>
     <juce_events/juce_events.h>
     <juce_data_structures/juce_data_structures.h>
     <juce_audio_basics/juce_audio_basics.h>
     <juce_audio_formats/juce_audio_formats.h>
     <juce_audio_devices/juce_audio_devices.h>
     <juce_graphics/juce_graphics.h>)

# The window header: the engine's toolkit modules plus the window and plug-in modules, which nine in
# ten files of the effect suite and the application parse (a second of each file's compile). The
# suite makes it, being the first library with windows; the application, the test programs, the
# helper programs and the benches reuse it. The engine keeps its own header without window code.
set (FERVALINE_WINDOW_PCH_HEADERS
     ${FERVALINE_PCH_HEADERS}
     <juce_gui_basics/juce_gui_basics.h>
     <juce_gui_extra/juce_gui_extra.h>
     <juce_audio_processors/juce_audio_processors.h>
     <juce_audio_utils/juce_audio_utils.h>)
set (FERVALINE_WINDOW_PCH_TARGET fervaline_effects)

set (FERVALINE_WARNING_OPTIONS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# A file that sets a toolkit or gtest option before including it would find the header already read
# from a precompiled one, without its option: such a file parses its own headers.
function (fervaline_skip_pch_for_toolkit_options)
    foreach (source IN LISTS ARGN)
        if (source MATCHES "\\.cpp$" AND EXISTS "${source}")
            file (STRINGS "${source}" toolkitOption LIMIT_COUNT 1 REGEX "^[ \t]*#[ \t]*define[ \t]+(JUCE_|GTEST_)")
            if (toolkitOption)
                set_source_files_properties ("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()

# WINDOWS takes the window header; without it a target reuses the engine's.
function (fervaline_target_defaults target)
    cmake_parse_arguments (ARG "WINDOWS" "" "" ${ARGN})
    target_compile_options (${target} PRIVATE ${FERVALINE_WARNING_OPTIONS} ${FERVALINE_SECTION_OPTIONS})

    if (ARG_WINDOWS)
        get_target_property (sources ${target} SOURCES)
        get_target_property (sourceDir ${target} SOURCE_DIR)
        list (TRANSFORM sources PREPEND "${sourceDir}/" REGEX "^[^/]")
        fervaline_skip_pch_for_toolkit_options (${sources})
    endif()

    if (target STREQUAL "fervaline_engine")
        target_precompile_headers (${target} PRIVATE ${FERVALINE_PCH_HEADERS})
    elseif (ARG_WINDOWS AND target STREQUAL FERVALINE_WINDOW_PCH_TARGET)
        target_precompile_headers (${target} PRIVATE ${FERVALINE_WINDOW_PCH_HEADERS})
    elseif (ARG_WINDOWS)
        target_precompile_headers (${target} REUSE_FROM ${FERVALINE_WINDOW_PCH_TARGET})
    else()
        target_precompile_headers (${target} REUSE_FROM fervaline_engine)
    endif()
endfunction()
