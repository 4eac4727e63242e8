#pragma once

#include "fervaline_ARAClipPlayer.h"
#include "../../model/clips/fervaline_LiveClipLevel.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class AudioNode;

//==============================================================================
/**
    What a mode-5 audio clip holds to play through its ARA plug-in: the clip's ARAClipPlayer
    (dropped when it cannot be set up) and the maker of the clip's playback node.

    Held by the clip through a counted reference. Message thread.
*/
class MelodyneFileReader  : public juce::ReferenceCountedObject,
                            public juce::ChangeBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MelodyneFileReader>;

    MelodyneFileReader (Edit&, AudioClipBase&);
    ~MelodyneFileReader() override;

    /** True while the player could be set up. */
    bool isValid() const noexcept                           { return player != nullptr; }

    /** True when the player was dropped only because its set-up came during a drag (or off the
        message thread): a new reader may succeed later, where a refusal would not. */
    bool failedOnlyForTheMoment() const noexcept            { return deferred; }
    ARAClipPlayer* getPlayer() const noexcept               { return player.get(); }

    /** A new node playing the clip through the plug-in, or null without a player. */
    AudioNode* createAudioNode (LiveClipLevel);

    juce::MidiMessageSequence getAnalysedMIDISequence() const;

    /** Shows the bound plug-in's editor. */
    void showPluginWindow();

    /** The clip changed: the player brings its model up to date. */
    void contentHasChanged();

private:
    std::unique_ptr<ARAClipPlayer> player;
    bool deferred = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MelodyneFileReader)
};

} // namespace fervaline_engine
