/*
 * Drives FilterPresetComponent rows against an edit holding four plug-ins and a rack, and checks
 * the Load, Save and Delete menus they build and what each choice does. A row is made for one
 * selected object. Its menus are either turned into text and compared with expected strings, or
 * run with answers queued beforehand in the test services. Results are then read from the bubbles
 * shown, the plug-in's state and the preset library's tree. The library is shared, so the fixture
 * waits until it has loaded before a test touches it and removes its own handler from it
 * afterwards.
 */
#include "PresetFileTestSupport.h"
#include "../support/WindowTest.h"

#include "projects/PresetLibrary.h"
#include "ui/ColourScheme.h"
#include "ui/StandardButton.h"
#include "ui/propertypanels/FilterPresetComponent.h"
#include "ui/propertypanels/PluginPresetFileList.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <map>
#include <optional>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** "id:text", "(x)" when disabled, "---" for separators, "[title: ...]" for sub-menus;
        library presets as "#name". */
    juce::String describe (const juce::PopupMenu& menu)
    {
        // Flattens a menu into one line so that a whole menu can be compared at once. The iterator
        // stays on one level, and sub-menus are reached by recursion. A disabled item with ID 1
        // becomes "1:No presets(x)".
        juce::StringArray parts;
        juce::PopupMenu::MenuItemIterator it (menu);

        while (it.next())
        {
            auto& item = it.getItem();

            // Separators and sub-menus are recognised before the item ID is looked at. Library
            // presets are written without their ID, because that ID follows from the preset's
            // position in the library.
            if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add ("[" + item.text + ": " + describe (*item.subMenu) + "]");
            else if (PresetLibrary::isPresetMenuItem (item.itemID))
                parts.add ("#" + item.text);
            else
                parts.add (juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : "(x)"));
        }

        return parts.joinIntoString (" ");
    }

    // The path names a file that isn't meant to exist, so the module can be described but not
    // loaded. The uid comes back in hexadecimal as the preset type name: 0x1234 gives "1234".
    juce::PluginDescription fakeModule (const juce::String& format, const juce::String& name, int uid)
    {
        juce::PluginDescription d;
        d.name = name;
        d.manufacturerName = "Maker";
        d.pluginFormatName = format;
        d.fileOrIdentifier = "/nowhere/" + name + ".so";
        d.uniqueId = uid;
        return d;
    }

    // Single-line XML without a header, so the result can be pasted inside an EDIT or PRESET
    // element, where an XML declaration would not be allowed.
    juce::String filterXmlFor (const juce::PluginDescription& d)
    {
        auto node = VSTPlugin::createState (d);
        return node.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

//==============================================================================
/** A track holding a chorus, a fake "VST" and "AudioUnit" module each, and the real test gain
    (VST3); a rack; the shared preset library, loaded. */
class FilterPresetComponentTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();

        // Made here, after the scratch settings folder is in place: a library made with the
        // fixture would load and save the run's own presets file, which tests running side by
        // side then share.
        libraryHolder.emplace();
        library = &libraryHolder->get();

        applyColourScheme (ColourScheme());
        FilterManager::resetForTests();
        FilterManager::getInstance()->initialise();

        // The name check stops the set-up here if the test module could not be described, before a
        // wrong description reaches the edit.
        gain = TestPluginBundles::describe (TestPluginBundles::gain());
        ASSERT_EQ (gain.name, "FvTest Gain");
        auto& known = FilterManager::getInstance()->getKnownPluginList();

        for (auto& d : { fakeVst, fakeAu, gain })
            known.addType (d);

        // The order of the FILTER elements fixes the indexes that tests pass to plugin(): 0
        // chorus, 1 fake VST, 2 fake Audio Unit, 3 test gain.
        openEditFromXml ("<EDIT><TRACK mediaId=\"1/1\" name=\"A\"><FILTER type=\"chorus\"/>" + filterXmlFor (fakeVst)
                         + filterXmlFor (fakeAu) + filterXmlFor (gain) + "</TRACK></EDIT>");
        rack = edit->getRackList().addNewRack();
        rack->name = "My Rack";

        // Loading finishes while messages are pumped. Tests work out menu IDs from positions in
        // the library, so its contents must be in place first.
        ASSERT_TRUE (pumpUntil ([this] { return library->isLoaded(); }));
        // Stands in for the dialog that asks for a new preset's details: it notes the suggested
        // name and accepts. The size of askedDetails therefore tells how often the question was
        // put.
        library->setDetailsQuestion ([this] (PresetLibrary::Details& d) { askedDetails.add (d.name); return true; });
        // The last two folders repeat fakeVst's manufacturer and name, which is how its file list
        // finds them. The other modules have different names, so files put here don't show up in
        // their menus.
        userPresetsFolder = GlobalFunctions::getAppDataFolder().getChildFile ("Audio/Presets/Maker/Fake Synth");
        ASSERT_TRUE (userPresetsFolder.createDirectory());
    }

    void TearDown() override
    {
        // The handler captures this fixture, while the library lives for as long as anyone holds
        // it, so the handler has to go first. The pointer is still null if the set-up ended before
        // taking the library.
        if (library != nullptr)
            library->setDetailsQuestion ({});

        // The raw pointer is cleared along with the holder that keeps its target alive, and the
        // rack reference is dropped before the base class tears down.
        library = nullptr;
        libraryHolder.reset();
        rack = nullptr;
        WindowTest::TearDown();
        FilterManager::resetForTests();
    }

    // Looks the track up by name, so other tracks in the edit don't matter. The index must be 0 to
    // 3, in the order of the edit's XML.
    AudioFilter& plugin (int index) const
    {
        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == "A")
                return *t->getPluginList().getFilters()[index];

        // A reference can't be null, so a missing track ends the test with an exception.
        throw std::runtime_error ("no track A");
    }

    /** Rows are counted: the panel holds them, and a menu holds its row while it runs. */
    juce::ReferenceCountedObjectPtr<FilterPresetComponent> rowFor (Selectable& s, bool fileOptions = true)
    {
        return new FilterPresetComponent (SelectableList { &s }, "title", fileOptions);
    }

    /** Adds a one-plug-in preset of that FILTER's XML; its menu ID. */
    int addPreset (const juce::String& name, const juce::String& filterXml, bool builtIn = false)
    {
        auto preset = juce::ValueTree::fromXml ("<PRESET name=\"" + name + "\" tags=\"Plugin\">" + filterXml + "</PRESET>");

        if (builtIn)
            preset.setProperty ("builtIn", true, nullptr);

        // EXPECT is used because ASSERT returns without a value and won't compile in a function
        // returning int. The ID is worked out from the preset's current position, so it holds only
        // while no earlier preset is removed.
        EXPECT_TRUE (library->addPreset (preset));
        return PresetLibrary::getMenuItemIDFor (library->getState().indexOf (preset));
    }

    juce::StringArray bubbles() const
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                texts.add (item.text);

        return texts;
    }

    const juce::PluginDescription fakeVst = fakeModule ("VST", "Fake Synth", 0x1234);
    const juce::PluginDescription fakeAu = fakeModule ("AudioUnit", "Fake Pad", 0x5678);
    juce::PluginDescription gain;
    RackFilterType::Ptr rack;
    std::optional<juce::SharedResourcePointer<PresetLibrary>> libraryHolder;
    PresetLibrary* library = nullptr;
    juce::StringArray askedDetails;
    juce::File userPresetsFolder;
};

//==============================================================================
TEST_F (FilterPresetComponentTest, TheMenusOfEachKind)
{
    // The expected menu shows three rules: the folder's own files come before those in
    // sub-folders, extensions are dropped, and notes.txt is left out. Hence "100000:b 100001:a".
    ASSERT_TRUE (userPresetsFolder.getChildFile ("b.fxp").replaceWithText ("x"));
    ASSERT_TRUE (userPresetsFolder.getChildFile ("Sub/a.fxb").create().wasOk());   // create() makes the folder
    ASSERT_TRUE (userPresetsFolder.getChildFile ("notes.txt").replaceWithText ("x"));

    // The file items depend on the format, so first make sure that it survived the trip through
    // the edit's XML. The cast throws if the filter isn't a VSTPlugin.
    ASSERT_EQ (plugin (1).getPluginType(), "vst");
    ASSERT_EQ (dynamic_cast<VSTPlugin&> (plugin (1)).getPluginDescription().pluginFormatName, "VST");

    struct Case
    {
        const char* what;
        Selectable* selected;
        juce::String key;
        juce::String load;
        bool loadHasChoices;
        juce::String save;
        bool saveHasChoices;
    };

    // The flags can't be read off the menu text: the chorus and the VST3 have the same Save menu,
    // yet only the VST3 reports choices. An empty load string marks the rack, whose factory
    // presets aren't spelled out here.
    const Case cases[] =
    {
        { "built-in effect without presets", &plugin (0), "chorus",
          "1:No presets(x)", false,
          "1:No presets(x) --- 9999:Create new preset...", false },
        { "fake VST with two preset files", &plugin (1), "1234",
          "1:No presets(x) --- [fxb/fxp Files: 100000:b 100001:a] 10000:Load from an fxb/fxp file...", true,
          "1:No presets(x) --- 9999:Create new preset... --- 10000:Save a bank file (fxb)... 10001:Save a preset file (fxp)...", true },
        { "fake Audio Unit", &plugin (2), "5678",
          "1:No presets(x) --- 10003:Load from an aupreset file...", true,
          "1:No presets(x) --- 9999:Create new preset... --- 10003:Save an aupreset file...", true },
        { "real VST3: no preset files", &plugin (3), juce::String::toHexString (VSTPlugin::getUid (gain)),
          "1:No presets(x)", false,
          "1:No presets(x) --- 9999:Create new preset...", true },
        { "rack: export reachable without user presets", rack.get(), "rack",
          {}, true,
          "1:No presets(x) --- 9999:Create new preset... 10002:Export...", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto row = rowFor (*c.selected);
        EXPECT_EQ (row->getPresetTypeName(), c.key);

        // Fresh for each case, so no file list or flag carries over from the row before. The flags
        // start as false, so an expected true must have been set by the call.
        std::unique_ptr<PluginPresetFileList> files;
        bool loadChoices = false, saveChoices = false;
        const auto load = describe (row->createLoadMenu (files, loadChoices));
        EXPECT_EQ (describe (row->createSaveMenu (saveChoices)), c.save);
        EXPECT_EQ (loadChoices, c.loadHasChoices);
        EXPECT_EQ (saveChoices, c.saveHasChoices);

        if (c.load.isNotEmpty())
            EXPECT_EQ (load, c.load);
        else    // the factory racks, then the import
            EXPECT_TRUE (load.startsWith ("#") && load.endsWith (" --- 10002:Import...")) << load;

    }

    // Without file options a VST module's menus are the library's alone.
    auto plain = rowFor (plugin (1), false);
    // Starts as true, the opposite of the expected result, so the check fails if createLoadMenu
    // leaves the flag alone.
    std::unique_ptr<PluginPresetFileList> none;
    bool choices = true;
    EXPECT_EQ (describe (plain->createLoadMenu (none, choices)), "1:No presets(x)");
    EXPECT_FALSE (choices);
}

TEST_F (FilterPresetComponentTest, LibraryPresetsLoadReplaceAndDelete)
{
    auto& chorus = plugin (0);
    auto row = rowFor (chorus);

    // No presets: Load only says so, Save asks for the new preset's details at once.
    row->showLoadMenu();
    // No answer is queued for either call: with nothing to choose from, Load shows a bubble and
    // Save goes straight to the details question.
    row->showSaveMenu();
    EXPECT_EQ (bubbles(), juce::StringArray ({ "There aren't any presets defined for this plugin type", "New preset added" }));
    EXPECT_EQ (askedDetails.size(), 1);
    services.clearShownItems();

    // The two depths differ, so the value found after each step tells which preset it came from.
    const auto warm = addPreset ("Warm", "<FILTER type=\"chorus\" depthMs=\"7\"/>");
    const auto factory = addPreset ("Factory", "<FILTER type=\"chorus\" depthMs=\"9\"/>", true);
    ASSERT_EQ (askedDetails.size(), 1);
    // The test doesn't choose this preset's name, so it is found by the name noted when the
    // question was asked. Zero means not found.
    int savedFirst = 0;

    for (int i = 0; i < library->getState().getNumChildren(); ++i)
        if (library->getState().getChild (i)["name"].toString() == askedDetails[0])
            savedFirst = PresetLibrary::getMenuItemIDFor (i);

    ASSERT_GT (savedFirst, 0);

    // depth: the plug-in's after a load, the "Warm" preset's after a save; 0 where not looked at.
    struct Step { const char* what; std::function<void()> act; std::vector<int> answers; const char* bubble; double depth; };
    // The steps build on each other. Loading "Factory" leaves the chorus at 9, so a cancelled
    // replace keeps "Warm" at 7 and a confirmed one makes it 9. With two answers, the first picks
    // the menu item and the second replies to the confirmation. "Warm" is deleted before the
    // preset saved ahead of it, so savedFirst still points at the right position.
    const Step steps[] =
    {
        { "load a user preset",          [&] { row->showLoadMenu(); },   { warm },       "",                         7.0 },
        { "load a built-in preset",      [&] { row->showLoadMenu(); },   { factory },    "",                         9.0 },
        { "replace: cancelled",          [&] { row->showSaveMenu(); },   { warm, 0 },    "",                         7.0 },
        { "replace: confirmed",          [&] { row->showSaveMenu(); },   { warm, 1 },    "Existing preset changed",  9.0 },
        { "delete the user preset",      [&] { row->showDeleteMenu(); }, { warm },       "Deleted",                  0 },
        { "delete the first one saved",  [&] { row->showDeleteMenu(); }, { savedFirst }, "Deleted",                  0 },
        { "only a built-in one left",    [&] { row->showDeleteMenu(); }, {},             "There aren't any presets defined for this plugin type", 0 },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        auto& s = steps[i];
        SCOPED_TRACE (s.what);
        services.clearShownItems();

        // Queued before the action, because the menu and the confirmation take their answers while
        // the action runs.
        for (auto a : s.answers)
            services.addAnswer (a);

        s.act();
        EXPECT_EQ (bubbles().joinIntoString ("|"), s.bubble);

        // The checks go by position in the table: steps 0 and 1 are loads, 2 and 3 are saves.
        // Adding or moving a step means changing these numbers too.
        if (i < 2)
            EXPECT_DOUBLE_EQ ((double) chorus.state["depthMs"], s.depth);

        // Turns the menu ID back into a position; the preset's first child is its FILTER element.
        if (i == 2 || i == 3)
            EXPECT_DOUBLE_EQ ((double) library->getState().getChild (PresetLibrary::getIndexForMenuItem (warm)).getChild (0)["depthMs"], s.depth)
                << "the preset holds the plug-in's state only once confirmed";
    }

    EXPECT_TRUE (library->getPresetNamed ("Factory").isValid()) << "built-in presets are never offered for deletion";
    EXPECT_FALSE (library->getPresetNamed ("Warm").isValid());
}

// A library of 10,005 presets of one type: the presets whose place in it matches a fixed
// command's ID (9999-10003) load as any other, chosen by their menu item; a low one is the control.
TEST_F (FilterPresetComponentTest, InALibraryOfTenThousandPresetsTheChosenOneLoads)
{
    auto& chorus = plugin (0);
    auto row = rowFor (chorus);
    // Gives 2.0 to 6.9, repeating every 50 presets: index 20 gives 4.0, 9999 gives 6.9 and 10000
    // gives 2.0. Neighbours always differ, so loading the preset next to the chosen one is
    // noticed.
    auto depthFor = [] (int index) { return 2.0 + (index % 50) * 0.1; };

    // Appended without a save each, then saved once.
    auto state = library->getState();

    for (int i = 0; i < 10004; ++i)
    {
        // The library already holds presets, so the name comes from the real position and not from
        // the loop counter. Copies of a ValueTree share their data, so appending to state changes
        // the library itself.
        const auto index = state.getNumChildren();
        state.appendChild (juce::ValueTree::fromXml ("<PRESET name=\"P" + juce::String (index) + "\" tags=\"Plugin\">"
                                                                   "<FILTER type=\"chorus\" depthMs=\"" + juce::String (depthFor (index)) + "\"/></PRESET>"),
                                         nullptr);
    }

    // Both arguments are worked out before the call, so name and depth use the position that the
    // new preset is about to take. This one makes the 10,005th.
    addPreset ("P" + juce::String (library->getState().getNumChildren()),
               "<FILTER type=\"chorus\" depthMs=\"" + juce::String (depthFor (library->getState().getNumChildren())) + "\"/>");
    ASSERT_GE (library->getNumPresets ("chorus"), 10005);

    std::unique_ptr<PluginPresetFileList> files;
    bool hasChoices = false;
    const auto menu = row->createLoadMenu (files, hasChoices);
    std::map<juce::String, int> idsByName;

    // IDs are read from the menu as built, not calculated, so the test chooses what a user would
    // see under that name.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        idsByName[it.getItem().text] = it.getItem().itemID;

    for (int index : { 20, 9998, 9999, 10000, 10001, 10002 })
    {
        SCOPED_TRACE (index);
        const auto name = "P" + juce::String (index);
        ASSERT_EQ (library->getState().getChild (index)["name"].toString(), name);
        ASSERT_EQ (idsByName.count (name), 1u);

        // 1.0 lies outside the range of depthFor, so a load that does nothing can't pass by
        // leaving an earlier value behind.
        chorus.state.setProperty ("depthMs", 1.0, nullptr);
        services.addAnswer (idsByName[name]);
        row->showLoadMenu();
        // The depth has been through text in the XML, so it is compared with a small tolerance.
        EXPECT_NEAR ((double) chorus.state["depthMs"], depthFor (index), 1.0e-6);
    }
}

TEST_F (FilterPresetComponentTest, FileItemsReachTheModulesPresetFiles)
{
    // The only file in the folder, so the first file item must be this one.
    ASSERT_TRUE (userPresetsFolder.getChildFile ("a.fxp").replaceWithText ("x"));
    auto row = rowFor (plugin (1));

    // The module never loaded (no VST host here): the file goes nowhere, and the user is told.
    services.addAnswer (PluginPresetFileList::firstItemID);
    // The chosen path is remembered under the module's name even though loading fails.
    row->showLoadMenu();
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::fxbPresetFile ("Fake Synth")).toString(),
               userPresetsFolder.getChildFile ("a.fxp").getFullPathName());

    // The save items open the chooser for their kind; a cancel shows nothing more.
    services.addAnswer (FilterPresetComponent::programFileID);
    row->showSaveMenu();

    juce::StringArray shown;

    // Menus are recorded among the shown items as well, so they are skipped. The list isn't
    // cleared between the two calls, so the load's warning comes before the save's file chooser.
    for (auto& item : services.getShownItems())
        if (item.kind != "menu")
            shown.add (item.kind + ":" + item.title + ":" + item.text);

    EXPECT_EQ (shown, juce::StringArray ({ "warning:Load fxb file:An error occurred when loading this file",
                                           "file:Select the file to save:*.fxp" }));
}

TEST_F (FilterPresetComponentTest, TheButtonsSitAtTheRight)
{
    auto row = rowFor (plugin (0));
    row->setBounds (0, 0, 300, 24);

    // floor (300 x 0.23333333) = 69 wide, the last ending 2 pixels from the right.
    EXPECT_EQ (row->getDeleteButton().getBounds(), juce::Rectangle<int> (229, 2, 69, 20));
    // Each button starts 69 to the left of the next: 300 - 2 - 69 = 229, then 160, then 91. The
    // height is 24 less 2 above and below, so 20.
    EXPECT_EQ (row->getSaveButton().getBounds(), juce::Rectangle<int> (160, 2, 69, 20));
    EXPECT_EQ (row->getLoadButton().getBounds(), juce::Rectangle<int> (91, 2, 69, 20));
    EXPECT_EQ (row->getLoadButton().getButtonText(), "Load");
    EXPECT_EQ (row->getDeleteButton().getButtonText(), "Del");

    // A click on Load runs its menu.
    row->getLoadButton().triggerClick();
    // triggerClick only posts a message, so the click handler hasn't run until the pending
    // messages are delivered.
    deliverPendingMessages();
    EXPECT_EQ (bubbles(), juce::StringArray ("There aren't any presets defined for this plugin type"));
}

} // namespace fervaline_test
