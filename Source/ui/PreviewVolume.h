#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_events/juce_events.h>

namespace fervaline_engine { class Edit; }
class PreviewVolumeFilter;

//==============================================================================
/**
    The preview level of each side-panel slot (strip previews and the media overlay use slot 0),
    kept as linear gains and stored in the engine settings ("audioFilepreviewDb", dB joined by
    ","), and applied to every live PreviewVolumeFilter, which sits at the head of a preview
    Edit's master chain.

    A level runs from -20 to +6 dB; a fader pulled to the bottom (-100 dB or less) silences the
    slot. Created on first use, stores the levels as they change, deleted at shut-down. Message
    thread, except that the plug-ins add and remove themselves wherever their Edit's cache makes
    and releases them: the filter list is touched only under its lock.
*/
class PreviewVolume  : public juce::ChangeBroadcaster,
                       public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (PreviewVolume, fervaline_engine::SingletonPolicy::recreatable)
    ~PreviewVolume() override;

    static constexpr float minimumDb = -20.0f, maximumDb = 6.0f, silenceDb = -100.0f;

    /** Grows the list to the slot (new slots at 0 dB); -100 for silence or a negative slot. */
    float getVolumeDb (int slot);

    /** Grows the list to the slot; -100 or less silences it, anything else is limited to
        -20 .. +6 dB. Applies the levels and tells the listeners. */
    void setVolumeDb (float dB, int slot);

    /** A FILTER node of type "PreviewVolume" for the slot. */
    static juce::ValueTree createFilterState (int slot);

    /** The Edit's preview plug-in for the slot (made through its cache), at the slot's level;
        null when it could not be made. */
    fervaline_engine::AudioFilter::Ptr createFilterForEdit (fervaline_engine::Edit&, int slot);

    /** Sets every live preview plug-in's fader to its slot's level. */
    void applyLevelsToFilters();

    /** The fader position (0..1, 20 ln (p) + 6 dB) of a level; 0 for -100 dB or less. */
    static float decibelsToFaderPosition (float dB);
    static float faderPositionToDecibels (float position);

    /** The stored text of the levels, and the levels read from such a text. */
    juce::String getLevelsAsText() const;
    static juce::Array<float> parseLevels (const juce::String&);

    /** @internal */
    void addFilter (PreviewVolumeFilter*);
    /** @internal */
    void removeFilter (PreviewVolumeFilter*);

private:
    //==============================================================================
    PreviewVolume();

    juce::CriticalSection filterLock;
    juce::Array<PreviewVolumeFilter*> filters;  // under filterLock
    juce::Array<float> gains;                   // message thread

    void growToSlot (int slot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewVolume)
};

/** The slot's preview plug-in, inserted at the head of the Edit's master plug-in list. */
void insertPreviewVolumeFilter (fervaline_engine::Edit&, int slot);
