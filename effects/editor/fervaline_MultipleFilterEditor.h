#pragma once

#include "fervaline_InteractionTimer.h"
#include "fervaline_MagnitudeResponseCurve.h"

#include <effects/framework/fervaline_ParameterBinding.h>

namespace fervaline
{

//==============================================================================
/**
    The response graph of a filter collection: each band's magnitude as a curve in its own
    colour, the summed response of the enabled bands in black (optional), and a round handle per
    band. Dragging a handle sets the band's frequency and gain; dragging with Shift, Ctrl or Alt,
    or the wheel, sets its q; a click on the summed curve away from the handles switches the first
    free band on there. Clicks, double-clicks, presses and right-clicks on a handle reach the
    subclass's hooks. Every value goes through the parameter bindings (snapped, clamped, the host
    told). Hover and press fade the curves' fills in and out.

    A band description naming a band outside the collection is refused (an error line), so every
    curve draws real filters. Message thread only; the processor and the collection outlive it.
*/
class MultipleFilterEditor  : public juce::Component,
                              private FilterCollectionBase::Listener
{
public:
    struct BandDescription
    {
        int bandIndex = 0;
        juce::String frequencyID, gainID, qID, enabledID, typeID, orderID;
        juce::Array<juce::String> watchedIDs;
        /** Types whose handle sits just under the +1 dB line, whatever the gain. */
        juce::Array<int> unityGainTypes;
        /** Types whose curve fills down to the bottom edge. */
        juce::Array<int> fillToBottomTypes;
        float offValue = 0.0f, onValue = 1.0f, thirdValue = 2.0f;
    };

    struct Band
    {
        int bandIndex = 0;
        std::unique_ptr<FilterResponseGraph> curve;
        ParameterBinding frequency, gain, q, enabled, type, order;
        juce::Path handlePath;
        juce::Colour colour;
        juce::Array<int> unityGainTypes, fillToBottomTypes;
        float offValue = 0.0f, onValue = 1.0f, thirdValue = 2.0f;
        InteractionTimer timer;
        float handleDiameter = 12.0f;

        static float valueOf (const ParameterBinding& b) noexcept  { return b.value != nullptr ? b.value->load() : 0.0f; }
        bool isOff() const noexcept     { return valueOf (enabled) == offValue; }
    };

    MultipleFilterEditor (ValueTreeAudioProcessor&, FilterCollectionBase&, const juce::Array<BandDescription>&, bool showTotal);
    ~MultipleFilterEditor() override;

    FrequencyGainScale& getScale() noexcept             { return scale; }
    int getNumBands() const noexcept                    { return bands.size(); }
    Band* getBand (int i) const noexcept                { return bands[i]; }
    MagnitudeResponseCurve* getTotalCurve() const noexcept;
    Band* getHoveredBand() const noexcept               { return hoveredBand; }
    float getTotalHoverValue() const;

    void setSampleRate (double);

    ParameterBinding getEnabledBinding (int band) const;
    ParameterBinding getTypeBinding (int band) const;
    ParameterBinding getOrderBinding (int band) const;

    juce::Point<float> getHandlePosition (const Band&) const;
    juce::Colour getHandleColour (const Band&) const;
    Band* getBandAt (juce::Point<float>) const;
    /** Switches the first free band on at the point of the summed curve; null when none is free. */
    Band* addBandAt (juce::Point<float>);

    /** The type new bands get. */
    float newBandType = 0.0f;

    //==============================================================================
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

protected:
    virtual void showBandMenu (int bandIndex)          { juce::ignoreUnused (bandIndex); }
    virtual void bandMouseDown (int bandIndex)         { juce::ignoreUnused (bandIndex); }
    virtual void bandClicked (int bandIndex)           { juce::ignoreUnused (bandIndex); }
    virtual void bandDoubleClicked (int bandIndex)     { juce::ignoreUnused (bandIndex); }

    void refreshFromCollection();
    void updateFillModes();
    void paintCurves (juce::Graphics&);
    void paintHandles (juce::Graphics&);

private:
    struct TotalResponse;
    struct DragState
    {
        Band* band = nullptr;
        juce::Point<float> press;
        float offsetX = 0.0f;
        float frequencyAtPress = 0.0f, gainAtPress = 0.0f, qAtPress = 0.0f;
        bool qMode = false;
    };

    FilterCollectionBase& collection;
    FrequencyGainScale scale;
    juce::OwnedArray<Band> bands;
    std::unique_ptr<TotalResponse> total;
    std::unique_ptr<DragState> drag;
    Band* hoveredBand = nullptr;

    void filterCollectionChanged() override;
    void startDrag (Band&, juce::Point<float>, bool qMode);
    void updateHoverOrDrag (juce::Point<float>);
    void setInteractionState (Band*, int state, juce::Point<float>);
    void nudgeQ (Band&, float delta);
    void createHandlePath (Band&);
    bool isNearTotal (juce::Point<float>) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleFilterEditor)
};

} // namespace fervaline
