#pragma once

#include "AudioFilterBaseSelectableClass.h"
#include "PropertyComp.h"

#include <fervaline_engine/plugins/fervaline_CompressorFilter.h>

//==============================================================================
/**
    The panel of compressors: threshold, ratio, attack, release and output sliders, the
    side-chain trigger with its source and gain (shown only while the trigger is on) and a
    transfer-curve editor, after the shared plug-in rows. A selection of several types shows
    the shared rows only.

    Registered for CompressorFilter; keeps no state; message thread.
*/
class CompressorFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    //==============================================================================
    /**
        The transfer curve of the first selected compressor on a linear 0..1 scale: the
        diagonal up to the threshold point, then the ratio's slope to the right edge. Dragging
        the threshold point moves the threshold, dragging the ratio point the ratio; the curve
        follows the parameters while automation plays them.

        Part of the panel's set; holds the compressor weakly; message thread.
    */
    class CompressorComp  : public PropertyComp,
                            private juce::Timer
    {
    public:
        explicit CompressorComp (const fervaline_engine::SelectableList&);
        ~CompressorComp() override;

        /** Where the two points are drawn for the current size and values. */
        juce::Point<float> getThresholdPoint() const noexcept   { return thresholdPoint; }
        juce::Point<float> getRatioPoint() const noexcept       { return ratioPoint; }

        /** Presses nearer than this (in pixels) grab a point. */
        static constexpr float grabRadius = 20.0f;

        void refresh() override;

        /** @internal */
        void paint (juce::Graphics&) override;
        /** @internal */
        void resized() override;
        /** @internal */
        void mouseDown (const juce::MouseEvent&) override;
        /** @internal */
        void mouseDrag (const juce::MouseEvent&) override;

    private:
        fervaline_engine::SafeSelectable<fervaline_engine::CompressorFilter> compressor;
        juce::Point<float> thresholdPoint, ratioPoint;
        float shownThreshold = 0.0f, shownRatio = 0.0f;
        bool thresholdGrabbed = false, ratioGrabbed = false;
        float ratioYAtPress = 0.0f;

        fervaline_engine::CompressorFilter* getCompressor() const;
        bool isBigEnough() const noexcept                       { return getWidth() >= 8 && getHeight() >= 8; }
        void updateGeometry();
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorComp)
    };
};
