/*
 * Exercises the single LookAndFeelInstances holder, which owns the dark and light look-and-feels,
 * points each role at one of them and chooses the typeface. The tests also cover the free
 * functions that depend on it or on the colour scheme: row fonts, track colours, alert windows and
 * the lookup of a component's look. The holder, the colour variables, the low-detail flag and the
 * toolkit's default look outlive a test. SetUp therefore brings them to a known state, and
 * TearDown undoes what a test may have changed.
 */
#include "../../fervaline_engine/model/fervaline_EditTestSupport.h"

#include "ui/AlertWindowLookAndFeel.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LightLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/RenderingHelpers.h"
#include "misc/TreeViewWhichIgnoresFileDrag.h"

#include "support/fervaline_RecordingControlSurface.h"
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>

namespace fervaline_test
{

namespace
{
    /** A surface switched on by its enable flag, showing two channels in its colour. */
    struct TwoChannelSurface  : public RecordingControlSurface
    {
        explicit TwoChannelSurface (fervaline_engine::ExternalControllerManager& m)  : RecordingControlSurface (m, "Two Channels")
        {
            // Two channels are enough for the surface's bank to cover both tracks of the Edit in
            // the track colour test.
            numFaderChannels = 2;
        }
    };

    // The text has the form of a translation file: the header with its "language:" and
    // "countries:" lines, then one mapping. The caller varies only the header.
    std::unique_ptr<juce::LocalisedStrings> makeTranslation (const juce::String& header)
    {
        return std::make_unique<juce::LocalisedStrings> (header + "\n\"Cancel\" = \"Cancel\"\n", false);
    }
}

//==============================================================================
/** The holder with its look-and-feels made, the default scheme and full detail in force, and the
    test's own settings. Afterwards the toolkit's look is the desktop default again. */
class LookAndFeels  : public EditServicesTest
{
protected:
    void SetUp() override
    {
        // The base comes up first and goes down last, so the test's own settings are in place
        // while the holder is used.
        EditServicesTest::SetUp();
        applyColourScheme (ColourScheme());
        FervalineLookAndFeel::renderLowDetail = false;

        holder = LookAndFeelInstances::getInstance();

        // The holder is a singleton that outlives a test, so the look-and-feels are made only when
        // it has none and reused otherwise.
        if (holder->getOwnedLookAndFeels().isEmpty())
            holder->createLookAndFeels();

        // A reused holder needs this as well: the previous TearDown left the toolkit's default
        // look set to none, while the tests expect it to be the main role's.
        holder->selectLookAndFeelSet();
    }

    void TearDown() override
    {
        holder->setLightColourScheme (false);
        holder->setUserFont ({});
        // Back to the faces really installed on this machine, in case a test put its own list in.
        holder->setInstalledTypefaceNames (juce::Font::findAllTypefaceNames());
        // The user font and the installed names take effect in updateTypeface, so it comes after
        // both.
        holder->updateTypeface();
        FervalineLookAndFeel::renderLowDetail = false;
        // With no default set, the toolkit makes its own look again. The holder's object must not
        // stay the default beyond the fixture.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        EditServicesTest::TearDown();
    }

    /** Which of the owned look-and-feels a role points at (-1 for none). */
    int ownedIndexOf (FervalineLookAndFeel* lookAndFeel) const
    {
        return holder->getOwnedLookAndFeels().indexOf (lookAndFeel);
    }

    // The order matters to the light switch test: it takes the first entry as the main look, skips
    // it in a loop and compares whole arrays. A new role belongs at the end.
    juce::Array<FervalineLookAndFeel*> getAllRoles() const
    {
        auto& r = holder->getRoles();
        return { r.lookAndFeel, r.pluginWindowLookAndFeel, r.filterMenuLookAndFeel, r.tickAndIconLookAndFeel,
                 r.popupHelpLookAndFeel, r.numberCompLookAndFeel, r.noPlusMinusLookAndFeel, r.newTabButtonLookAndFeel,
                 r.treeviewLookAndFeel, r.tableListBoxHeaderLookAndFeel, r.alertWindowLookAndFeel };
    }

    // Not owned: it points at the singleton, which the fixture leaves alive.
    LookAndFeelInstances* holder = nullptr;
};

//==============================================================================
TEST_F (LookAndFeels, RowFontsAreFourFifthsOfARowHeldToTwentyToTwentyThree)
{
    // The row height is held to 20 to 23 and multiplied by 0.78. So 22 gives 17.16, 10 and -5 both
    // count as 20 and give 15.6, and 40 counts as 23 and gives 17.94.
    const std::pair<int, float> cases[] = { { 10, 15.6f }, { 22, 17.16f }, { 40, 17.94f }, { -5, 15.6f } };

    for (auto [rowHeight, fontHeight] : cases)
        EXPECT_NEAR (getFontForRowHeight (rowHeight).getHeight(), fontHeight, 1.0e-4f) << rowHeight;
}

TEST_F (LookAndFeels, TheTypefaceFollowsTheUsersFontThenTheLanguage)
{
    // The installed faces are handed in as lists, so the choice doesn't depend on the fonts of the
    // machine running the test.
    const juce::StringArray withCjk { "DejaVu Sans", "Liberation Sans", "Noto Sans CJK JP" };
    const juce::StringArray withoutCjk { "DejaVu Sans", "Liberation Sans" };

    // These own the translations for the whole test. The rows below hold bare pointers to them.
    auto japanese = makeTranslation ("language: Japanese\ncountries: jp");
    auto german = makeTranslation ("language: German\ncountries: de at");
    auto egyptian = makeTranslation ("language: Arabic\ncountries: eg sa");
    auto noCountry = makeTranslation ("language: Esperanto");

    struct Case
    {
        const char* description;
        const char* userFont;
        // A reference to one of the two lists above, which must therefore outlive the rows.
        const juce::StringArray& installed;
        const juce::LocalisedStrings* translation;
        const char* expected;
    };

    // The names chosen needn't be in the lists themselves: "Arial" as a user font counts as
    // installed because "Liberation Sans" is there for it. Without "Noto Sans CJK JP" there is no
    // face for "Meiryo", so Japanese falls to "Arial".
    const Case cases[] =
    {
        { "Japanese with the CJK face",            "",             withCjk,    japanese.get(),  "Meiryo" },
        { "Japanese without it",                   "",             withoutCjk, japanese.get(),  "Arial" },
        { "German",                                "",             withCjk,    german.get(),    "Verdana" },
        { "Arabic",                                "",             withCjk,    egyptian.get(),  "Arial" },
        { "a translation without a country code",  "",             withCjk,    noCountry.get(), "Verdana" },
        { "no translation: the built-in face",     "",             withCjk,    nullptr,         "" },
        { "an installed user font wins",           "DejaVu Sans",  withCjk,    japanese.get(),  "DejaVu Sans" },
        { "a missing user font is ignored",        "Missing Face", withCjk,    german.get(),    "Verdana" },
        { "a missing one without translation",     "Missing Face", withCjk,    nullptr,         "" },
        { "user fonts compare exactly",            "dejavu sans",  withCjk,    nullptr,         "" },
        { "a Windows face by its stand-in",        "Arial",        withCjk,    nullptr,         "Arial" }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (LookAndFeelInstances::chooseTypefaceName (c.userFont, c.installed, c.translation), juce::String (c.expected));
    }

    EXPECT_EQ (LookAndFeelInstances::getInstalledFaceFor ("Arial"), "Liberation Sans");
    EXPECT_EQ (LookAndFeelInstances::getInstalledFaceFor ("Verdana"), "DejaVu Sans");
    EXPECT_EQ (LookAndFeelInstances::getInstalledFaceFor ("Meiryo"), "Noto Sans CJK JP");
    EXPECT_EQ (LookAndFeelInstances::getInstalledFaceFor ("Open Sans"), "Open Sans");
}

TEST_F (LookAndFeels, TheLookAndFeelHandsOutTheChosenTypefaces)
{
    // A look-and-feel the holder doesn't own, to show that the typefaces come from the holder
    // whichever instance is asked.
    DarkLookAndFeel lookAndFeel;

    holder->updateTypeface();
    // The comparisons below hold only while the built-in face is in use, so the test stops if
    // another was chosen.
    ASSERT_TRUE (holder->isUsingBuiltInTypeface());
    // This compares typeface pointers: it has to be the very object the holder keeps, not another
    // one with the same name.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f)), holder->openSansRegular);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), holder->openSansBold);
    // The toolkit's placeholder name for monospaced fonts is led to the Roboto Mono faces. Bold
    // takes the medium weight.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain)),
               holder->robotoMonoRegular);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::bold)),
               holder->robotoMonoMedium);
    EXPECT_EQ (holder->openSansRegular->getName(), "Open Sans");

    // A real installed face (fonts-dejavu) as the user's font.
    holder->setUserFont ("DejaVu Sans");
    // setUserFont only names the wish. updateTypeface checks it against the installed faces and
    // applies it.
    holder->updateTypeface();
    ASSERT_FALSE (holder->isUsingBuiltInTypeface());
    EXPECT_EQ (holder->getCurrentTypeface()->getName(), "DejaVu Sans");
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (12.0f)), holder->getCurrentTypeface());
    // A font that asks for a face by name gets that face, even with a user font set. Only the
    // default name is replaced.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Liberation Serif", 12.0f, juce::Font::plain))->getName(), "Liberation Serif");

    // The earlier user font must not linger when its successor can't be found: the choice starts
    // again from the built-in face.
    holder->setUserFont ("Not Installed Anywhere");
    holder->updateTypeface();
    EXPECT_TRUE (holder->isUsingBuiltInTypeface());
}

TEST_F (LookAndFeels, TrackColoursComeFromThePaletteAndRedMagentaStaysRed)
{
    struct Case { const char* description; juce::Colour colour; juce::uint32 expected; };

    // Hue is a circle, so 0.97 rounds up past the last palette entry and has to wrap to the first.
    // The half row pins the rounding mode: with halves rounded up it would land on the next
    // colour.
    const Case cases[] =
    {
        { "red, hue 0",          juce::Colour::fromHSV (0.0f, 1.0f, 1.0f, 1.0f),          0xffff4c4c },
        { "blue, hue 2/3",       juce::Colours::blue,                                     0xff9d62d9 },
        { "hue 0.97 wraps to red", juce::Colour::fromHSV (0.97f, 1.0f, 1.0f, 1.0f),       0xffff4c4c },
        { "hue 0.5, a half, to even", juce::Colour::fromHSV (0.5f, 1.0f, 1.0f, 1.0f),     0xff4cc3ff },
        { "hue 0.3",             juce::Colour::fromHSV (0.3f, 1.0f, 1.0f, 1.0f),          0xff41d980 }
    };

    // Compared as hexadecimal text so that a failure prints readable ARGB values.
    for (auto& c : cases)
        EXPECT_EQ (juce::String::toHexString ((int) quantiseToPaletteColour (c.colour).getARGB()),
                   juce::String::toHexString ((int) c.expected)) << c.description;

    // An index past the end or below zero gives white rather than a read outside the palette.
    EXPECT_EQ (getPaletteColour (9), juce::Colours::white);
    EXPECT_EQ (getPaletteColour (-1), juce::Colours::white);
    EXPECT_EQ (getAltPaletteColour (0), juce::Colour (0xffffc34c));
    EXPECT_EQ (getAltPaletteColour (3), juce::Colour (0xff9d62d9));

    // The first track has no colour and the second a pure red, which the palette turns into its
    // own red.
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/2\" colour=\"ffff0000\"/></EDIT>");
    auto audioTracks = tracksOf<fervaline_engine::AudioTrack> (*edit);
    ASSERT_EQ (audioTracks.size(), 2);
    ASSERT_NE (edit->getTempoTrack(), nullptr);

    // A track without a colour reports a fully transparent one. The display function takes that as
    // the sign to use defaultTrackColour.
    EXPECT_EQ (audioTracks[0]->getColour().getAlpha(), 0);
    EXPECT_EQ (getTrackDisplayColour (*audioTracks[0]), defaultTrackColour);
    EXPECT_EQ (getTrackDisplayColour (*audioTracks[1]), juce::Colour (0xffff4c4c));
    EXPECT_EQ (getTrackDisplayColour (*edit->getTempoTrack()), tempoAndMarkerTrackBackground);

    // Surfaces tint the tracks their bank shows, in the Edit they follow only.
    auto* surfaces = fervaline_engine::ExternalControllerManager::getInstance();
    // The manager takes ownership, so the bare pointer is good only until deleteInstance at the
    // end.
    auto* controller = surfaces->addController (std::make_unique<TwoChannelSurface> (*surfaces));
    controller->setEnabled (true);
    controller->setShowSelection (true);
    controller->setSelectionColour (juce::Colours::yellow);

    auto other = openEdit ("<EDIT><TRACK mediaId=\"1234/3\"/></EDIT>", 0x1235);
    // Set after the second Edit is opened, so that the first is the one followed whatever opening
    // another one does.
    surfaces->setCurrentEdit (&edit->getViewState(), nullptr);

    // Yellow at 0.2 over 0xffff4c4c leaves red at 255, lifts green from 76 to about 112 and lowers
    // blue from 76 to about 61.
    EXPECT_EQ (getTrackColourWithSurfaceHighlight (*audioTracks[1]),
               juce::Colour (0xffff4c4c).overlaidWith (juce::Colours::yellow.withAlpha (0.2f)));
    // This is also the first track of its Edit, but not of the Edit the surfaces follow, so it
    // keeps its plain colour.
    EXPECT_EQ (getTrackColourWithSurfaceHighlight (*tracksOf<fervaline_engine::AudioTrack> (*other)[0]), defaultTrackColour);

    controller->setShowSelection (false);
    EXPECT_EQ (getTrackColourWithSurfaceHighlight (*audioTracks[1]), juce::Colour (0xffff4c4c));

    // Done while both Edits are still alive, since the manager was given the view state of the
    // first. It also keeps the surface out of later tests.
    fervaline_engine::ExternalControllerManager::deleteInstance();
}

TEST_F (LookAndFeels, TheLightSwitchMovesAllElevenRolesAtOnce)
{
    // Kept for the end of the test, where switching back has to restore the very same objects role
    // by role.
    auto roles = getAllRoles();
    ASSERT_FALSE (roles.contains (nullptr));
    // Index 0 is the main dark look and 1 the main light one. The other roles use indices below 11
    // in the dark set and 11 to 19 in the light set, so a change to the order of creation breaks
    // the checks below.
    EXPECT_EQ (holder->getOwnedLookAndFeels().size(), 20);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), holder->getRoles().lookAndFeel);
    EXPECT_EQ (ownedIndexOf (holder->getRoles().lookAndFeel), 0);

    for (auto* role : roles)
        EXPECT_LT (ownedIndexOf (role), 11);

    holder->setLightColourScheme (true);

    EXPECT_TRUE (isLightColourSchemeOn());
    EXPECT_EQ (background, juce::Colour (0xffc4cacf));
    EXPECT_EQ (ownedIndexOf (holder->getRoles().lookAndFeel), 1);
    EXPECT_NE (dynamic_cast<LightLookAndFeel*> (holder->getRoles().lookAndFeel), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), holder->getRoles().lookAndFeel);

    auto lightRoles = getAllRoles();

    // Starts at 1 because the main light look sits at index 1, outside the range of the other
    // light ones.
    for (int i = 1; i < lightRoles.size(); ++i)
    {
        EXPECT_GE (ownedIndexOf (lightRoles[i]), 11) << i;
        EXPECT_NE (dynamic_cast<LightLookAndFeel*> (lightRoles[i]), nullptr) << i;
    }

    // One object serves both roles here, so the count of roles is not a count of objects.
    EXPECT_EQ (holder->getRoles().popupHelpLookAndFeel, holder->getRoles().pluginWindowLookAndFeel);

    holder->setLightColourScheme (false);
    EXPECT_EQ (getAllRoles(), roles);
    EXPECT_EQ (background, juce::Colour (0xff131624));
    // The default "unset" shows that the switch really stored a value, also when turning the light
    // scheme off.
    EXPECT_EQ (services.getUserSetting ("lowContrastUI", "unset").toString(), "0");
}

TEST_F (LookAndFeels, LowDetailChangesAreStoredOnceAndTheLastLookAndFeelMadeDecides)
{
    // The flag is already false, so nothing may be written: the setting still answers with the
    // default passed in.
    setRenderLowDetail (false);
    EXPECT_EQ (services.getUserSetting ("renderLowDetail", "unset").toString(), "unset");

    setRenderLowDetail (true);
    EXPECT_TRUE (FervalineLookAndFeel::renderLowDetail);
    EXPECT_TRUE ((bool) services.getUserSetting ("renderLowDetail", false));

    // The setting is changed behind the flag's back. The flag follows only when the next
    // look-and-feel is constructed, which reads the setting and changes the flag for all of them.
    services.setUserSetting ("renderLowDetail", false);
    DarkLookAndFeel another;
    EXPECT_FALSE (FervalineLookAndFeel::renderLowDetail);
}

TEST_F (LookAndFeels, ColourRefreshesReachEveryLiveLookAndFeel)
{
    // The main light look, which is not in use while the dark set is in force. It has to carry the
    // scheme's colours all the same.
    auto* light = holder->getOwnedLookAndFeels()[1];
    EXPECT_EQ (light->findColour (juce::PopupMenu::textColourId), juce::Colours::white.withAlpha (0.9f));
    EXPECT_EQ (light->findColour (juce::TextEditor::backgroundColourId), juce::Colours::black);

    applyColourScheme (getBuiltInColourSchemes()[5]);
    // Each look-and-feel keeps its own table of colours, so new scheme variables don't show there
    // until they are copied in. The checks wait for this call.
    holder->updateFonts();

    // The registered ones, not just the owned ones, as a refresh has to reach instances made
    // elsewhere too.
    for (auto* lookAndFeel : holder->getRegisteredLookAndFeels())
    {
        // Alert windows' text editors take the scheme's background instead.
        const bool isAlertLook = dynamic_cast<AlertWindowLookAndFeel<DarkLookAndFeel>*> (lookAndFeel) != nullptr
                              || dynamic_cast<AlertWindowLookAndFeel<LightLookAndFeel>*> (lookAndFeel) != nullptr;

        EXPECT_EQ (lookAndFeel->findColour (juce::PopupMenu::textColourId), textColour);
        EXPECT_EQ (lookAndFeel->findColour (juce::TextEditor::backgroundColourId), isAlertLook ? background : juce::Colours::white);
        // The light look outlines its tabs in the light colour.
        const bool isLightLook = dynamic_cast<LightLookAndFeel*> (lookAndFeel) != nullptr;
        // The leading :: is needed: the local pointer named light hides the colour variable of
        // that name.
        EXPECT_EQ (lookAndFeel->findColour (juce::TabbedButtonBar::tabOutlineColourId),
                   isLightLook ? ::light.withAlpha (0.5f) : juce::Colours::white.withAlpha (0.16f));
    }

    // At least 20, the number the holder owns. Others may be registered while they live, so an
    // exact count would be fragile.
    EXPECT_GE (holder->getRegisteredLookAndFeels().size(), 20);
}

TEST_F (LookAndFeels, TabWidthsStayWithinTwoToEightTabDepths)
{
    DarkLookAndFeel lookAndFeel;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lookAndFeel);

    const juce::String texts[] = { "A", "Edit", juce::String::repeatedString ("A very long Edit name ", 20) };

    for (auto& text : texts)
    {
        // One tab at a time, so that index 0 is the one just added.
        bar.clearTabs();
        bar.addTab (text, juce::Colours::grey, -1);
        // At a depth of 20 the limits are 2 x 20 = 40 and 8 x 20 = 160.
        auto width = lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 20);
        EXPECT_GE (width, 40) << text;
        EXPECT_LE (width, 160) << text;
    }

    // The short name is held up to two depths, the long one down to eight.
    bar.clearTabs();
    bar.addTab (texts[0], juce::Colours::grey, -1);
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 20), 40);
    bar.clearTabs();
    bar.addTab (texts[2], juce::Colours::grey, -1);
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 20), 160);

    // The bar lets go of the look-and-feel before both go out of scope.
    bar.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeels, AlertButtonsTakeTheToolkitsKeysAndAFirstLetterServesOneButton)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("alert windows need an X display (scripts/test starts Xvfb)");

    auto* lookAndFeel = holder->getRoles().lookAndFeel;
    const juce::KeyPress enter (juce::KeyPress::returnKey), escape (juce::KeyPress::escapeKey);
    auto letter = [] (char c) { return juce::KeyPress ((int) c); };

    struct Case { juce::String b1, b2, b3; int numButtons; juce::String firstKeys, secondKeys, thirdKeys; };

    // Each key list: 'E' Return, 'X' Escape, then the letters it answers to.
    const Case cases[] =
    {
        { "OK", {}, {}, 1,            "EX", "", "" },
        { "Save", "skip", {}, 2,      "Es", "X", "" },
        { "Yes", "No", {}, 2,         "Ey", "Xn", "" },
        { "Save", "Discard", "Cancel", 3, "s", "d", "Xc" },
        { "Apply", "All", "Abort", 3,  "a", "", "X" }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.b1 + " " + c.b2 + " " + c.b3);
        // createAlertWindow returns a bare pointer that the caller owns, so it goes straight into
        // a unique_ptr.
        std::unique_ptr<juce::AlertWindow> window (lookAndFeel->createAlertWindow ("Title", "Message", c.b1, c.b2, c.b3,
                                                                                   juce::MessageBoxIconType::QuestionIcon,
                                                                                   c.numButtons, nullptr));
        ASSERT_EQ (window->getNumButtons(), c.numButtons);
        EXPECT_FALSE (window->isOpaque());
        // The main look makes the window, but the window draws itself with the look of the alert
        // role.
        EXPECT_EQ (&window->getLookAndFeel(), holder->getRoles().alertWindowLookAndFeel);
        EXPECT_EQ (window->findColour (juce::AlertWindow::textColourId), textColour);

        const juce::String expectedKeys[] = { c.firstKeys, c.secondKeys, c.thirdKeys };

        // The buttons are the window's text-button children, in the order they were added.
        juce::Array<juce::TextButton*> buttons;

        for (auto* child : window->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons.add (b);

        // The loop below uses buttons[i] without a check, so the test stops here if one is
        // missing.
        ASSERT_EQ (buttons.size(), c.numButtons);

        for (int i = 0; i < c.numButtons; ++i)
        {
            auto* button = buttons[i];
            juce::String keys;

            if (button->isRegisteredForShortcut (enter))  keys << "E";
            if (button->isRegisteredForShortcut (escape)) keys << "X";

            // The whole alphabet is asked, not just the expected letters, so a shortcut too many
            // fails as well as a missing one. The order E, X, then a to z is that of the expected
            // strings.
            for (auto ch = 'a'; ch <= 'z'; ++ch)
                if (button->isRegisteredForShortcut (letter (ch)))
                    keys << juce::String::charToString ((juce::juce_wchar) ch);

            EXPECT_EQ (keys, expectedKeys[i]) << button->getButtonText();
        }
    }

    // The free function makes a window without buttons for the caller to fill.
    std::unique_ptr<juce::AlertWindow> bare (createAlertWindow ("Title", "Message", juce::MessageBoxIconType::InfoIcon, nullptr));
    EXPECT_EQ (bare->getNumButtons(), 0);
    EXPECT_EQ (bare->getAlertType(), juce::MessageBoxIconType::InfoIcon);
}

TEST_F (LookAndFeels, ComponentsFindTheirLookAndFeel)
{
    // No component at all is answered with the main look, so a caller may pass null.
    EXPECT_EQ (FervalineLookAndFeel::getFor (nullptr), holder->getRoles().lookAndFeel);

    juce::Component plain;
    EXPECT_EQ (FervalineLookAndFeel::getFor (&plain), holder->getRoles().lookAndFeel);

    // The plain look is no FervalineLookAndFeel, so getFor answers null for a component that uses
    // it. Callers have to allow for that.
    plain.setLookAndFeel (&holder->getPlainLookAndFeel());
    EXPECT_EQ (FervalineLookAndFeel::getFor (&plain), nullptr);
    plain.setLookAndFeel (nullptr);

    auto made = createLookAndFeelForCurrentScheme();
    // The default, dark scheme is in force, so the look made for it must not be a light one.
    EXPECT_EQ (dynamic_cast<LightLookAndFeel*> (made.get()), nullptr);
    EXPECT_EQ (getDefaultUnicodeFontName(), "Arial");
}

TEST_F (LookAndFeels, TheFileIgnoringTreeTakesTheTreeViewLookOfTheSetInForce)
{
    // Held as the toolkit's base type, so that it can be compared with the address getLookAndFeel
    // returns.
    juce::LookAndFeel* darkTreeLook = holder->getRoles().treeviewLookAndFeel;
    ASSERT_NE (darkTreeLook, nullptr);

    TreeViewWhichIgnoresFileDrag tree;
    juce::TreeView plain;
    EXPECT_EQ (&tree.getLookAndFeel(), darkTreeLook);
    EXPECT_NE (&plain.getLookAndFeel(), darkTreeLook);     // control: a plain tree has the default look

    holder->setLightColourScheme (true);
    juce::LookAndFeel* lightTreeLook = holder->getRoles().treeviewLookAndFeel;
    // If both sets shared one tree look, the checks below would pass without the tree having
    // changed anything.
    ASSERT_NE (lightTreeLook, darkTreeLook);

    // The tree is in no window here, so a refresh of the windows wouldn't reach it and the change
    // is sent by hand.
    tree.sendLookAndFeelChange();                           // as the windows' refresh does
    EXPECT_EQ (&tree.getLookAndFeel(), lightTreeLook);

    holder->setLightColourScheme (false);
    tree.sendLookAndFeelChange();
    EXPECT_EQ (&tree.getLookAndFeel(), darkTreeLook);
}

} // namespace fervaline_test
