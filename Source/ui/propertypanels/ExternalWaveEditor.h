#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{
    class AudioClipBase;
    class ProjectItem;
}

//==============================================================================
/**
    Opens a clip's or a media item's source file in the audio editor the user chose in the
    "audioEditor" setting. The editor runs as a child process with the file as its one argument
    (no shell reads the path); finished editors are reaped on the next launch. Message thread only.
*/
namespace ExternalWaveEditor
{
    /** True for an executable regular file (or a link to one). */
    bool isUsableEditor (const juce::File&);

    /** Starts the editor on the file, minimising the application's windows when
        "minimiseOnExtEditor" is set. Says so, and starts nothing, when the file or the editor
        is missing or the editor cannot be run; true when it was started. */
    bool editFileInExternalWaveEditor (const juce::File&);

    /** The clip's source file in the editor. */
    bool editClipInExternalWaveEditor (fervaline_engine::AudioClipBase&);

    /** The item's file in the editor; items other than "wave" ones are ignored (false). */
    bool editClipInExternalWaveEditor (fervaline_engine::ProjectItem&);
}
