/*
 * Restyles two kinds of label from the plug-in's look-and-feel whenever that changes.
 */
#include "fervaline_ParamLabels.h"
#include "fervaline_PluginLookAndFeel.h"

namespace fervaline
{

void ParamLabel::lookAndFeelChanged()
{
    // Under any other look-and-feel the cast gives null and the font stays as it was.
    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        setFont (lf->getDefaultFont().withPointHeight (13.0f));
}

//==============================================================================
SectionLabel::SectionLabel (const juce::String& text)  : juce::Label (text, text)
{
    setJustificationType (juce::Justification::centred);
}

void SectionLabel::lookAndFeelChanged()
{
    if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
    {
        setColour (juce::Label::textColourId, lf->findColour (PluginLookAndFeel::foregroundColourId));

        auto font = lf->getDefaultFont().withHeight (22.0f);
        // withStyle replaces all style flags, so bold is added to those the font already has.
        setFont (font.withStyle (font.getStyleFlags() | juce::Font::bold));
    }
}

} // namespace fervaline
