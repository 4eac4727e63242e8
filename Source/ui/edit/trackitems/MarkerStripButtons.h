#pragma once

#include "StripComponentButtons.h"

namespace fervaline_engine { class MarkerClip; }

class MarkerStrip;

//==============================================================================
/**
    The bar of a marker strip, drawn as a tab: its body moves the marker (to other times and
    marker tracks), its two handles move the start and the end. Markers never stretch.

    Owned by its MarkerStrip while the strip shows its buttons. Message thread only.
*/
class MarkerStripButtons  : public StripComponentButtons
{
public:
    MarkerStripButtons (fervaline_engine::MarkerClip*, MarkerStrip*);

    /** The tab's outline for a bar of that size. */
    static juce::Path createTabShape (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerStripButtons)
};
