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

# The test files' own header, made by the first test program and reused by the others: the engine's
# toolkit modules plus the window modules and gtest, which nearly every test file parses. No header
# of ours goes in it, so a test file sees none of our names it does not include itself. GCC compiles
# a file at the optimisation its precompiled header was made with, so this one, made at the tests'
# -O1, is what keeps the test bodies at -O1 (the window header, made at -O2, compiled a sample of
# test batches 5.6 % slower).
set (FERVALINE_TEST_PCH_HEADERS
     ${FERVALINE_PCH_HEADERS}
     <juce_gui_basics/juce_gui_basics.h>
     <juce_gui_extra/juce_gui_extra.h>
     <gtest/gtest.h>)

# The window header: the engine's toolkit modules plus the window and plug-in modules, which nine in
# ten files of the effect suite and the application parse (a second of each file's compile). The
# suite makes it, being the first library with windows; the application, its helper programs and
# the benches reuse it. The engine keeps its own header without window code.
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

# PCH lists headers this target precompiles itself; PCH_FROM names another target whose
# precompiled header it reuses; WINDOWS takes the window header. Without any it reuses the engine's.
function (fervaline_target_defaults target)
    cmake_parse_arguments (ARG "WINDOWS" "PCH_FROM" "PCH" ${ARGN})
    target_compile_options (${target} PRIVATE ${FERVALINE_WARNING_OPTIONS} ${FERVALINE_SECTION_OPTIONS})

    if (ARG_WINDOWS OR ARG_PCH OR ARG_PCH_FROM)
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
    elseif (ARG_PCH)
        target_precompile_headers (${target} PRIVATE ${ARG_PCH})
    elseif (ARG_PCH_FROM)
        target_precompile_headers (${target} REUSE_FROM ${ARG_PCH_FROM})
    else()
        target_precompile_headers (${target} REUSE_FROM fervaline_engine)
    endif()
endfunction()
