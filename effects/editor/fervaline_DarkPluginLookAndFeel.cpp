#include "fervaline_DarkPluginLookAndFeel.h"

namespace fervaline
{

DarkPluginLookAndFeel::DarkPluginLookAndFeel()
{
    setSchemeColours (Scheme::dark);
}

// The dark scheme's pictures are the shared drawables 3 to 5.
juce::Drawable* DarkPluginLookAndFeel::getLogo()                 { return getSharedDrawable (3); }
juce::Drawable* DarkPluginLookAndFeel::getKnobImage()            { return getSharedDrawable (4); }
juce::Drawable* DarkPluginLookAndFeel::getSliderThumbImage()     { return getSharedDrawable (5); }

} // namespace fervaline
