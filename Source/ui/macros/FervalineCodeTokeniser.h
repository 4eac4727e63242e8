#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

//==============================================================================
/**
    Tokenises scripts as the toolkit's C++ tokeniser does (JavaScript reads close enough to it)
    and colours them in the script editor's own scheme; identifiers and brackets take the
    colour scheme's text colour as it is when the scheme is asked for.

    Message thread only (the colour scheme is).
*/
class FervalineCodeTokeniser  : public juce::CPlusPlusCodeTokeniser
{
public:
    FervalineCodeTokeniser() = default;

    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineCodeTokeniser)
};
