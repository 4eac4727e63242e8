#pragma once

#include "fervaline_AutomatableEditElement.h"
#include "../edit/fervaline_EditElement.h"
#include "../../utilities/fervaline_ColourVariantConverter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A low-frequency oscillator that can modulate any automatable parameter of the Edit in place
    of its curve: a view onto one LFO node of a track's LFOS child. Its eight settings are
    automatable parameters of their own. The oscillator's output and the change-notice timer
    are still to come (getValueAt and isActiveAt hold their place).

    Made by its track's LFOList, reference counted (a node moved to another track keeps its
    object, found again by "mediaId"). Message thread.
*/
class LFO  : public EditElement,
             public AutomatableEditElement
{
public:
    LFO (Edit&, const juce::ValueTree& lfoState);
    ~LFO() override;

    using Ptr = juce::ReferenceCountedObjectPtr<LFO>;

    juce::String getName() override             { return TRANS ("LFO"); }
    juce::String getDescription() override      { return TRANS ("LFO"); }
    Edit& getEdit() const override              { return edit; }

    static juce::StringArray getWaveNames();
    static juce::StringArray getBeatNames();
    static juce::StringArray getSyncNames();

    /** The name of the stored wave shape; empty when the value names none. */
    juce::String getWaveName() const;

    /** The output at an Edit time, 0..1, after the LFO's own settings followed their
        automation. Audio thread. The oscillator is built with the LFO modulators; until then
        it gives 0. */
    float getValueAt (double time);

    /** Whether the LFO modulates at an Edit time (its "enabled" setting then). Audio thread.
        Until the oscillator is built, false: modulated parameters keep their value. */
    bool isActiveAt (double time);

    /** Elements whose playback tables point at this LFO; it clears itself from them when it
        goes. Message thread. */
    void addPlaybackTableHolder (AutomatableEditElement&);
    void removePlaybackTableHolder (AutomatableEditElement&);

    /** The track whose LFO list holds this LFO, or null. */
    Track* getTrack() const;

    /** Deselects it, unhooks every parameter it modulates, takes it out of its track and clears
        the lanes that show one of its parameters. */
    void removeFromEdit();

    juce::ValueTree state;
    juce::CachedValue<float> enabled, wave, sync, beat, intensity, frequency, phase, offset;
    juce::CachedValue<juce::Colour> colour;

private:
    juce::Array<AutomatableEditElement*> playbackTableHolders;

    void addParameter (const char* id, const juce::String& name, juce::Range<float>, juce::CachedValue<float>&);

    JUCE_DECLARE_WEAK_REFERENCEABLE (LFO)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFO)
};

} // namespace fervaline_engine
