#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{
    class AudioClipBase;
}

//==============================================================================
/**
    Opens a clip's source file in the audio editor the user chose in the "audioEditor" setting.
    The editor runs as a child process with the file as its one argument (no shell reads the
    path); finished editors are reaped on the next launch. Message thread only.
*/
namespace ExternalWaveEditor
{
    /** Starts the editor on the clip's file, minimising the active main window when
        "minimiseOnExtEditor" is set. Says so, and starts nothing, when the file or the editor
        is missing or the editor cannot be run; true when it was started. */
    bool editClipInExternalWaveEditor (fervaline_engine::AudioClipBase&);
}
