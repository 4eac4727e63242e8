#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The application's fixed vector graphics: drawables made from the embedded SVG icons and
    logos, three white text icons, 72 shapes (18 made from geometry here, 54 compiled from the path
    text in resources/PredefinedShapes.txt), a small bitmap icon and the icon font. Buttons,
    strips, toolbars and panels scale what they need into their bounds and fill it in a colour of
    the scheme; the consumer decides what each shape means.

    Built on the first getInstance and read-only afterwards; deleted at shut-down. A drawable whose
    resource is missing or does not parse is null, and consumers skip it. Message thread only, no
    lock.
*/
class PredefinedGraphics  : private juce::DeletedAtShutdown
{
public:
    /** The store, built on the first call. */
    static const PredefinedGraphics& getInstance();

    /** Deletes the store, as shut-down does; the next getInstance builds a new one. */
    static void deleteInstance();

    /** A drawable made from an embedded image's bytes; null when the resource is not there or
        does not parse. */
    static std::unique_ptr<juce::Drawable> createDrawable (const char* resourceName);

    /** The outline of the icon font's glyph for a code point, at a height of 1; empty for 0 and
        for a code point the font has no glyph for. */
    juce::Path getIconPath (juce::juce_wchar codePoint) const;

    /** The alert sign: a black rim, then the sign in the scheme's warning colour at 0.7, fitted
        into (0, 0, width, height). Nothing for an empty area or clip region. */
    void drawPredefinedGraphicShape (juce::Graphics&, float width, float height) const;

    //==============================================================================
    // Drawables, in the order they are listed.
    std::unique_ptr<juce::Drawable> waveIcon, midiIcon, folderIcon, editIcon, projectIcon;
    std::unique_ptr<juce::Drawable> pluginFormatIcon, vstIcon, vst3Icon, audioUnitIcon, rackIcon, clipIcon;
    /** scriptShape, filled with the scheme's text colour at 0.8 as it was when the store was built. */
    std::unique_ptr<juce::Drawable> scriptIcon;
    std::unique_ptr<juce::Drawable> cogBlueInvertedLogo, cogBlueLogo, cogGreyscaleLogo, cogWhiteLogo;
    /** Drawn by the splash screen and the about box. */
    std::unique_ptr<juce::Drawable> companyLogo;
    /** The large plug-in graphic, its black made white. */
    std::unique_ptr<juce::Drawable> pluginGraphic;
    /** White tag-shaped icons with the texts "Mm", "Fm" and "An" cut out. */
    std::unique_ptr<juce::Drawable> mmTextIcon, fmTextIcon, anTextIcon;

    //==============================================================================
    // Shapes made from geometry, in unit coordinates unless said.
    juce::Path speakerShape, minusShape, plusShape;
    /** Centred on the origin, 10 wide. */
    juce::Path minusBar, plusBars;
    juce::Path crossShape;
    juce::Path triangleUp, triangleDown, triangleLeft, triangleRight;
    juce::Path arrowShape;
    /** From (0, 0) to (10, 6). */
    juce::Path diagonalLineShape;
    /** In a 100 x 100 square, with windows cut out (even-odd). */
    juce::Path rackBlockShape, rackBlockWithBarShape;
    juce::Path threeBarsShape;
    /** alertShape and rackConnectorShape stroked with a line of 0.06 of their widths. */
    juce::Path alertOutline, rackConnectorOutline;
    /** searchShape with a small triangle to its right. */
    juce::Path searchWithArrowShape;

    // Shapes compiled from resources/PredefinedShapes.txt (in the unit square), in its order.
    juce::Path alertShape, searchShape, scriptShape, rackConnectorShape, logoOutline, tickShape,
               syncType0Shape, syncShape, guideNotesShape, selectToolShape, pencilToolShape, eraserToolShape,
               linkShape, groupShape, sidePanelLockedShape, sidePanelUnlockedShape, propertiesLockedShape,
               propertiesUnlockedShape, propertyRowExpandShape, propertyRowResetShape, clipPropertiesWaveShape,
               clipPropertiesLoopShape, clipEffectsAddShape, clipEffectsRemoveShape, clipEffectsBypassShape,
               freezePointShape, fullScreenShape, exitFullScreenShape, mainWindowMenuShape,
               retrospectiveRecordShape, pluginWindowPowerShape, pluginWindowPresetShape, pluginPropertiesShape,
               editTabCloseShape, editTabNewShape, transportPlayShape, transportStopShape, transportRecordShape,
               transportLoopShape, transportClickShape, transportPunchShape, lfoSineShape, lfoSquareShape;
    juce::Path fileListAudioShape, fileListMidiShape, treeItemOpenShape, treeItemClosedShape, mediaItemShape,
               missingProjectShape, searchResultShape, vstFormatShape, vst3FormatShape, auFormatShape,
               builtInFormatShape;
    /** The search page's item icons: a loop folder and the three kinds of preset. */
    juce::Path folderShape, trackPresetShape, clipPresetShape, presetShape;

    //==============================================================================
    /** The icon font (FontAwesome); null when its data did not load. */
    juce::Typeface::Ptr iconFont;

    /** 16 x 16: searchShape in black with a thin white outline (the track holder draws it). */
    juce::Image smallIcon;

private:
    PredefinedGraphics();
    ~PredefinedGraphics() override;

    void makeGeometricShapes();
    void loadShapes (bool fromStream);

    juce::SortedSet<juce::juce_wchar> iconFontCharacters;

    static PredefinedGraphics* instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PredefinedGraphics)
};
