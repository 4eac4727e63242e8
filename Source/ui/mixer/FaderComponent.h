#pragma once

#include "FaderBigMeter.h"
#include "FaderVolPanHolder.h"
#include "ui/FramedComponent.h"
#include "ui/edit/FaderMuteSolo.h"
#include "ui/meters/LevelMeterComponent.h"

class FaderComponentHolder;
class MixerViewState;

//==============================================================================
/**
    One strip of the mixer: the track's name at the top, below it the large meter (while large
    meters are shown), then the level meter on the left half, the mute and solo buttons and the
    volume-and-pan control on the right half, over the track's colour.

    Owned by the FaderComponentHolder; keeps its track alive by counted reference, so a strip
    whose track was deleted stays whole until the holder's next rebuild. Message thread only.
*/
class FaderComponent  : public juce::Component
{
public:
    FaderComponent (FaderComponentHolder&, fervaline_engine::AudioTrack&);
    ~FaderComponent() override;

    fervaline_engine::AudioTrack& getTrack() const noexcept     { return *track; }

    /** Puts the meters on the track's level-meter plug-in (when it has one). */
    void updateMeter();

    /** Follows the track's plug-in chain: the meters and the fader find their plug-ins again. */
    void updatePlugins();

    /** Makes or deletes the large meter as the view state says, then lays out. */
    void updateBigMeter();

    /** Reads the name again; repaints only the old and new name areas when it changed. */
    void updateName();

    void updateMuteSolo();

    //==============================================================================
    const juce::String& getShownName() const noexcept           { return name; }
    juce::Rectangle<int> getNameArea() const noexcept           { return nameArea; }
    int getNumNameGlyphs() const noexcept                       { return nameGlyphs.getNumGlyphs(); }

    FaderBigMeter* getBigMeter() const noexcept                 { return bigMeter.get(); }
    LevelMeterComponent* getMeter() const noexcept              { return meter.get(); }
    FramedComponent& getMeterFrame() noexcept                   { return meterFrame; }
    FaderMuteSolo& getMuteSolo() noexcept                       { return muteSolo; }
    FaderVolPanHolder& getVolPan() noexcept                     { return volPan; }

    /** The strip's body colour, from its track's. */
    juce::Colour getBackgroundColour();

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    FaderComponentHolder& holder;
    MixerViewState& viewState;
    const juce::ReferenceCountedObjectPtr<fervaline_engine::AudioTrack> track;
    juce::Rectangle<int> nameArea;
    juce::GlyphArrangement nameGlyphs;
    juce::String name;
    std::unique_ptr<FaderBigMeter> bigMeter;
    std::unique_ptr<LevelMeterComponent> meter;
    FramedComponent meterFrame;
    FaderMuteSolo muteSolo;
    FaderVolPanHolder volPan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderComponent)
};
