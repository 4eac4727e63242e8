#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Deletes a plug-in's editor now; the plug-in goes to the plug-in deleter in a later pass of the
    message loop, one that began after the editor went.

    The toolkit's VST3 host shares one run loop between all plug-ins and editors and deletes it
    with the last of them. The message loop picks the callbacks of every ready descriptor before
    it calls any: when the plug-in's own descriptors were ready in the pass that deletes it, their
    callbacks would then run on the freed run loop. The editor takes those descriptors off the
    loop, so that later pass picks none of them. Message thread. */
void deleteEditorThenPlugin (std::unique_ptr<juce::AudioProcessorEditor> editor,
                             std::unique_ptr<juce::AudioPluginInstance> plugin);
