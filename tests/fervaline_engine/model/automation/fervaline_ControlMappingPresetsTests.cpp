/*
 * Opens Edits with mappable plug-ins and checks the menu through which MIDI controllers are mapped
 * to parameters, together with the mapping presets kept in a user setting. A test queues the
 * answer to a menu or dialog in services, lets the mappings show it, and then compares the rows,
 * the menu or the stored XML as text. Menu ids carry the choice: parameters are numbered from 1,
 * and saving, loading and deleting presets have ranges of their own from 50000, 60000 and 70000.
 * Presets outlast the rows they were made from, so many tests clear or reload the rows between
 * steps.
 */
#include "fervaline_ControllerMappingTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/utilities/fervaline_MenuModel.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    // 0x10007 is 65543 in decimal. The preset XML holds the decimal form, while describeRows shows
    // the same number as "10007" in hexadecimal.
    constexpr int cc7 = 0x10007;

    // The name goes into the XML as it is, so it must not contain characters that need escaping,
    // such as & or a quote.
    juce::String plugin (const juce::String& name, int numParams)
    {
        return "<FILTER type=\"mappable\" name=\"" + name + "\" numParams=\"" + juce::String (numParams) + "\"/>";
    }

    /** The id of the item with this text in the sub-menu path ("Bass/Synth"), or 0. */
    int findID (const MenuModel& menu, const juce::String& path, const juce::String& text)
    {
        // Works on a copy, which is replaced by the sub-menu at each step of the path. Names are
        // split at "/", so a sub-menu with a slash in its name cannot be reached.
        auto m = menu;

        for (auto& name : juce::StringArray::fromTokens (path, "/", {}))
            m = m.getSubMenu (name);

        for (auto& i : m.getItems())
            if (! i.isSubMenu && ! i.isSeparator && i.text == text)
                return i.itemID;

        return 0;
    }
}

// Adds to the mapping fixture what the presets need: the stored setting, the menu as data, and a
// way to answer it.
class ControlMappingPresetsTest  : public ControllerMappingTest
{
protected:
    /** Builds the menu the parameter column shows (without showing it). */
    MenuModel buildMenu (ParameterControlMappings::MenuItemList* listOut = nullptr)
    {
        MenuModel menu;
        ParameterControlMappings::MenuItemList list;
        // buildMenu fills both: the menu with its texts and ids, and the list that ties the ids to
        // parameters. The list is handed on only when the caller asks for it.
        mappings().buildMenu (menu, list);

        if (listOut != nullptr)
            *listOut = list;

        return menu;
    }

    // Returns void because ASSERT_NE needs that. A failed assertion here leaves this helper, not
    // the test that called it.
    void storePresets (const juce::String& xml)
    {
        auto e = juce::parseXML (xml);
        ASSERT_NE (e, nullptr);
        services.setUserSettingNode ("FilterControlMappingPresets", *e);
    }

    juce::String storedPresets()
    {
        auto xml = services.getUserSettingNode ("FilterControlMappingPresets");
        // One line without a header makes the result comparable with a literal. An empty string
        // means that nothing is stored.
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
    }

    // Gives the first plug-in with this name, or null, so a test with two plug-ins of the same
    // name has to use mappables() and an index.
    MappableFilter* findMappable (const juce::String& name) const
    {
        for (auto* m : mappables())
            if (m->getName() == name)
                return m;

        return nullptr;
    }

    /** Runs the row's menu with the chosen id queued. */
    void choose (int row, int itemID)
    {
        // The answer has to be queued before the menu is shown, as the call takes it from the
        // queue. A row equal to the number of mappings means the empty row at the end.
        services.addAnswer (itemID);
        mappings().showMappingsListForRow (row);
    }
};

//==============================================================================
TEST_F (ControlMappingPresetsTest, TheMenuListsPresetsMasterAndTrackPluginsWithTheirIds)
{
    open ("<EDIT><MASTERFILTERS>" + plugin ("Reverb", 1) + "</MASTERFILTERS>"
          "<TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 2) + plugin ("Empty", 0)
          + "<CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"1\">" + plugin ("ClipFx", 1) + "</CLIP></TRACK>"
          "<TRACK name=\"Drums\" mediaId=\"1234/b\"/></EDIT>");
    storePresets ("<FILTERMAPPINGPRESETS><filter name=\"one\" filter=\"Synth\"/><filter name=\"two\" filter=\"Synth\"/>"
                  "<filter name=\"three\" filter=\"Synth\"><mapping controller=\"65543\" channel=\"2\" parameter=\"p1\"/></filter>"
                  "</FILTERMAPPINGPRESETS>");
    // "Save preset" offers plug-ins that have at least one row, so without this mapping the
    // sub-menu would have no entry for Synth.
    mappings().addMapping (cc7, 1, *findMappable ("Synth")->param (1));

    auto menu = buildMenu();
    // Parameter ids run on through the whole menu: master volume and pan take 1 and 2, Reverb 3
    // and 4, Synth 5 to 7. The plug-in "Empty" gets no sub-menu, yet the id of its "Add all
    // parameters" is used up, so ClipFx goes on at 9 and not 8. Drums has no plug-ins and does not
    // appear.
    EXPECT_EQ (menu.describe(),
               "Load presets >\n  one [60000]\n  two [60001]\n  three [60002]\n"
               "Save preset >\n  Bass >> Synth [50000]\n"
               "Delete presets >\n  one [70000]\n  two [70001]\n  three [70002]\n"
               "---\n"
               "master filters >\n  Master volume [1]\n  Master pan [2]\n"
               "  Reverb >\n    Add all parameters [3]\n    ---\n    Param 0 [4]\n"
               "Bass >\n"
               "  Synth >\n    Add all parameters [5]\n    ---\n    Param 0 [6]\n    Param 1 [7]\n"
               "  ClipFx >\n    Add all parameters [9]\n    ---\n    Param 0 [10]\n");

    // The third entry of "Load presets" applies the third preset; of "Delete presets" removes it.
    choose (0, 60002);
    ASSERT_EQ (mappings().getNumMappings(), 2);
    EXPECT_EQ (describeRows(), "10007/1/Bass >> Synth >> Param 1, 10007/2/Bass >> Synth >> Param 1");

    choose (0, 70002);
    EXPECT_EQ (ParameterControlMappings::getFilterMappingPresetNames(), juce::StringArray ({ "one", "two" }));
    // Deleting a preset leaves the rows that it once added.
    EXPECT_EQ (mappings().getNumMappings(), 2);
}

TEST_F (ControlMappingPresetsTest, ASubMenuOfMoreThan201EntriesLosesAddAll)
{
    struct Case { int numParams; bool expectAddAll; };

    // 200 parameters and "Add all parameters" make 201 entries, which is still allowed. One
    // parameter more makes 202, and "Add all parameters" is dropped.
    for (auto c : { Case { 200, true }, Case { 201, false } })
    {
        SCOPED_TRACE (c.numParams);
        open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Big", c.numParams) + "</TRACK></EDIT>");
        auto big = buildMenu().getSubMenu ("Bass").getSubMenu ("Big");
        EXPECT_EQ (big.getItems().front().text == "Add all parameters", c.expectAddAll);
        EXPECT_EQ (big.getNumNonSeparatorItems(), c.numParams + (c.expectAddAll ? 1 : 0));
        EXPECT_FALSE (big.endsWithSeparator());
        // The ids stay: after the master volume's two and "Add all parameters".
        EXPECT_EQ (findID (buildMenu(), "Bass/Big", "Param 0"), 4);
    }
}

TEST_F (ControlMappingPresetsTest, ChoosingParametersFillsRows)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 4) + "</TRACK></EDIT>");
    auto menu = buildMenu();
    const int addAll = findID (menu, "Bass/Synth", "Add all parameters");
    const int param2 = findID (menu, "Bass/Synth", "Param 2");
    ASSERT_GT (addAll, 0);

    // "Add all" on the empty row: four rows without controllers, none saved.
    choose (mappings().getNumMappings(), addAll);
    EXPECT_EQ (describeRows(), "0/0/Bass >> Synth >> Param 0, 0/0/Bass >> Synth >> Param 1, "
                               "0/0/Bass >> Synth >> Param 2, 0/0/Bass >> Synth >> Param 3");
    juce::ValueTree saved (IDs::CONTROLLERMAPPINGS);
    mappings().saveTo (saved);
    EXPECT_EQ (saved.getNumChildren(), 0);

    // A parameter on an existing row keeps its controller and channel.
    mappings().removeMapping (3);
    mappings().removeMapping (2);
    mappings().removeMapping (1);
    // The row has to be marked as learning before the message arrives, because that is how the
    // controller and channel 9 find their way into row 0.
    mappings().setLearntRow (0);
    mappings().handleMidiControllerMessage (0.5f, cc7, 9);
    mappings().setLearntParam (false);
    choose (0, param2);
    EXPECT_EQ (describeRows(), "10007/9/Bass >> Synth >> Param 2");

    // Nothing chosen: nothing changes.
    choose (0, 0);
    EXPECT_EQ (describeRows(), "10007/9/Bass >> Synth >> Param 2");
}

TEST_F (ControlMappingPresetsTest, APluginWithoutParametersGetsNoSubMenu)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Empty", 0) + "</TRACK></EDIT>");
    auto menu = buildMenu();
    // The track's only plug-in offers nothing to map, so the track's sub-menu disappears too. The
    // master sub-menu stays, as it holds the master volume and pan.
    EXPECT_FALSE (menu.hasSubMenu ("Bass"));
    EXPECT_TRUE (menu.hasSubMenu ("master filters"));
}

TEST_F (ControlMappingPresetsTest, ParameterItemsNeverTakeThePresetIds)
{
    // Ten plug-ins of 5000 parameters: 50010 ids would be needed.
    juce::String plugins;

    // Each plug-in needs 5001 ids, its parameters and "Add all parameters". Together with the
    // master's two that runs past 49999, where the ids for saving presets begin.
    for (int i = 0; i < 10; ++i)
        plugins << plugin ("Huge" + juce::String (i), 5000);

    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugins + "</TRACK></EDIT>");
    storePresets ("<FILTERMAPPINGPRESETS><filter name=\"keep\" filter=\"Huge0\"/></FILTERMAPPINGPRESETS>");

    // Stands before the menu is built so that it catches the line written while building.
    LogCapture log;
    ParameterControlMappings::MenuItemList list;
    auto menu = buildMenu (&list);
    auto ids = menu.getAllItemIDs();

    int maxParameterID = 0;

    for (auto id : ids)
        if (id < 50000)
            maxParameterID = juce::jmax (maxParameterID, id);

    // The numbering uses its range to the last id and then stops. An id of 50000 or more would be
    // taken for a preset command when chosen.
    EXPECT_EQ (maxParameterID, 49999);
    EXPECT_TRUE (ids.contains (60000));
    EXPECT_TRUE (ids.contains (70000));
    EXPECT_FALSE (ids.contains (50000));     // no row: nothing to save

    // The list has to stop at the same point as the menu, because it is what turns a chosen id
    // back into a parameter.
    for (auto& item : list)
        ASSERT_LT (item.itemID, 50000);

    int fullLines = 0;

    for (auto& line : log.getLines())
        if (line.contains ("The parameter menu is full"))
            ++fullLines;

    // The line is written once for the menu, not once for each parameter that found no room.
    EXPECT_EQ (fullLines, 1);
}

//==============================================================================
TEST_F (ControlMappingPresetsTest, PresetsAreCreatedReplacedAppliedAndDeleted)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 3) + plugin ("Synth X", 3) + "</TRACK>"
          "<TRACK name=\"Keys\" mediaId=\"1234/b\">" + plugin ("Synth", 3) + "</TRACK></EDIT>");
    auto synths = mappables();
    ASSERT_EQ (synths.size(), 3);
    // The rows are made in another order than the plug-ins stand in the track. "Save preset" below
    // follows the plug-ins, so Synth is 50000 although the first row belongs to Synth X.
    mappings().addMapping (cc7, 1, *synths[1]->param (2));     // Synth X
    mappings().addMapping (0x10008, 2, *synths[0]->param (1));  // Synth
    mappings().addMapping (0x10009, 3, *synths[0]->param (2));

    // Two texts where one begins the other: each entry is its own plug-in's.
    auto menu = buildMenu();
    EXPECT_EQ (menu.getSubMenu ("Save preset").describe(), "Bass >> Synth [50000]\nBass >> Synth X [50001]\n");

    services.addTextAnswer ("  ");      // a blank name stores nothing
    choose (0, 50001);
    EXPECT_EQ (storedPresets(), juce::String());

    // No text answer is queued this time, which counts as cancelling. The dialog shown also proves
    // that 50001 led to Synth X, whose name it suggests.
    choose (0, 50001);                  // cancelled
    EXPECT_EQ (storedPresets(), juce::String());
    auto asked = services.getShownItems().back();
    EXPECT_EQ (asked.kind, "textEntry");
    EXPECT_EQ (asked.title, "Filter mapping preset");
    EXPECT_EQ (asked.text, "Create a new filter mapping preset\nName: Synth X");

    services.addTextAnswer ("lead");
    choose (0, 50001);
    services.addTextAnswer ("bass");
    choose (0, 50000);
    // A new preset goes to the front, so "bass" stands before "lead" although it was made later.
    // Each preset holds the rows of its own plug-in, with 0x10008 written as 65544. The plug-in is
    // stored by name without its track, which is why a preset can be applied to a plug-in of the
    // same name elsewhere.
    EXPECT_EQ (storedPresets(),
               "<FILTERMAPPINGPRESETS><filter name=\"bass\" filter=\"Synth\">"
               "<mapping controller=\"65544\" channel=\"2\" parameter=\"p1\"/><mapping controller=\"65545\" channel=\"3\" parameter=\"p2\"/>"
               "</filter><filter name=\"lead\" filter=\"Synth X\"><mapping controller=\"65543\" channel=\"1\" parameter=\"p2\"/></filter>"
               "</FILTERMAPPINGPRESETS>");

    // The same name again replaces it and comes first.
    mappings().removeMapping (2);
    services.addTextAnswer ("lead");
    choose (0, 50000);
    EXPECT_EQ (ParameterControlMappings::getFilterMappingPresetNames(), juce::StringArray ({ "lead", "bass" }));

    // Applied to one of the two plug-ins named "Synth": the user picks Keys'.
    mappings().loadFrom ({});
    // The answer counts from 1, so 2 is the second plug-in listed, the one on Keys. Index 1 below
    // is "bass", which still has both of its rows.
    services.addAnswer (2);
    mappings().applyFilterMappingPreset (1);
    auto choice = services.getShownItems().back();
    EXPECT_EQ (choice.kind, "choice");
    EXPECT_EQ (choice.title, "Select filter");
    EXPECT_EQ (choice.text, "Select filter to apply preset to:\nBass >> Synth\nKeys >> Synth");
    EXPECT_EQ (describeRows(), "10008/2/Keys >> Synth >> Param 1, 10009/3/Keys >> Synth >> Param 2");

    // Cancelled: nothing added.
    mappings().applyFilterMappingPreset (1);
    EXPECT_EQ (mappings().getNumMappings(), 2);

    ParameterControlMappings::deleteFilterMappingPreset (0);
    EXPECT_EQ (ParameterControlMappings::getFilterMappingPresetNames(), juce::StringArray ({ "bass" }));
}

TEST_F (ControlMappingPresetsTest, APresetForAPluginThatIsNotThereChangesNothing)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 3) + "</TRACK></EDIT>");
    storePresets ("<FILTERMAPPINGPRESETS><filter name=\"x\" filter=\"Organ\"><mapping controller=\"65543\" channel=\"1\" parameter=\"p1\"/></filter>"
                  "</FILTERMAPPINGPRESETS>");
    mappings().applyFilterMappingPreset (0);
    // An index past the end is ignored without a word, while a missing plug-in gives a warning.
    // That is why exactly one message has been shown after the two calls.
    mappings().applyFilterMappingPreset (5);
    EXPECT_EQ (mappings().getNumMappings(), 0);

    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].kind, "warning");
    EXPECT_EQ (shown[0].title, "Not found");
    EXPECT_EQ (shown[0].text, "The filter was not found");
}

TEST_F (ControlMappingPresetsTest, BadPresetContentGivesRowsWithoutParametersOrNothing)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 3) + "</TRACK></EDIT>");

    // An unknown parameter and missing attributes (the controller read as 0, the channel as 1,
    // as in an Edit's rows).
    storePresets ("<FILTERMAPPINGPRESETS><filter name=\"x\" filter=\"Synth\">"
                  "<mapping controller=\"65543\" channel=\"1\" parameter=\"nope\"/><mapping parameter=\"p2\"/>"
                  "</filter></FILTERMAPPINGPRESETS>");
    mappings().applyFilterMappingPreset (0);
    // The unknown parameter leaves a row with its controller and no parameter, the missing
    // controller a row with its parameter and controller 0. Both are visible to the user, but
    // saveTo writes neither, since each lacks one half of a mapping.
    EXPECT_EQ (describeRows(), "10007/1/-, 0/1/Bass >> Synth >> Param 2");
    juce::ValueTree saved (IDs::CONTROLLERMAPPINGS);
    mappings().saveTo (saved);
    EXPECT_EQ (saved.getNumChildren(), 0);

    // A stored value of another kind is no presets at all.
    LogCapture log;
    storePresets ("<SOMETHINGELSE><filter name=\"x\" filter=\"Synth\"/></SOMETHINGELSE>");
    EXPECT_TRUE (ParameterControlMappings::getFilterMappingPresetNames().isEmpty());
    EXPECT_TRUE (log.contains ("*** ERROR: The stored filter mapping presets are not readable"));
    // With no readable presets, deleting has nothing to do and must simply return.
    ParameterControlMappings::deleteFilterMappingPreset (0);
    EXPECT_TRUE (buildMenu().describe().startsWith ("Load presets > (disabled)\n"));

    // Written as plain text and not as a node, because this content could not be parsed into one.
    services.setUserSetting ("FilterControlMappingPresets", "<<< not xml");
    EXPECT_TRUE (ParameterControlMappings::getFilterMappingPresetNames().isEmpty());
    mappings().applyFilterMappingPreset (0);
    // The two rows are those from the first half of the test, so the failed call added none and
    // removed none.
    EXPECT_EQ (mappings().getNumMappings(), 2);
}

// Rows that the Edit's reader refuses (no controller sends them) are not taken from a preset
// either: otherwise the next save would write rows the next load throws away.
TEST_F (ControlMappingPresetsTest, PresetRowsTheReaderRefusesAreNotApplied)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 3) + "</TRACK></EDIT>");

    struct Case { const char* name; const char* controller; const char* channel; bool applied; };
    const Case cases[] =
    {
        { "a controller and channel 16 (the control)", "65543", "16", true },
        { "a negative controller", "-5", "1", false },
        { "a number no controller sends", "12345", "1", false },
        { "channel 0", "65543", "0", false },
        { "channel 17", "65543", "17", false },
        { "a channel far outside", "65543", "-2147483648", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the row that an earlier case added, so that the count below belongs to this case.
        mappings().loadFrom ({});
        storePresets (juce::String ("<FILTERMAPPINGPRESETS><filter name=\"x\" filter=\"Synth\"><mapping controller=\"")
                        + c.controller + "\" channel=\"" + c.channel + "\" parameter=\"p1\"/></filter></FILTERMAPPINGPRESETS>");

        LogCapture log;
        mappings().applyFilterMappingPreset (0);
        EXPECT_EQ (mappings().getNumMappings(), c.applied ? 1 : 0);
        // The error line must appear exactly when the row is refused, so an accepted row is also
        // checked for not being reported.
        EXPECT_EQ (log.contains ("*** ERROR: A controller mapping with id"), ! c.applied);

        // What is saved loads again as it was.
        juce::ValueTree saved (IDs::CONTROLLERMAPPINGS);
        mappings().saveTo (saved);
        EXPECT_EQ (saved.getNumChildren(), c.applied ? 1 : 0);
        // Loading replaces the rows and does not add to them, so an accepted row still counts as
        // one after the round trip.
        mappings().loadFrom (saved);
        EXPECT_EQ (mappings().getNumMappings(), c.applied ? 1 : 0);
    }
}

// Stored presets are copied whole into every new list (a preset made, one deleted): a name the
// toolkit's writer cannot write (it asserts, and writes a text that no other XML reader takes)
// is left out at the reading, with an error line; the rest of the preset stays.
TEST_F (ControlMappingPresetsTest, StoredNamesThatAreNotXmlNamesAreLeftOutOfTheCopies)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 3) + "</TRACK></EDIT>");
    // Gives Synth a row, without which "Save preset" would have no entry to choose.
    mappings().addMapping (cc7, 1, *mappables()[0]->param (1));

    struct Case { const char* name; const char* stored; const char* copied; };
    const Case cases[] = {
        { "XML names (the control)", "<filter name=\"a\" filter=\"Synth\"/>", "<filter name=\"a\" filter=\"Synth\"/>" },
        { "a digit first", "<filter 1=\"x\"/>", "<filter/>" },
        { "a dash first, on a row", "<filter name=\"a\"><mapping -=\"1\" controller=\"65543\"/></filter>",
          "<filter name=\"a\"><mapping controller=\"65543\"/></filter>" },
        { "a dot first", "<filter .=\"\" name=\"b\"/>", "<filter name=\"b\"/>" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogCapture log;
        // Stored as text so that the unusual names reach the reader exactly as written here.
        services.setUserSetting ("FilterControlMappingPresets", juce::String ("<FILTERMAPPINGPRESETS>") + c.stored + "</FILTERMAPPINGPRESETS>");
        services.addTextAnswer ("new");
        // Saving a preset writes the whole list again: the new one first, then a copy of what was
        // stored. That copy is where a name that cannot be written would do its damage.
        choose (0, ParameterControlMappings::saveFilterPresetBaseID);

        EXPECT_EQ (services.getUserSetting ("FilterControlMappingPresets", {}).toString(),
                   juce::String ("<FILTERMAPPINGPRESETS><filter name=\"new\" filter=\"Synth\">"
                                 "<mapping controller=\"65543\" channel=\"1\" parameter=\"p1\"/></filter>") + c.copied + "</FILTERMAPPINGPRESETS>");
        // The error is expected just where the copy differs from the stored text, so valid names
        // must pass without a line in the log.
        EXPECT_EQ (log.contains ("*** ERROR: XML text with "), juce::String (c.stored) != c.copied);
    }
}

//==============================================================================
TEST_F (ControlMappingPresetsTest, RowTextsIncludeTheRowBeingLearnt)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\">" + plugin ("Synth", 3) + "</TRACK></EDIT>");
    mappings().addMapping (0x30005, 2, *mappables()[0]->param (1));

    auto texts = [this] (int row)
    {
        auto d = mappings().getRowDescriptions (row);
        return d.controllerText + " | " + d.parameterText;
    };

    // The controller's text ends with its channel in brackets, here 2. Row 1 lies behind the last
    // mapping and shows the prompts of the empty row.
    EXPECT_EQ (texts (0), "RPN #5 [2] | Bass >> Synth >> Param 1");
    EXPECT_EQ (texts (1), "Click here to choose a controller | Choose Parameter...");

    // While a row is learning, its prompt changes first. After a message it shows the controller
    // with its position, 0.5 as 50%. The row still has no parameter, and row 0 must not be
    // affected.
    mappings().setLearntRow (1);
    EXPECT_EQ (texts (1), "(Move a MIDI controller) | Choose Parameter...");
    mappings().handleMidiControllerMessage (0.5f, cc7, 1);
    EXPECT_EQ (texts (1), ParameterControlMappings::getControllerName (cc7, 1) + ": 50% | Choose Parameter...");
    EXPECT_EQ (texts (0), "RPN #5 [2] | Bass >> Synth >> Param 1");
}

} // namespace fervaline_test
