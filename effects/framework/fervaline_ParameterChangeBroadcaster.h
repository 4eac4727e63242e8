#pragma once

#include "fervaline_ValueTreeAudioProcessor.h"

namespace fervaline
{

//==============================================================================
/**
    Tells its listeners on the message thread that one of a set of parameters changed: at once
    when the change comes on the message thread, otherwise through an asynchronous update, once
    per burst. A listener may remove itself (or others) while it is called.

    Owned by whoever watches (an editor, a filter collection); made, used and deleted on the
    message thread. The processor outlives it.
*/
class ParameterChangeBroadcaster  : private juce::AudioProcessorValueTreeState::Listener,
                                    private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void parametersChanged() = 0;
    };

    /** Watches the parameters of those ids; an id that names none stays in the list unwatched. */
    ParameterChangeBroadcaster (ValueTreeAudioProcessor&, juce::Array<juce::String> parameterIDs);
    ~ParameterChangeBroadcaster() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    const juce::Array<juce::String>& getParameterIDs() const noexcept   { return ids; }

private:
    ValueTreeAudioProcessor& processor;
    juce::Array<juce::String> ids;
    juce::Array<Listener*> listeners;

    void parameterChanged (const juce::String&, float) override;
    void handleAsyncUpdate() override;
    void callListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeBroadcaster)
};

} // namespace fervaline
