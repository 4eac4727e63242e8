/*
 * Sets the rows of a GeneralSettingsPanel by their labels, as the user interface would, and reads
 * back what they show. A value goes in through setProperty; the result is then checked in up to
 * three places: the row's text from getProperty, the stored setting, and the running object the
 * setting governs. Questions, menus and choosers are answered from replies queued on services
 * beforehand, and what was put on screen is read from its list of shown items. Several of the
 * running objects are shared by the whole process, so the fixture and some tests put them back
 * before they end. Static helpers of the panel, such as the index and font mappings, are also
 * called directly with tables of boundary values.
 */
#include "../PixelProbe.h"
#include "support/fervaline_ServicesTest.h"

#include "misc/LanguageFileList.h"
#include "misc/Translations.h"
#include "misc/UserSettings.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/propertypanels/PropertyComp.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/settings/GeneralSettingsPanel.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_MeterSettings.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    // Holds one page on fresh stores for each test. The page is driven without a window on the
    // display; only its size is set, so its rows are laid out.
    class GeneralSettingsPageTest  : public SettingsStoresTest
    {
    protected:
        // The order counts: the stores first, then UserSettings reset on top of them, and the page
        // last, so that it is built from this test's settings and not from those of the test
        // before.
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            UserSettings::resetForTests();
            page = std::make_unique<GeneralSettingsPanel>();
            page->setBounds (0, 0, 900, 600);
        }

        // Runs in the opposite order to SetUp: the page goes while the settings it works on still
        // exist, and the base class closes down last.
        void TearDown() override
        {
            page.reset();

            if (auto* holder = getTempFolderHolder())
                holder->resetToDefault();

            // The meter settings and the pan law are not owned by the page, so deleting it does
            // not restore them. The typed values test, for instance, leaves a peak hold of 10000
            // ms and a decay speed of 128 behind.
            getMeterSettings().setPeakHoldMs (MeterSettings::defaultPeakHoldMs);
            getMeterSettings().setMeterDecaySpeed (MeterSettings::defaultDecaySpeed);
            setDefaultPanLaw (0);
            UserSettings::resetForTests();
            SettingsStoresTest::TearDown();
        }

        // The text a row would show. A void value also turns into an empty text, so this cannot
        // tell an unknown label from a row with no matching choice; use getProperty and isVoid for
        // that.
        juce::String shown (const juce::String& row)    { return page->getProperty (row).toString(); }

        // Picks the shown items of one kind and joins each as "title: text", in the order shown.
        // Items add up over a test, so call services.clearShownItems() before a step that is to be
        // counted alone.
        juce::StringArray shownOfKind (const juce::String& kind)
        {
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == kind)
                    texts.add (item.title + ": " + item.text);

            return texts;
        }

        // Owned by the fixture. Tests replace it when the panel has to be built after some
        // preparation of their own, such as a new language file.
        std::unique_ptr<GeneralSettingsPanel> page;
    };
}

//==============================================================================
TEST_F (GeneralSettingsPageTest, TheThirtySixRowsStandInTheirCellsInOrder)
{
    // Position and width are in grid cells, not pixels; the height is left out because a row is
    // one cell high.
    struct Row { const char* label; int x, y, w; };

    const Row rows[] =
    {
        { "Username", 0, 0, 12 }, { "Import User Settings...", 12, 0, 6 }, { "Export User Settings...", 18, 0, 6 },
        { "Language", 0, 2, 12 }, { "Get Additional Languages<p>", 12, 2, 12 }, { "Check For Language Updates", 0, 3, 12 },
        { "Go to Language Wiki", 12, 3, 12 }, { "Font", 0, 4, 12 }, { "Use Light Colour Scheme", 0, 5, 12 },
        { "Use Low Detail Interface", 12, 5, 12 }, { "When Starting Fervaline", 0, 7, 24 }, { "Saving Edits", 0, 8, 24 },
        { "Auto-Save Edits", 0, 9, 24 }, { "Reload Edits Upon Launch", 0, 10, 24 }, { "Generate Edit Previews", 0, 11, 24 },
        { "Temporary Directory", 0, 13, 24 }, { "LAME Location", 0, 14, 24 }, { "Undo Levels", 0, 15, 24 },
        { "Audio Cache Size", 0, 16, 24 }, { "Audio Clip Import", 0, 17, 24 }, { "Auto-Detect Tempos", 0, 18, 24 },
        { "Enable Online Mastering", 0, 20, 24 }, { "Track Resizing", 0, 21, 24 }, { "Side Panel Position", 0, 22, 24 },
        { "Automatically hide and show panels", 0, 23, 24 }, { "Renaming a Clip in an Edit Also Renames its Source Item", 0, 24, 24 },
        { "Rename Mode", 0, 25, 24 }, { "Meter Response", 0, 26, 24 }, { "Peak Hold", 0, 27, 24 }, { "Solo Behaviour", 0, 28, 24 },
        { "Default Pan Law", 0, 29, 24 }, { "Default Marker Type", 0, 30, 24 }, { "Default Freeze Point", 0, 31, 24 },
        { "Freeze Point Creation", 0, 32, 24 }, { "Default Drag X-Fade", 0, 33, 24 }, { "Comping X-Fade Time", 0, 34, 24 },
    };

    auto& set = page->getPropertySet();
    // An assertion and not an expectation, because the loop uses the component index to read the
    // table and would run past its end if the page had more rows.
    ASSERT_EQ (set.getNumComponents(), (int) std::size (rows));

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        SCOPED_TRACE (rows[i].label);
        auto row = set.getComponent (i);
        EXPECT_EQ (row->getName(), rows[i].label);
        EXPECT_EQ (juce::Rectangle<int> (row->gridX, row->gridY, row->gridWidth, row->gridHeight),
                   juce::Rectangle<int> (rows[i].x, rows[i].y, rows[i].w, 1));
    }

    // The mastering row keeps its setting under a neutral label; tooltips carry their help ids.
    EXPECT_FALSE (page->getProperty ("Enable Online Mastering").isVoid());
    EXPECT_TRUE (set.findComponent ("Import User Settings...")->getTooltip().endsWith ("$loadusersettings"));
    // An unknown label gives a void value, which differs from a known row whose value is false or
    // zero.
    EXPECT_TRUE (page->getProperty ("No such row").isVoid());
    EXPECT_NE (page->getViewport(), nullptr);
}

TEST_F (GeneralSettingsPageTest, TypedValuesFollowTheRowsRules)
{
    // The typed value is a var, so a case can hand over a number as well as a text, while the
    // outcome is compared as text.
    struct Case { const char* row; juce::var typed; const char* shownAfter; };

    // The cases run in order on one page, so each starts from what the earlier ones left: "Every
    // hour" is refused and still shows the 10 minutes set just before. The long user name is cut
    // to 32 characters. Undo levels are limited to 5 to 500, so 2 becomes 5 and 800 becomes 500,
    // except that 0 gives 30.
    const Case cases[] =
    {
        { "Username", "  Ann: the Great!  ", "Ann the Great" },
        { "Username", "abcdefghijABCDEFGHIJ0123456789-_klmnopqrst", "abcdefghijABCDEFGHIJ0123456789-_" },
        { "Username", ":!?", "" },
        { "Undo Levels", 0, "30" },
        { "Undo Levels", 800, "500" },
        { "Undo Levels", 2, "5" },
        { "Undo Levels", 120, "120" },
        { "Audio Clip Import", "Always copy file", "Always copy file" },
        { "Audio Clip Import", "Not a choice", "Always copy file" },          // a text not listed stores nothing
        { "Auto-Detect Tempos", "Never detect tempo", "Never detect tempo" },
        { "Track Resizing", "No such mode", "" },                           // stores -1, shows nothing
        { "Rename Mode", "Never rename source file", "Never rename source file" },
        { "Saving Edits", "When an edit is about to be closed, always save it without asking",
                          "When an edit is about to be closed, always save it without asking" },
        { "Auto-Save Edits", "Auto-save every 10 minutes", "Auto-save every 10 minutes" },
        { "Auto-Save Edits", "Every hour", "Auto-save every 10 minutes" },
        { "Default Freeze Point", "Post-fader", "Post-fader" },
        { "Default Drag X-Fade", "On by default", "On by default" },
        { "Default Pan Law", "-3.0 dB Center", "-3.0 dB Center" },
        { "Default Pan Law", "Not a law", "Linear" },
        { "Peak Hold", "Level meter peaks drop after 2 seconds", "Level meter peaks drop after 2 seconds" },
        { "Peak Hold", "Level meter peaks never drop", "Level meter peaks never drop" },
        { "Peak Hold", "Level meter peaks drop after 10 seconds", "Level meter peaks drop after 10 seconds" },
        { "Meter Response", "Level meters decay slowly", "Level meters decay slowly" },
        { "Meter Response", "Level meters decay instantly", "Level meters decay instantly" },
        { "Audio Cache Size", 10.0, "10\"10.0seconds per file\"" },
        { "Comping X-Fade Time", 35.4, "35.4\"35 ms\"" },
    };

    // Set and read back at once, so the shown text is that of the row's own conversion. The last
    // case for a row decides what the checks after the loop find.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " <- " + c.typed.toString());
        page->setProperty (c.row, c.typed);
        EXPECT_EQ (shown (c.row), c.shownAfter);
    }

    // What went into the stores and into the running program.
    EXPECT_EQ ((int) GlobalFunctions::getSettingValue (SettingKeys::maxUndoLevels), 120);
    // Unlike the clip import row, which keeps its old choice, this row stores the -1 of a failed
    // lookup.
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::trackExpansionMode), -1);
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::projectImportMode), 1);
    // Choosing to save without asking is stored the other way round, as a false "ask" flag.
    EXPECT_FALSE ((bool) GlobalFunctions::getSettingValue (SettingKeys::askBeforeSaving));
    EXPECT_EQ ((double) GlobalFunctions::getUserSetting (SettingKeys::autoSaveInterval), 10.0);
    // An unlisted law falls back to linear instead of keeping the -3.0 dB accepted just before,
    // and both the running value and the stored one follow.
    EXPECT_EQ (getDefaultPanLaw(), 0);
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::panLaw), 0);
    EXPECT_EQ (getMeterSettings().getPeakHoldMs(), 10000);
    EXPECT_EQ (getMeterSettings().getMeterDecaySpeed(), 128.0f);
    // 10 seconds become 480000 samples, 48000 for each second, both in the cache itself and in the
    // page's own figure.
    EXPECT_EQ (AudioFileManager::getInstance().getCache().getCacheSizeSamples(), 480000);
    EXPECT_EQ (page->getAudioCacheSamples(), 480000);

    // A stored undo depth beyond the range shows clamped.
    GlobalFunctions::setSettingValue (SettingKeys::maxUndoLevels, 2000);
    // Showing has a wider limit than typing: a typed 800 was cut to 500, but a stored 2000 is cut
    // only to 1000.
    EXPECT_EQ (shown ("Undo Levels"), "1000");
}

TEST_F (GeneralSettingsPageTest, StoredValuesShowAsTheirChoices)
{
    struct Case { double minutes; int index; };
    // An interval between two choices goes up to the longer one: 3 minutes gives index 3, the
    // five-minute choice. A slight excess is tolerated, so 5.0005 stays there too. 45 is beyond
    // the choices and falls back to index 0, the same as no interval.
    for (auto c : { Case { 0, 0 }, Case { 0.5, 1 }, Case { 1, 1 }, Case { 3, 3 }, Case { 5.0005, 3 }, Case { 19, 5 }, Case { 45, 0 } })
    {
        SCOPED_TRACE (c.minutes);
        EXPECT_EQ (GeneralSettingsPanel::getAutoSaveChoiceIndex (c.minutes), c.index);
    }

    GlobalFunctions::setUserSetting (SettingKeys::autoSaveInterval, 3.0);
    EXPECT_EQ (shown ("Auto-Save Edits"), "Auto-save every 5 minutes");

    // Meters: speeds to choices and choices to speeds, the later test winning.
    struct Speed { float speed; int index; };
    // The upper limits belong to the lower choice: 24 is still index 0 and 24.2 is index 1, 48 is
    // still index 1 and 48.2 is index 2.
    for (auto s : { Speed { 10, 0 }, Speed { 24, 0 }, Speed { 24.2f, 1 }, Speed { 30, 1 }, Speed { 48, 1 }, Speed { 48.2f, 2 }, Speed { 500, 2 } })
    {
        SCOPED_TRACE (s.speed);
        EXPECT_EQ (GeneralSettingsPanel::getMeterResponseIndex (s.speed), s.index);
    }

    struct Text { const char* text; float speed; };
    // The choice is found by a word within the text, ignoring case. "slow but quick" holds both
    // words and gives 48, so the order of the two tests in the conversion matters.
    for (auto t : { Text { "LEVEL METERS DECAY SLOWLY", 24 }, Text { "quick", 48 }, Text { "slow but quick", 48 }, Text { "", 128 } })
    {
        SCOPED_TRACE (t.text);
        EXPECT_EQ (GeneralSettingsPanel::getDecaySpeedForChoice (t.text), t.speed);
    }

    struct Hold { int ms; int index; };
    // Any hold below 3000 ms counts as the short choice and from 3000 up as the long one. Both a
    // negative hold and one of 100000 or more show as never dropping.
    for (auto h : { Hold { -1, 2 }, Hold { 0, 0 }, Hold { 2999, 0 }, Hold { 3000, 1 }, Hold { 99999, 1 }, Hold { 100000, 2 } })
    {
        SCOPED_TRACE (h.ms);
        EXPECT_EQ (GeneralSettingsPanel::getPeakHoldIndex (h.ms), h.index);
    }

    EXPECT_EQ (GeneralSettingsPanel::getPeakHoldForChoice ("after 2 seconds"), 2000);
    EXPECT_EQ (GeneralSettingsPanel::getPeakHoldForChoice ("after 10 seconds"), 10000);
    // A time that is not among the choices gives -1, the same value that stands for peaks that
    // never drop.
    EXPECT_EQ (GeneralSettingsPanel::getPeakHoldForChoice ("after 5 seconds"), -1);

    getMeterSettings().setMeterDecaySpeed (30.0f);
    // The speed was set on the meter settings object and not through the row, so the row has to
    // read the running value to show it.
    EXPECT_EQ (shown ("Meter Response"), "Level meters decay quickly");

    // Both meter keys are written on every change.
    page->setProperty ("Peak Hold", "Level meter peaks never drop");
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::peakHoldMs), -1);
    // Only the peak hold row was changed here; the 30 comes from the meter settings object set
    // above.
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::meterDecaySpeed), 30);

    // A stored index out of the list shows nothing; defaults show their choices.
    GlobalFunctions::setUserSetting (SettingKeys::projectImportMode, 7);
    EXPECT_EQ (shown ("Audio Clip Import"), "");
    EXPECT_EQ (shown ("Default Freeze Point"), "Pre-fader");
    EXPECT_EQ (shown ("Freeze Point Creation"), "Freeze track when a freeze point is created or copied");
}

TEST_F (GeneralSettingsPageTest, LanguageUpdateNowIsAnActionAndTheSidePanelMovesAtOnce)
{
    // The language decides what "Now" does further down: with English there is nothing to fetch,
    // so no message may appear.
    GlobalFunctions::setUserSetting (SettingKeys::language, "English");
    page->setProperty ("Check For Language Updates", "At startup");
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::languageUpdate), 1);

    page->setProperty ("Check For Language Updates", "Now");
    // "Now" starts an action and is not stored as a choice. The index stays at 1, so the row goes
    // back to showing "At startup" and the automatic check remains as the user set it.
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::languageUpdate), 1);
    EXPECT_EQ (shown ("Check For Language Updates"), "At startup");
    EXPECT_TRUE (services.getShownItems().empty());

    // Another language without the requests server: the feature says it is off.
    GlobalFunctions::setUserSetting (SettingKeys::language, "Deutsch");
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, juce::String());
    page->setProperty ("Check For Language Updates", "Now");
    // The bubble must name the setting that is lacking, so that a user can tell what to configure.
    EXPECT_TRUE (shownOfKind ("bubble").joinIntoString ("|").contains ("appRequestsHost"));
    EXPECT_EQ (shown ("Check For Language Updates"), "At startup");
    GlobalFunctions::setUserSetting (SettingKeys::language, "English");

    // The window holding the page lays everything out again, so the side panels move.
    struct Counting  : public juce::Component
    {
        // Counts calls, whatever the size. Neither component is given bounds in this test, so the
        // counts come from the layout the row asks for and not from a change of size.
        void resized() override     { ++layouts; }
        int layouts = 0;
    };

    // Two counters, because the window and its other children have to be laid out, not just the
    // page that made the change.
    Counting window, sibling;
    window.addAndMakeVisible (*page);
    window.addAndMakeVisible (sibling);

    page->setProperty ("Side Panel Position", "Top");
    EXPECT_EQ (UserSettings::getInstance()->getSidePanelPosition(), 2);
    EXPECT_EQ (shown ("Side Panel Position"), "Top");
    EXPECT_EQ (window.layouts, 1);
    // Exactly one, so a change does not lay the window out repeatedly.
    EXPECT_EQ (sibling.layouts, 1);

    // An unlisted position is ignored altogether: the stored one stays at 2 and no second layout
    // follows.
    page->setProperty ("Side Panel Position", "Diagonal");
    EXPECT_EQ (UserSettings::getInstance()->getSidePanelPosition(), 2);
    EXPECT_EQ (sibling.layouts, 1);
    // The window is local to this test while the page belongs to the fixture, so they are parted
    // before the window goes out of scope.
    window.removeChildComponent (page.get());

    page->setProperty ("Automatically hide and show panels", true);
    EXPECT_TRUE (UserSettings::getInstance()->getFlagByte (12));
    EXPECT_EQ (page->getProperty ("Automatically hide and show panels"), juce::var (true));
}

TEST_F (GeneralSettingsPageTest, TheFontMenuMapsItsItems)
{
    const juce::StringArray faces { "Alpha Sans", "Beta Serif" };
    // The faces are passed in, so the menu does not depend on the fonts installed on the machine.
    auto menu = GeneralSettingsPanel::createFontMenu ("Uni Face", faces);

    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text + " " + juce::String (it.getItem().itemID));

    // Faces are numbered from 1 in list order, and the two fixed items sit far above them at 5001
    // and 5002, out of the way of an ordinary list of faces.
    EXPECT_EQ (items.joinIntoString ("|"), "Default 5001|Default Unicode (Uni Face) 5002|---|Alpha Sans 1|Beta Serif 2");

    struct Case { int result; bool changes; const char* font; };

    // Result 2 means the second face, faces[1]. 0 is a dismissed menu and 3 is one past the two
    // faces; both must return false and leave the caller's text as it was.
    for (auto c : { Case { 5001, true, "" }, Case { 5002, true, "Uni Face" }, Case { 2, true, "Beta Serif" },
                    Case { 0, false, "" }, Case { 3, false, "" } })
    {
        SCOPED_TRACE (c.result);
        juce::String font ("unchanged");
        EXPECT_EQ (GeneralSettingsPanel::getFontForMenuResult (c.result, "Uni Face", faces, font), c.changes);
        EXPECT_EQ (font, c.changes ? juce::String (c.font) : juce::String ("unchanged"));
    }

    // A dismissed menu changes nothing.
    services.addAnswer (0);
    // "$browse" is the value that makes a row open its menu or chooser; the answer queued above is
    // what that menu returns.
    page->setProperty ("Font", "$browse");
    EXPECT_EQ (shown ("Font"), "Default");
    page->setProperty ("Font", "Typed Face");
    // Still one menu: the typed face name did not open a second one.
    EXPECT_EQ (shownOfKind ("menu").size(), 1);
}

TEST_F (GeneralSettingsPageTest, TheTemporaryFolderRefusesRootsAndAsksBeforeTakingAFullFolder)
{
    auto* holder = getTempFolderHolder();
    ASSERT_NE (holder, nullptr);
    holder->resetToDefault();
    // Read after the reset, so it is the default folder, which is what a refused choice must leave
    // in place.
    const auto before = holder->getTempFolder();

    auto full = appDataFolder.getChildFile ("Full");
    ASSERT_TRUE (full.createDirectory());
    ASSERT_TRUE (full.getChildFile ("mine.wav").replaceWithText ("mine"));
    auto empty = appDataFolder.getChildFile ("Empty");
    ASSERT_TRUE (empty.createDirectory());

    // answer: the reply to the question, -1 where none is asked.
    struct Case { juce::File chosen; int answer; bool taken; const char* said; };

    // The full folder comes twice, since only the reply differs: 0 declines and keeps the default,
    // 1 accepts. The empty folder is taken without a question.
    const Case cases[] =
    {
        { appDataFolder.getChildFile ("missing"), -1, false, "Temporary Directory: This isn't a valid directory" },
        { full.getChildFile ("mine.wav"),         -1, false, "Temporary Directory: This isn't a valid directory" },
        { juce::File ("/"),                       -1, false, "Temporary Directory: You can't use a root directory as a temp directory!\n\n"
                                                            "Create a dedicated subfolder and use that instead." },
        { full,                                   0, false, "Temporary Directory: This folder isn't empty" },
        { full,                                   1, true,  "Temporary Directory: This folder isn't empty" },
        { empty,                                  -1, true,  nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName() + " " + juce::String (c.answer));
        // Each case starts from the default folder, otherwise the accepted full folder would still
        // be in use when the empty one is tried.
        holder->resetToDefault();
        services.clearShownItems();
        services.addFileAnswer (c.chosen);

        // Queued only where a question is expected, so that no unused reply is left waiting for a
        // later case.
        if (c.answer >= 0)
            services.addAnswer (c.answer);

        page->setProperty ("Temporary Directory", "$browse");

        // A refusal is shown as a warning and the question as an OK/Cancel box. Putting both in
        // one list lets a single check demand exactly one message, or none.
        auto said = shownOfKind ("warning");
        said.addArray (shownOfKind ("okCancel"));

        if (c.said == nullptr)
            EXPECT_TRUE (said.isEmpty()) << said.joinIntoString ("\n");
        else
            EXPECT_TRUE (said.size() == 1 && said[0].startsWith (c.said)) << said.joinIntoString ("\n");

        EXPECT_EQ (holder->getTempFolder(), c.taken ? c.chosen : before);
        // The path on the page must follow the holder after a refusal as well as after a success.
        EXPECT_EQ (page->getTempFolderPath(), holder->getTempFolder().getFullPathName());
    }

    // The full folder was never marked, so the clean-up leaves the user's file alone; the empty one is ours.
    holder->resetToDefault();
    auto fresh = appDataFolder.getChildFile ("Fresh");
    ASSERT_TRUE (fresh.createDirectory());
    ASSERT_TRUE (GeneralSettingsPanel::useTempFolder (fresh));
    // An empty folder is marked as the program's own when it is taken; the full folder below is
    // accepted but left unmarked. The clean-up relies on that difference.
    EXPECT_TRUE (holder->isMarkedAsOwnFolder());
    services.addAnswer (1);
    ASSERT_TRUE (GeneralSettingsPanel::useTempFolder (full));
    EXPECT_FALSE (holder->isMarkedAsOwnFolder());
    holder->cleanUpTempFiles ({});
    EXPECT_TRUE (full.getChildFile ("mine.wav").existsAsFile());

    // A cancelled chooser changes nothing and says nothing.
    services.clearShownItems();
    // No file answer is queued here, which stands for a cancelled chooser. The typed path after it
    // is ignored too: the row takes a folder only through its chooser.
    page->setProperty ("Temporary Directory", "$browse");
    page->setProperty ("Temporary Directory", "/typed/path");
    EXPECT_TRUE (shownOfKind ("warning").isEmpty());
    EXPECT_EQ (holder->getTempFolder(), full);
}

TEST_F (GeneralSettingsPageTest, TheEncoderLocationTakesOnlyAProgramThatRuns)
{
    auto program = appDataFolder.getChildFile ("bin/lame");
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    // A small shell script with execute permission plays the encoder, so the test needs no real
    // one installed.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\nexit 0\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    auto plain = appDataFolder.getChildFile ("bin/notes.txt");
    ASSERT_TRUE (plain.replaceWithText ("text"));

    struct Case { juce::String typed; bool stored; };

    // The three refusals differ in kind: a path that does not exist, a file without execute
    // permission, and a directory.
    const Case cases[] =
    {
        { appDataFolder.getChildFile ("bin/missing").getFullPathName(), false },
        { plain.getFullPathName(), false },
        { appDataFolder.getChildFile ("bin").getFullPathName(), false },
        { program.getFullPathName(), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // A marker value set before each case: a refused path must leave it in place, and an
        // accepted one must replace it.
        GlobalFunctions::setSettingValue (SettingKeys::lameEncoder, juce::String ("/before"));
        services.clearShownItems();

        page->setProperty ("LAME Location", c.typed);

        EXPECT_EQ (shown ("LAME Location"), c.stored ? c.typed : juce::String ("/before"));
        auto warnings = shownOfKind ("warning");
        EXPECT_EQ (warnings.size(), c.stored ? 0 : 1);

        if (! c.stored)
        {
            // The message has to repeat the refused path, so the user sees which entry was wrong.
            EXPECT_TRUE (warnings[0].contains (c.typed)) << warnings[0];
        }
    }

    // Chosen in the chooser, whose pattern is the program's name here.
    GlobalFunctions::setSettingValue (SettingKeys::lameEncoder, juce::String());
    services.clearShownItems();
    services.addFileAnswer (program);
    page->setProperty ("LAME Location", "$browse");
    EXPECT_EQ (shown ("LAME Location"), program.getFullPathName());
    EXPECT_EQ (shownOfKind ("file").joinIntoString ("|"), "MP3 Encoder: lame");
}

TEST_F (GeneralSettingsPageTest, ScrolledToTheEndTheLastRowShowsItsValueReadably)
{
    applyColourScheme (ColourScheme());
    SelectableClass::Registrations registrations;
    SettingsPanel::registerSelectableClasses (registrations);
    // Built again because the page from SetUp was made before the colours and class registrations
    // above. It is also only 400 high, so the end of the panel can be reached only by scrolling.
    page = std::make_unique<GeneralSettingsPanel>();
    page->setBounds (0, 0, 900, 400);

    auto* viewport = page->getViewport();
    ASSERT_NE (viewport, nullptr);
    auto* panel = page->getPropertyPanel();
    ASSERT_NE (panel, nullptr);
    // 35 grid lines, 0 to 34, of 23 pixels each: 805 in all, with the empty lines between the
    // groups included.
    EXPECT_EQ (panel->getHeight(), 35 * 23);
    // Deliberately too far: the viewport limits the position, so the bottom of the panel ends up
    // at the bottom of the view.
    viewport->setViewPosition (0, panel->getHeight());

    auto* last = page->getPropertySet().findComponent ("Comping X-Fade Time");
    ASSERT_NE (last, nullptr);
    // Converted to the page's coordinates, which both the viewport's bounds and the picture taken
    // of the page below use.
    auto area = page->getLocalArea (last, last->getLocalBounds());
    EXPECT_TRUE (viewport->getBounds().contains (area)) << area.toString();

    // The rows read the page through its class.
    EXPECT_EQ (last->getValue(), page->getProperty ("Comping X-Fade Time"));
    EXPECT_EQ (page->getPropertySet().findComponent ("Default Drag X-Fade")->getValue().toString(), "Off by default");

    auto probe = PixelProbe::ofComponent (*page);
    // 4.5 to 1 is the contrast ratio that the web accessibility guidelines ask of normal text.
    EXPECT_GE (probe.getTextContrast (area), 4.5);

    // The picture is written only when the variable names a folder, for looking at by eye; no
    // check depends on it.
    if (auto shot = juce::SystemStats::getEnvironmentVariable ("FERVALINE_SHOTS", {}); shot.isNotEmpty())
        juce::PNGImageFormat().writeImageToStream (probe.getImage(), *juce::File (shot).getChildFile ("general-page-end.png").createOutputStream());
}

TEST_F (GeneralSettingsPageTest, LanguageFontDetailAndImportRowsActOnTheRunningProgram)
{
    // A language: chosen, stored and in force at once; English, which has no file, stays on offer.
    LanguageFileList::deleteInstance();
    ASSERT_TRUE (getTranslationsFolder().createDirectory());
    ASSERT_TRUE (getTranslationsFolder().getChildFile ("deutsch.lang")
                   .replaceWithText ("language: Deutsch\ncountries: de\n\n\"Cancel\" = \"Abbrechen\"\n"));
    // The list of languages was dropped and the file written first, so this page's Language row
    // can find Deutsch.
    page = std::make_unique<GeneralSettingsPanel>();

    page->setProperty ("Language", "Deutsch");
    EXPECT_EQ (getUserLanguage(), "Deutsch");
    // TRANS looks in the mappings in force at this moment, so this shows that the choice took
    // effect without a restart.
    EXPECT_EQ (TRANS ("Cancel"), "Abbrechen");

    page->setProperty ("Language", "English");
    EXPECT_EQ (getUserLanguage(), "English");
    EXPECT_EQ (TRANS ("Cancel"), "Cancel");
    // The mappings are global to the process; without this, later tests could see texts through
    // the ones installed here.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    LanguageFileList::deleteInstance();

    // The font menu's choice becomes the look-and-feels' font.
    auto& lookAndFeels = *LookAndFeelInstances::getInstance();
    // Fixed names make the menu the same on every machine, so the answer 2 below always means
    // "Beta Serif". The list is emptied again after the font checks.
    lookAndFeels.setInstalledTypefaceNames ({ "Alpha Sans", "Beta Serif" });
    services.addAnswer (2);
    page->setProperty ("Font", "$browse");
    EXPECT_EQ (lookAndFeels.getUserFont(), "Beta Serif");
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::userFont).toString(), "Beta Serif");
    EXPECT_EQ (shown ("Font"), "Beta Serif");

    services.addAnswer (GeneralSettingsPanel::defaultFontItemId);
    page->setProperty ("Font", "$browse");
    EXPECT_EQ (lookAndFeels.getUserFont(), "");
    EXPECT_EQ (shown ("Font"), "Default");
    lookAndFeels.setInstalledTypefaceNames ({});

    // Low detail drawing switches for every view at once.
    page->setProperty ("Use Low Detail Interface", true);
    // The flag is a static member shared by every look-and-feel, which is why it is switched off
    // again before the test moves on.
    EXPECT_TRUE (FervalineLookAndFeel::renderLowDetail);
    EXPECT_TRUE ((bool) GlobalFunctions::getUserSetting (SettingKeys::renderLowDetail));
    page->setProperty ("Use Low Detail Interface", false);
    EXPECT_FALSE (FervalineLookAndFeel::renderLowDetail);

    // A settings file of another kind is refused with the loader's message.
    auto foreign = appDataFolder.getChildFile ("foreign.fvlnsettings");
    // Well-formed XML under a different root tag, so the refusal concerns the kind of file and not
    // a parsing error.
    ASSERT_TRUE (foreign.replaceWithText ("<OTHERSETTINGS><SETTING name=\"userName\"/></OTHERSETTINGS>"));
    services.addFileAnswer (foreign);
    // This row is a button: setting it, with no value at all, is what presses it.
    page->setProperty ("Import User Settings...", {});
    EXPECT_EQ (shownOfKind ("warning").joinIntoString ("|"), "Load User Settings: Couldn't load this file");
}

TEST_F (GeneralSettingsPageTest, AnEditsUndoDepthFollowsTheLevels)
{
    struct Heavy  : public juce::UndoableAction
    {
        bool perform() override             { return true; }
        bool undo() override                { return true; }
        // JUCE's undo manager drops old transactions only when it exceeds both its limit of units
        // and its minimum number of transactions. The weight of 1000 makes the unit limit matter;
        // with tiny actions a low depth might never take effect.
        int getSizeInUnits() override       { return 1000; }
    };

    // Performs twenty actions and then counts how many can be undone, which measures the depth by
    // behaviour instead of reading a limit back.
    auto keptAfterTwenty = [] (juce::UndoManager& undoManager)
    {
        for (int i = 0; i < 20; ++i)
        {
            // Without a new transaction for each action all twenty would join into one, and a
            // single undo would take them all back.
            undoManager.beginNewTransaction();
            // The undo manager takes ownership of the action and deletes it.
            undoManager.perform (new Heavy());
        }

        int kept = 0;

        // undo() returns false once nothing is left, which ends the count.
        while (undoManager.undo())
            ++kept;

        return kept;
    };

    juce::UndoManager plain;
    // 20 transactions of 1000 units stay below JUCE's default limit of 30000 units, so nothing is
    // dropped.
    EXPECT_EQ (keptAfterTwenty (plain), 20);     // control: the default depth keeps them all

    juce::UndoManager five;
    GeneralSettingsPanel::applyUndoLevels (five, 5);
    EXPECT_EQ (keptAfterTwenty (five), 5);

    juce::UndoManager ten;
    // Passes through the conversion used for storing as well; 10 lies within its range and comes
    // out unchanged.
    GeneralSettingsPanel::applyUndoLevels (ten, GeneralSettingsPanel::getUndoLevelsToStore (10));
    EXPECT_EQ (keptAfterTwenty (ten), 10);
}

} // namespace fervaline_test
