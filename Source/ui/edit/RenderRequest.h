#pragma once

#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

#include <memory>

//==============================================================================
/**
    What a caller hands the render dialog (GeneralExporter) and gets back from it: the options
    to render with, and, once the dialog has closed, what the last finished render made. A
    cancelled dialog leaves no items and says why in resultText.

    Owned by the caller (or by the dialog when it was opened without one), which keeps it alive
    until the dialog has closed. Message thread only.
*/
struct RenderRequest
{
    /** Takes the options; an empty text, no items, rememberSettings on, renderImmediately off. */
    explicit RenderRequest (std::unique_ptr<fervaline_engine::RenderOptions>);
    ~RenderRequest();

    std::unique_ptr<fervaline_engine::RenderOptions> options;

    /** The finished render's message (empty after a clean render), or why nothing was made. */
    juce::String resultText;

    /** The project items the finished render made. */
    juce::ReferenceCountedArray<fervaline_engine::ProjectItem> resultItems;

    /** Every file the finished render wrote, with or without a project item: the only files
        the dialog ever deletes. */
    juce::Array<juce::File> resultFiles;

    /** Load the options (and the "autoRender" setting) from the user settings on opening, and
        save them on closing. */
    bool rememberSettings = true;

    /** Set when the user closed the dialog without a finished render ("Cancel" or the close
        button): the caller applies nothing and reports nothing. */
    bool cancelled = false;

    /** Act as if "Render" were pressed as soon as the dialog opens. */
    bool renderImmediately = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderRequest)
};
