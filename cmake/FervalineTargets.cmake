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
# of ours goes in it, so a test file sees none of our names it does not include itself.
set (FERVALINE_TEST_PCH_HEADERS
     ${FERVALINE_PCH_HEADERS}
     <juce_gui_basics/juce_gui_basics.h>
     <juce_gui_extra/juce_gui_extra.h>
     <gtest/gtest.h>)

set (FERVALINE_WARNING_OPTIONS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# PCH lists headers this target precompiles itself; PCH_FROM names another target whose
# precompiled header it reuses. Without either it reuses the engine's.
function (fervaline_target_defaults target)
    cmake_parse_arguments (ARG "" "PCH_FROM" "PCH" ${ARGN})
    target_compile_options (${target} PRIVATE ${FERVALINE_WARNING_OPTIONS})

    if (target STREQUAL "fervaline_engine")
        target_precompile_headers (${target} PRIVATE ${FERVALINE_PCH_HEADERS})
    elseif (ARG_PCH)
        target_precompile_headers (${target} PRIVATE ${ARG_PCH})
    elseif (ARG_PCH_FROM)
        target_precompile_headers (${target} REUSE_FROM ${ARG_PCH_FROM})
    else()
        target_precompile_headers (${target} REUSE_FROM fervaline_engine)
    endif()
endfunction()
