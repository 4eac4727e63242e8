/*
 * Checks how colour schemes are read from XML, named, applied to the program's colour variables
 * and captured back from them. A document's entries are matched by id to rows of a table, and a
 * row's position there is also its colour's position in a scheme. Applying a scheme changes
 * variables shared by the whole program, so the fixture puts the default scheme back after each
 * test. Several tests rely on the built-in list having the default at 0 and the light scheme at 5.
 */
#include "support/fervaline_ServicesTest.h"

#include "ui/ColourScheme.h"

namespace
{
    // Comparing through juce::String matches the characters, not the pointers. An id that is not
    // in the table gives -1.
    int indexOf (const char* id)
    {
        const auto& rows = getColourSchemeRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (juce::String (rows[i].id) == id)
                return (int) i;

        return -1;
    }

    // Goes from id to row to colour, relying on the table and the scheme's list sharing one order.
    juce::uint32 colourOf (const ColourScheme& scheme, const char* id)
    {
        return scheme.getColour (indexOf (id)).getARGB();
    }

    // Text that does not parse gives a default scheme instead of failing, so a mistyped case shows
    // up as a wrong name or colour in the caller's checks.
    ColourScheme load (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        return xml != nullptr ? loadColourSchemeFromXml (*xml) : ColourScheme();
    }

    /** The light scheme as the program must hold it. */
    const std::pair<const char*, juce::uint32> lightSchemeColours[] =
    {
        { "background", 0xffc4cacf }, { "containerBackground", 0xffd4dcdf }, { "dark", 0xff000000 }, { "light", 0xffffffff },
        { "glow", 0xff0c7ff2 }, { "warning", 0xffffc34c }, { "red", 0xffff4c4c }, { "yellow", 0xffc5d962 },
        { "lime", 0xff93d962 }, { "green", 0xff41d980 }, { "cyan", 0xff4cc3ff }, { "blue", 0xff4c88ff },
        { "purple", 0xff9d62d9 }, { "magenta", 0xffd9418d }, { "fuschia", 0xffd941a5 }, { "basicTextAlpha", 0xe0ffffff },
        { "midiLearnControls", 0xffff4cff }, { "tempoAndMarkerTrackBackground", 0xff999999 },
        { "defaultTrackColour", 0xffd4dcdf }, { "trackItemHolder", 0x33ffffff }, { "audioClipBackground", 0x70add8e6 },
        { "midiClipBackground", 0x70848c84 }, { "midiEditorToolbarBackground", 0xbb98abae }, { "muteButton", 0xffff4c4c },
        { "muteButtonTextActive", 0xffffffff }, { "soloButton", 0xff41d980 }, { "soloButtonTextActive", 0xffffffff },
        { "freezeFilterBackground", 0xff74bbfb }, { "rackFilterBackground", 0xff9d62d9 },
        { "rackEditorAudioConnector", 0xffb6bac4 }, { "rackEditorMidiConnector", 0xff59a2ac },
        { "tabBarBackground", 0xffccd2d6 }, { "automationButtonBackground", 0x99000000 },
        { "automationPointBackground", 0xffffffff }, { "automationPointOutline", 0xff000000 },
        { "mediaListHeading", 0xcc000000 }, { "mediaListHighlight", 0xff0c7ff2 }
    };

    /** Leaves the default scheme in force for whatever runs next. */
    class ColourSchemes  : public fervaline_test::ServicesTest
    {
    protected:
        // The default goes back in before the base class tears down. Without it, variables such as
        // background and textColour would keep the last test's values.
        void TearDown() override
        {
            applyColourScheme (ColourScheme());
            ServicesTest::TearDown();
        }
    };
}

//==============================================================================
TEST_F (ColourSchemes, DocumentsSetTheirColoursByIdAndKeepAlphaOnlyWhereTheRowSaysSo)
{
    const ColourScheme defaults;

    struct Case
    {
        const char* description;
        const char* entries;
        const char* id;
        juce::uint32 expected;
    };

    // Traced through the rules: 40123456 on a plain row has its alpha forced to ff and gives
    // ff123456, and 12ff336699 loses its first two digits and gives ff336699. A missing colour
    // reads as 0, which a plain row turns into ff000000 and a keep-alpha row leaves as 00000000.
    // The upper-case COL attribute ends up like a missing one.
    const Case cases[] =
    {
        { "keep-alpha row keeps the document's alpha", R"(<COL name="basicTextAlpha" col="e0ffffff"/>)", "basicTextAlpha", 0xe0ffffff },
        { "other rows are made opaque",               R"(<COL name="background" col="40123456"/>)", "background", 0xff123456 },
        { "a 0x prefix reads as digits",              R"(<COL name="automationPointOutline" col="0xff000000"/>)", "automationPointOutline", 0xff000000 },
        { "missing col: opaque black on a plain row", R"(<COL name="glow"/>)", "glow", 0xff000000 },
        { "missing col: nothing on a keep-alpha row", R"(<COL name="trackItemHolder"/>)", "trackItemHolder", 0x00000000 },
        { "the later of two entries wins",            R"(<COL name="red" col="ff010101"/><COL name="red" col="ff020202"/>)", "red", 0xff020202 },
        { "more than eight digits keep the last eight", R"(<COL name="blue" col="12ff336699"/>)", "blue", 0xff336699 },
        { "the tag in any case",                      R"(<col name="lime" col="ff0a0b0c"/>)", "lime", 0xff0a0b0c },
        { "an attribute spelled COL is not col",      R"(<COL name="cyan" COL="ff0a0b0c"/>)", "cyan", 0xff000000 },
        { "ids are exact",                            R"(<COL name="Background" col="ff0a0b0c"/>)", "background", defaults.getColour (0).getARGB() },
        { "non-ASCII ids find nothing",               "<COL name=\"b\xc3\xa4\x63kground\" col=\"ff0a0b0c\"/>", "background", defaults.getColour (0).getARGB() },
        { "other children are ignored",               R"(<COLOUR name="green" col="ff0a0b0c"/>)", "green", defaults.getColour (indexOf ("green")).getARGB() }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // fromUTF8 is needed for the row with the bytes c3 a4, which must arrive as one letter.
        auto scheme = load (juce::String ("<COLOURS name=\"Case\">") + juce::String::fromUTF8 (c.entries) + "</COLOURS>");

        EXPECT_EQ (scheme.name, "Case");
        EXPECT_EQ (scheme.colours.size(), numBaseColours);
        // Compared as hex text so that a failure prints ff123456 and not a decimal number.
        EXPECT_EQ (juce::String::toHexString ((int) colourOf (scheme, c.id)), juce::String::toHexString ((int) c.expected));

        // Nothing else changes.
        for (int i = 0; i < numBaseColours; ++i)
            if (i != indexOf (c.id))
                EXPECT_EQ (scheme.getColour (i), defaults.getColour (i)) << getColourSchemeRows()[(size_t) i].id;
    }
}

TEST_F (ColourSchemes, UnknownIdsGiveTheDefaultsAndBadDocumentsAreLeftOut)
{
    // An unknown id does not spoil the document: its name is still taken, and the colours stay at
    // their defaults.
    auto unknown = load (R"(<COLOURS name="Odd"><COL name="projectTabBackground" col="ff112233"/></COLOURS>)");
    EXPECT_EQ (unknown.name, "Odd");
    EXPECT_EQ (unknown.colours, ColourScheme().colours);

    EXPECT_EQ (load (R"(<COLOURS><COL name="red" col="ff112233"/></COLOURS>)").name, juce::String());

    // Two of the four documents do not parse and are skipped without leaving a gap, so the default
    // plus A and B make three. The root tag is not checked, as the ANYTHING document shows.
    auto schemes = getColourSchemesFromDocuments ({ R"(<COLOURS name="A"/>)", "<COLOURS name=\"cut", "not xml at all",
                                                    R"(<ANYTHING name="B"/>)" });
    ASSERT_EQ (schemes.size(), 3);
    EXPECT_EQ (getColourSchemeName (schemes[0]), "Default");
    EXPECT_EQ (schemes[1].name, "A");
    EXPECT_EQ (schemes[2].name, "B");

    // A list shorter than the table reads as transparent black beyond it.
    ColourScheme shortScheme;
    // removeRange clips the count to the array's end, so this leaves just colours 0 to 2.
    // Background is within them, glow is not.
    shortScheme.colours.removeRange (3, 100);
    applyColourScheme (shortScheme);
    EXPECT_EQ (background, ColourScheme().getColour (0));
    EXPECT_EQ (glow, juce::Colour());
    EXPECT_EQ (getColourSchemeName (shortScheme), "Custom");
}

TEST_F (ColourSchemes, BuiltInSchemesAreTheDefaultThenNineDocumentsWithTheLightSchemeExact)
{
    auto schemes = getBuiltInColourSchemes();
    ASSERT_EQ (schemes.size(), 10);

    EXPECT_EQ (getColourSchemeNames(), juce::StringArray ({ "Default", "Blue Steel", "Charcoal", "Deep Sea", "Forest",
                                                            "Light Scheme", "Low Contrast", "Midnight", "Plum", "Sand" }));

    // Position 5 is the default at 0 followed by the light scheme as the fifth document.
    auto& lightScheme = schemes.getReference (5);
    ASSERT_EQ (lightScheme.colours.size(), numBaseColours);
    // With the sizes equal and the ids in the table distinct, the loop below covers the whole
    // scheme; a new base colour needs a line in the table too.
    ASSERT_EQ ((int) std::size (lightSchemeColours), numBaseColours);

    for (auto& [id, colour] : lightSchemeColours)
        EXPECT_EQ (juce::String::toHexString ((int) colourOf (lightScheme, id)), juce::String::toHexString ((int) colour)) << id;

    // The others are whole schemes of their own.
    for (int i = 1; i < schemes.size(); ++i)
    {
        EXPECT_EQ (schemes[i].colours.size(), numBaseColours) << schemes[i].name;
        // Differing from the defaults shows that the document's entries were really matched, since
        // unknown ids would silently leave default colours.
        EXPECT_NE (schemes[i].colours, ColourScheme().colours) << schemes[i].name;
    }
}

TEST_F (ColourSchemes, TextContrastsWithBothContainerColoursAndAutomationGreenFollowsTheScheme)
{
    applyColourScheme (ColourScheme());
    EXPECT_EQ (contrastingTextColour (juce::Colour (0xff262c3d), 0.5f), juce::Colours::white.withAlpha (0.5f));
    EXPECT_EQ (textColour, juce::Colours::white.withAlpha (0.9f));
    EXPECT_EQ (automationGreen, green);
    EXPECT_EQ (automationGreen, juce::Colour (0xff41d980));

    applyColourScheme (getBuiltInColourSchemes()[5]);
    EXPECT_EQ (contrastingTextColour (juce::Colour (0xffd4dcdf), 0.3f), juce::Colours::black.withAlpha (0.3f));
    // The light scheme's basicTextAlpha entry is e0ffffff, yet the text is black: only the entry's
    // alpha counts. That is 224 / 255, about 0.88, and times 0.9 it gives about 0.79.
    EXPECT_EQ (textColour, juce::Colours::black.withAlpha (0xe0 / 255.0f * 0.9f));
    // The light scheme's green entry is the same ff41d980 as the default's, so the difference
    // comes from the darkening alone.
    EXPECT_EQ (automationGreen, juce::Colour (0xff41d980).darker (0.4f));

    // The alpha of the colour text sits on plays no part; the threshold is inclusive.
    EXPECT_EQ (contrastingTextColour (juce::Colour (0x00ffffff), 1.0f), juce::Colours::black);
    // With red and blue at zero only green's share is left, so the brightness is the root of
    // 0.691, about 0.83.
    EXPECT_NEAR (getPerceivedBrightness (juce::Colour (0xff00ff00)), std::sqrt (0.691f), 1.0e-6f);
}

TEST_F (ColourSchemes, CapturedSchemesAreCustomWhenTheirColoursDifferFromTheDefaults)
{
    EXPECT_EQ (getColourSchemeName (getBuiltInColourSchemes()[0]), "Default");

    applyColourScheme (getBuiltInColourSchemes()[5]);
    // A capture takes the colours in force but not the name of the scheme they came from, so the
    // light scheme comes back as "Custom".
    auto captured = captureCurrentColourScheme();
    EXPECT_EQ (captured.name, "Custom");
    EXPECT_EQ (captured.colours, getBuiltInColourSchemes()[5].colours);

    applyColourScheme (ColourScheme());
    captured = captureCurrentColourScheme();
    // The default is stored with an empty name; "Default" appears only when getColourSchemeName is
    // asked.
    EXPECT_EQ (captured.name, juce::String());
    EXPECT_EQ (getColourSchemeName (captured), "Default");

    ColourScheme changed;
    // One changed colour is enough to make a scheme custom, even though its own name is still
    // empty.
    setColourSchemeColourByName (changed, "yellow", juce::Colours::yellow);
    EXPECT_EQ (getColourSchemeName (changed), "Custom");
}

TEST_F (ColourSchemes, TheLightSwitchIsTheLowContrastSetting)
{
    EXPECT_FALSE (isLightColourSchemeOn());
    // The switch follows the stored setting at once, with no scheme applied between the write and
    // the question.
    services.setUserSetting ("lowContrastUI", "1");
    EXPECT_TRUE (isLightColourSchemeOn());
    services.setUserSetting ("lowContrastUI", "0");
    EXPECT_FALSE (isLightColourSchemeOn());
}

TEST_F (ColourSchemes, RefreshTellsEveryWindowButTheSchemeEditorThatItsLookChanged)
{
    struct CountingWindow  : public juce::TopLevelWindow
    {
        using juce::TopLevelWindow::TopLevelWindow;
        void lookAndFeelChanged() override      { ++lookChanges; }
        int lookChanges = 0;
    };

    // Passing false keeps both windows off the desktop, so no display is needed; a TopLevelWindow
    // joins the toolkit's window list when it is constructed. The two differ only in title, so the
    // title is what spares the editor.
    CountingWindow editor (getColourSchemeEditorTitle(), false), other ("Other", false);
    refreshAllTopLevelWindows();

    EXPECT_EQ (editor.lookChanges, 0);
    EXPECT_EQ (other.lookChanges, 1);
    EXPECT_EQ (getColourSchemeEditorTitle(), "Colour-scheme Editor");
}
