#include "fervaline_LightPluginLookAndFeel.h"

namespace fervaline
{

LightPluginLookAndFeel::LightPluginLookAndFeel()
{
    setSchemeColours (Scheme::light);
}

// The light scheme's pictures are the shared drawables 0 to 2.
juce::Drawable* LightPluginLookAndFeel::getLogo()                 { return getSharedDrawable (0); }
juce::Drawable* LightPluginLookAndFeel::getKnobImage()            { return getSharedDrawable (1); }
juce::Drawable* LightPluginLookAndFeel::getSliderThumbImage()     { return getSharedDrawable (2); }

} // namespace fervaline
