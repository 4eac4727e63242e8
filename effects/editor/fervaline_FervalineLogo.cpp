/*
 * Fetches the logo from the look-and-feel on each paint and keeps no copy, so a repaint picks up a
 * changed scheme.
 */
#include "fervaline_FervalineLogo.h"
#include "fervaline_PluginLookAndFeel.h"

namespace fervaline
{

void FervalineLogo::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        if (auto* logo = lf->getLogo())
            logo->drawWithin (g, getLocalBounds().withSizeKeepingCentre (91, 24).toFloat(),
                              juce::RectanglePlacement::centred, 1.0f);
}

} // namespace fervaline
