#pragma once

#include "FaderComponent.h"
#include "MixerStripLayout.h"
#include "ui/edit/Resizer.h"

class MixerViewState;

//==============================================================================
/**
    The row of mixer strips, one per mixer track in track order, trackWidth pixels each and
    scrolled sideways by the view state's trackLeft. While large meters are shown, a bar under
    them sets their share of the strips' height.

    Owned by the MixerComponent. Message thread only.
*/
class FaderComponentHolder  : public juce::Component
{
public:
    explicit FaderComponentHolder (MixerViewState&);
    ~FaderComponentHolder() override;

    /** Keeps the strips that still show the track at their place and makes new ones for the
        rest; strips past the last mixer track go. */
    void updateStrips();

    /** Lays the strips out again for the view state's rows and large meters. */
    void updateLayout();

    MixerViewState& getViewState() const noexcept           { return viewState; }
    const MixerStripLayout& getLayout() const noexcept      { return layout; }
    const juce::OwnedArray<FaderComponent>& getStrips() const noexcept  { return strips; }
    Resizer* getResizer() const noexcept                    { return resizer.get(); }

    /** What a boundary dragged to q (0 .. 1 of its range) makes of the large meters' share:
        0 up to 20 %, 1 from 80 %, linear between. */
    static double boundaryToProportion (float q);

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    MixerViewState& viewState;
    juce::OwnedArray<FaderComponent> strips;
    MixerStripLayout layout;
    std::unique_ptr<Resizer> resizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderComponentHolder)
};
