#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine
{
    class Edit;
}

//==============================================================================
/**
    The strip's processor-load gauge: twenty segments lit up to the audio callback's load, the
    smoothed load as a percentage in the middle, or a warning sign while the audio-file cache
    has just missed a read.

    It also guards the window's current Edit against sustained overload: from the fourth
    reading in a row above 0.9 it warns and stops the playback engine running while stopped
    ("endToEnd", written without the undo manager, so the Edit is not marked changed); the
    eleventh stops the transport. A click opens the Edit's CPU usage window (CpuUsageViewer). Reads every 300 ms. Owned by its MainWindowContent. Message thread only.
*/
class CPUMeterComponent  : public juce::Component,
                           public juce::TooltipClient,
                           private juce::Timer
{
public:
    CPUMeterComponent();
    ~CPUMeterComponent() override;

    /** Where the readings come from; the device manager's audio-callback load by default. */
    void setLoadSource (std::function<double()>);

    /** Which Edit the guard acts on; the main window's current Edit by default. */
    void setEditSource (std::function<fervaline_engine::Edit*()>);

    /** Whether the cache missed a read since last asked (the flag is cleared); the audio-file
        cache's by default. */
    void setCacheMissSource (std::function<bool()>);

    /** One reading, as the timer takes it. */
    void takeReading();

    int getNumLitSegments() const noexcept          { return numLitSegments; }
    int getPercentage() const noexcept              { return percentage; }
    int getOverloadCount() const noexcept           { return overloadCount; }
    bool isShowingDiskWarning() const noexcept      { return showDiskWarning; }

    /** The text of the overload bubble. */
    static juce::String getOverloadMessage();

    static constexpr int readingIntervalMs = 300;
    static constexpr int numSegments = 20;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    std::function<double()> loadSource;
    std::function<fervaline_engine::Edit*()> editSource;
    std::function<bool()> cacheMissSource;

    int numLitSegments = 0, percentage = 0, overloadCount = 0;
    bool showDiskWarning = false;
    float smoothedLoad = 0.0f;
    juce::Time lastCacheFailureTime;
    juce::Font font;

    void guardAgainstOverload (double load);
    void timerCallback() override                   { takeReading(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CPUMeterComponent)
};
