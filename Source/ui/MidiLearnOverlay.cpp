#include "MidiLearnOverlay.h"
#include "ColourVariables.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

juce::String MidiLearnOverlay::getTrackPrefix (const fervaline_engine::Track& t)
{
    auto* audioTrack = dynamic_cast<const fervaline_engine::AudioTrack*> (&t);
    auto number = audioTrack != nullptr ? audioTrack->getAudioTrackNumber() : t.getIndexInEditTrackList() + 1;
    return TRANS ("Track") + " #" + juce::String (number) + ": ";
}

bool MidiLearnOverlay::isAssignable()
{
    return fervaline_engine::MidiLearn::getInstance()->isActive() && ! getEntries().isEmpty();
}

void MidiLearnOverlay::setSingleAssignment (fervaline_engine::CustomControlSurface::ActionID newAction,
                                            const juce::String& name)
{
    action = newAction;
    actionName = name.isNotEmpty() ? name : fervaline_engine::CustomControlSurface::getNameForActionID (newAction);
}

void MidiLearnOverlay::paintOverlay (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (action == fervaline_engine::CustomControlSurface::none || ! fervaline_engine::MidiLearn::getInstance()->isActive())
        return;

    g.setColour (glow.withAlpha (0.3f));
    g.fillRect (area);
    g.setColour (::textColour);
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (actionName, area.reduced (2), juce::Justification::centred, 2);
}
