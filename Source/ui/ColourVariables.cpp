/*
 * Defines the global colours and computes the derived ones. Text colours come from
 * contrastingTextColour, which picks black or white by perceived brightness, and other derived
 * colours mostly re-tint a base colour. The assignments in updateDerivedColours depend on one
 * another, so their order matters.
 */
#include "ColourVariables.h"
#include "plugins/BlockColours.h"

// The header declares from the same two lists, so a new entry is declared and defined together. A
// new derived colour also needs an assignment in updateDerivedColours, or it stays transparent
// black.
#define FERVALINE_DEFINE_BASE_COLOUR(id, label, defaultColour, keepsAlpha)  juce::Colour id;
#define FERVALINE_DEFINE_DERIVED_COLOUR(id)                                 juce::Colour id;
FERVALINE_BASE_COLOURS (FERVALINE_DEFINE_BASE_COLOUR)
FERVALINE_DERIVED_COLOURS (FERVALINE_DEFINE_DERIVED_COLOUR)
#undef FERVALINE_DEFINE_BASE_COLOUR
#undef FERVALINE_DEFINE_DERIVED_COLOUR

float getPerceivedBrightness (juce::Colour c)
{
    // The weights add up to 1, so white gives 1. Pure red gives about 0.49 and gets white text;
    // pure green gives about 0.83 and gets black.
    auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Colour contrastingTextColour (juce::Colour background, float alpha)
{
    return (getPerceivedBrightness (background) >= 0.6f ? juce::Colours::black : juce::Colours::white).withAlpha (alpha);
}

void updateDerivedColours()
{
    const auto white = juce::Colours::white;

    overlayText                  = white.withAlpha (0.9f);
    // The scheme's text opacity enters here and is scaled by 0.9: alpha 255 gives 0.9, alpha 128
    // about 0.45. Colours multiplied from textColour follow it; textColourSoft has its own fixed
    // 0.8.
    textColour                   = contrastingTextColour (containerBackground, basicTextAlpha.getAlpha() / 255.0f * 0.9f);
    textColourDim                = textColour.withMultipliedAlpha (0.6f);
    textColourSoft               = contrastingTextColour (containerBackground, 0.8f);
    glowFaint                    = glow.withAlpha (0.2f);
    glowMedium                   = glow.withAlpha (0.4f);
    glowStrong                   = glow.withAlpha (0.8f);
    resizerColour                = contrastingTextColour (background, 0.33f);
    laneText                     = contrastingTextColour (background, 0.8f);
    laneTextHalf                 = laneText.withMultipliedAlpha (0.5f);
    laneTextSoft                 = laneText.withMultipliedAlpha (0.8f);
    laneTextContrast             = contrastingTextColour (laneText, 0.5f);
    // Taken from the half colour, so laneText's 0.8 becomes 0.4 and then 0.2.
    laneTextQuarter              = laneTextHalf.withMultipliedAlpha (0.5f);
    textColourOpaque             = textColour.withAlpha (1.0f);
    resizerHighlight             = background.overlaidWith (light.withAlpha (0.8f));
    automationLine               = glow.withAlpha (0.8f);
    automationLineSelected       = red;
    // The contrast of the text colour falls on the background's side: white text gives a black
    // overlay that darkens the container, black text a white one that lightens it.
    meterBackground              = containerBackground.overlaidWith (contrastingTextColour (textColour, 0.48f));
    filterSlotBackground         = background.overlaidWith (defaultTrackColour.withAlpha (0.16f).overlaidWith (white.withAlpha (0.1f)));
    // The highlight is blended before its brightness is judged. The default glow alone measures
    // about 0.74 and would get black text; at 0.6 over the default background it measures about
    // 0.48, so the text is white.
    selectedRowText              = contrastingTextColour (background.overlaidWith (glow.withAlpha (0.6f)), 0.9f);
    textOnTextColour             = contrastingTextColour (textColour, 0.6f);
    transportButtonBackground    = light.withAlpha (0.08f);
    playButtonForeground         = green.withAlpha (0.8f);
    activePlayButtonBackground   = green.withAlpha (0.8f);
    activePlayButtonForeground   = light.withAlpha (0.8f);
    recordButtonForeground       = red.withAlpha (0.8f);
    activeRecordButtonBackground = red.withAlpha (0.8f);
    activeRecordButtonForeground = light.withAlpha (0.8f);
    autoReadForeground           = green.withAlpha (0.8f);
    activeAutoReadBackground     = green.withAlpha (0.8f);
    activeAutoReadForeground     = light.withAlpha (0.8f);
    autoWriteForeground          = red.withAlpha (0.8f);
    activeAutoWriteBackground    = red.withAlpha (0.8f);
    activeAutoWriteForeground    = light.withAlpha (0.8f);
    textColourHalf               = textColour.withMultipliedAlpha (0.5f);
    rackPanelBackground          = containerBackground.overlaidWith (contrastingTextColour (textColour, 0.24f));
    marqueeColour                = yellow.withAlpha (0.3f);
    containerTextStrong          = contrastingTextColour (containerBackground, 1.0f);
    midiGrey                     = juce::Colour (0x7F808080);
    keyboardWhiteKey             = light.withAlpha (0.92f);
    keyboardBlackKey             = juce::Colour (0xFF262C3D);
    keyboardKeyHighlight         = juce::Colour (0xFF808085);
    stripYellow                  = juce::Colour (0xFFFFFF00);
    markerGreen                  = juce::Colour (0xFF93D962);
    markerOrange                 = juce::Colour (0xFFFFC34C);
    trackTextColour              = contrastingTextColour (defaultTrackColour, 0.6f);
    // On a bright container the green is darkened, its components divided by 1.4: 0xFF41D980
    // becomes about 0xFF2E9B5B.
    automationGreen              = getPerceivedBrightness (containerBackground) > 0.6f ? green.darker (0.4f) : green;

    updateBlockColours();
}
