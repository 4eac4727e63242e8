# Settings shared by the project's own targets (not the JUCE library).
function (fervaline_target_defaults target)
    target_compile_options (${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
    target_precompile_headers (${target} PRIVATE ${FERVALINE_JUCE_PCH_HEADERS})
endfunction()
