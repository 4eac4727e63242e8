#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/*
    The colours every drawing routine of the application reads: the base colours that a colour
    scheme sets, and the colours derived from them each time a scheme is applied
    (applyColourScheme, ColourScheme.h). Paint code reads the variables directly, by name.

    They hold transparent black until the first scheme is applied, which start-up does before any
    window exists. Message thread only: written by applyColourScheme and updateDerivedColours,
    read by paint code.
*/

/** The base colours, in scheme order: X (id, display label, default ARGB, keeps the document's
    alpha). The id names the variable and the colour in scheme documents; the label is the row
    label of a scheme editor (empty for a colour it does not show). */
#define FERVALINE_BASE_COLOURS(X) \
    X (background,                    "Background",                     0xFF131624, false) \
    X (containerBackground,           "Container background",           0xFF262C3D, false) \
    X (dark,                          "Highlight Dark",                 0xFF00000A, false) \
    X (light,                         "Highlight Light",                0xFFFFFFF5, false) \
    X (glow,                          "Glow",                           0xFF21D9D9, false) \
    X (warning,                       "Warning",                        0xFFFFC34C, false) \
    X (red,                           "Red",                            0xFFFF4C4C, false) \
    X (yellow,                        "Yellow",                         0xFFC5D962, false) \
    X (lime,                          "Lime",                           0xFF93D962, false) \
    X (green,                         "Green",                          0xFF41D980, false) \
    X (cyan,                          "Cyan",                           0xFF4CC3FF, false) \
    X (blue,                          "Blue",                           0xFF4C88FF, false) \
    X (purple,                        "Purple",                         0xFF9D62D9, false) \
    X (magenta,                       "Magenta",                        0xFFD9418D, false) \
    X (fuschia,                       "Fuchia",                         0xFFD941A5, false) \
    X (midiLearnControls,             "MIDI Learn Controls",            0xFFFF4CFF, true)  \
    X (basicTextAlpha,                "Text opacity (colour ignored)",  0xFFFFFFFF, true)  \
    X (tempoAndMarkerTrackBackground, "Tempo/Marker track background",  0xFFF9F9F9, false) \
    X (defaultTrackColour,            "Default track background",       0xFF494E5C, false) \
    X (trackItemHolder,               "Clip area shadow",               0x6600000A, true)  \
    X (audioClipBackground,           "Audio clip base colour",         0x70ADD8E6, true)  \
    X (midiClipBackground,            "MIDI clip base colour",          0x7090EE90, true)  \
    X (midiEditorToolbarBackground,   "MIDI toolbar background",        0xAA333333, true)  \
    X (muteButton,                    "Mute button fill (on)",          0xFFFF4C4C, true)  \
    X (muteButtonTextActive,          "Mute button text (on)",          0xFFFFFFFF, true)  \
    X (soloButton,                    "Solo button fill (on)",          0xFF41D980, true)  \
    X (soloButtonTextActive,          "Solo button text (on)",          0xFFFFFFFF, true)  \
    X (freezeFilterBackground,        "Freeze plugin background",       0xFF74BBFB, false) \
    X (rackFilterBackground,          "Rack plugin background",         0xFF9D62D9, false) \
    X (rackEditorAudioConnector,      "Rack editor audio connector",    0xFF515662, false) \
    X (rackEditorMidiConnector,       "Rack editor MIDI connector",     0xFF24717B, false) \
    X (tabBarBackground,              "Tab bar background",             0xFF00000A, false) \
    X (automationButtonBackground,    "Automation button background",   0xFF262C3D, true)  \
    X (automationPointBackground,     "Automation point background",    0xFF131624, false) \
    X (automationPointOutline,        "",                               0xFFFFFFF5, false) \
    X (mediaListHeading,              "Highlighted list heading",       0x14FFFFF5, true)  \
    X (mediaListHighlight,            "Highlighted list row",           0x6621D9D9, true)

/** The derived colours, in the order updateDerivedColours computes them. */
#define FERVALINE_DERIVED_COLOURS(X) \
    X (overlayText) X (textColour) X (textColourDim) X (textColourSoft) X (glowFaint) X (glowMedium) \
    X (glowStrong) X (resizerColour) X (laneText) X (laneTextHalf) X (laneTextSoft) X (laneTextContrast) \
    X (laneTextQuarter) X (textColourOpaque) X (resizerHighlight) X (automationLine) \
    X (automationLineSelected) X (meterBackground) X (filterSlotBackground) X (selectedRowText) \
    X (textOnTextColour) X (transportButtonBackground) X (playButtonForeground) \
    X (activePlayButtonBackground) X (activePlayButtonForeground) X (recordButtonForeground) \
    X (activeRecordButtonBackground) X (activeRecordButtonForeground) X (autoReadForeground) \
    X (activeAutoReadBackground) X (activeAutoReadForeground) X (autoWriteForeground) \
    X (activeAutoWriteBackground) X (activeAutoWriteForeground) X (textColourHalf) \
    X (rackPanelBackground) X (marqueeColour) X (containerTextStrong) X (midiGrey) X (keyboardWhiteKey) \
    X (keyboardBlackKey) X (keyboardKeyHighlight) X (stripYellow) X (markerGreen) X (markerOrange) \
    X (trackTextColour) X (automationGreen)

#define FERVALINE_DECLARE_BASE_COLOUR(id, label, defaultColour, keepsAlpha)  extern juce::Colour id;
#define FERVALINE_DECLARE_DERIVED_COLOUR(id)                                 extern juce::Colour id;
FERVALINE_BASE_COLOURS (FERVALINE_DECLARE_BASE_COLOUR)
FERVALINE_DERIVED_COLOURS (FERVALINE_DECLARE_DERIVED_COLOUR)
#undef FERVALINE_DECLARE_BASE_COLOUR
#undef FERVALINE_DECLARE_DERIVED_COLOUR

/** The number of base colours, the length of every colour scheme. */
constexpr int numBaseColours = 0
    #define FERVALINE_COUNT_BASE_COLOUR(id, label, defaultColour, keepsAlpha) + 1
    FERVALINE_BASE_COLOURS (FERVALINE_COUNT_BASE_COLOUR)
    #undef FERVALINE_COUNT_BASE_COLOUR
    ;

//==============================================================================
/** How bright a colour looks: sqrt (0.241 r² + 0.691 g² + 0.068 b²) of its components in 0..1;
    its alpha plays no part. */
float getPerceivedBrightness (juce::Colour);

/** Black or white with that alpha, whichever reads on the colour: black from a perceived
    brightness of 0.6 up. */
juce::Colour contrastingTextColour (juce::Colour background, float alpha);

/** Computes the derived colours from the base colours in force; applyColourScheme calls it. */
void updateDerivedColours();
