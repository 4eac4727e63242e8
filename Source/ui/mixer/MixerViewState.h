#pragma once

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The mixer view's settings, kept in the Edit's state as its child "MIXERVIEWSTATE" (made when
    missing), so that they are saved with the Edit. Changes are view changes: no undo.

    Values a saved Edit holds out of range, or that are no numbers, are put right when the
    state is opened; the setters clamp. Owned by its MixerComponent; message thread only.
*/
class MixerViewState
{
public:
    explicit MixerViewState (fervaline_engine::Edit&);
    ~MixerViewState();

    static const juce::Identifier MIXERVIEWSTATE, trackLeftID, trackWidthID, bigMetersVisibleID, bigMetersProportionID;

    static constexpr double minTrackWidth = 20.0, maxTrackWidth = 100.0;

    //==============================================================================
    /** 0 (left end) .. 1 (right end). */
    void setTrackLeft (double newLeft);
    void scrollTrackLeft (double delta);

    /** Strip width in pixels, 20 .. 100. */
    void setTrackWidth (double newWidth);

    /** The large meters' share of the space below the names, 0 .. 1. */
    void setBigMetersProportion (double newProportion);

    /** The stored values as the layout uses them: a finite scroll position within 0 .. 1, and a
        strip width of at least one pixel (a width written from elsewhere is used as it stands). */
    double getTrackLeft() const;
    int getTrackWidth() const;
    bool areBigMetersVisible() const            { return bigMetersVisible.get(); }
    double getBigMetersProportion() const;

    /** The Edit's audio tracks in track order, those inside folders included. */
    juce::Array<fervaline_engine::AudioTrack*> getMixerTracks() const;

    /** The mixer tracks' number times the strip width. */
    int getTotalWidth() const;

    //==============================================================================
    fervaline_engine::Edit& edit;
    juce::ValueTree state;
    juce::CachedValue<double> trackLeft, trackWidth, bigMetersProportion;
    juce::CachedValue<bool> bigMetersVisible;

private:
    void repairStoredValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerViewState)
};
