#include "../EditWindowTestFixture.h"
#include "../../support/ComponentTestHelpers.h"
#include "../../support/MouseDriver.h"
#include "projects/LibraryManager.h"
#include "projects/PresetLibrary.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_UnwritableFolder.h"
#include "ui/edit/OutputConnectorComponent.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/sidebar/PresetDrags.h"
#include "ui/edit/sidebar/SearchPanel.h"
#include "ui/edit/sidebar/SearchPanelModel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    /** The table as its rows read: "[loop]" for a header row, else the item's name or file name. */
    juce::String describeRows (SearchPanelModel& model)
    {
        juce::StringArray rows;

        for (int row = 0; row < model.getNumRows(); ++row)
        {
            auto [section, index] = model.getSectionAndIndexForRow (row);
            auto item = model.getTreeForRow (row);

            if (index < 0)
                rows.add ("[" + SearchPanelModel::getKindName (model.getSectionKind (section)) + "]");
            else if (item.hasProperty ("path"))
                rows.add (juce::File (item["path"].toString()).getFileName());
            else
                rows.add (item["name"].toString());
        }

        return rows.joinIntoString (" ");
    }
}

//==============================================================================
// One search over the three kinds of library: a text matches any one column (a loop by its file
// name, never its folders; the raw stored tags too), every selected tag must be carried (with
// case), and the rows are a header per section that found something, then its results while it
// is open.
TEST (SearchPanelModelTest, TheSearchMatchesAnyColumnAndAllSelectedTagsAndListsSectionsThatFoundSomething)
{
    const auto loops = juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"/music/drums/Kick.wav\" tags=\"Drums|Dry\"/>"
                                "<LOOP path=\"/music/piano/Soft.wav\" tags=\"Keys\"/><LOOP size=\"12\"/></LOOPS>");
    const auto plugins = juce::ValueTree::fromXml ("<PLUGINS><PLUGIN name=\"Chorus\" format=\"VST3\" manufacturer=\"Drums Inc\" tags=\"Mod\"/></PLUGINS>");
    const auto presets = juce::ValueTree::fromXml ("<PRESETS><PRESET name=\"Dry Vocal\" tags=\"Vocal\" description=\"piano\"/></PRESETS>");

    struct Case { const char* text; juce::StringArray tags; bool loopsOpen, presetsEnabled; const char* rows; };
    const Case cases[] = {
        { "",       {},                 true,  true,  "[loop] Kick.wav Soft.wav [plugin] Chorus [preset] Dry Vocal" },
        { "piano",  {},                 true,  true,  "" },                     // a folder and a description are no columns
        { "kick",   {},                 true,  true,  "[loop] Kick.wav" },
        { "drums",  {},                 true,  true,  "[loop] Kick.wav [plugin] Chorus" },  // a tag, a maker
        { "s|d",    {},                 true,  true,  "[loop] Kick.wav" },      // tags as stored
        { "vst3",   {},                 true,  true,  "[plugin] Chorus" },
        { "",       { "Drums", "Dry" }, true,  true,  "[loop] Kick.wav" },
        { "",       { "Drums", "Keys" },true,  true,  "" },
        { "",       { "drums" },        true,  true,  "" },
        { "dry",    {},                 false, true,  "[loop] [preset] Dry Vocal" },
        { "dry",    {},                 true,  false, "[loop] Kick.wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " " + c.tags.joinIntoString ("+"));
        SearchPanelModel model;
        model.setColumns (SearchPanelModel::createColumns());
        model.addSection (loops, -1);
        model.addSection (presets, -1);
        model.addSection (plugins, 1);
        model.addSection ({}, 0);

        ASSERT_EQ (model.getNumSections(), 3) << "an invalid tree makes no section";
        model.getSection (0)->open = c.loopsOpen;
        model.getSection (2)->enabled = c.presetsEnabled;
        model.getSelectedTags() = c.tags;
        model.setSearchText (c.text);
        model.refresh();

        EXPECT_EQ (describeRows (model), juce::String (c.rows));
        EXPECT_FALSE (model.getTreeForRow (0).isValid()) << "a header row has no item";
        EXPECT_FALSE (model.getTreeForRow (model.getNumRows()).isValid());
    }
}

//==============================================================================
namespace
{
    class SearchPageTest  : public EditWindowTest
    {
    protected:
        SearchPanel& openSearchPage (const juce::String& editXml = "<EDIT/>")
        {
            auto& w = open (editXml);
            auto* page = w.getSidePanels()[0]->findPanel<SearchPanel>();

            if (page == nullptr)
                throw std::runtime_error ("no search page");

            // The loop and preset libraries load in the background.
            fervaline_test::pumpUntil ([page] { return page->getModel().getNumSections() == 3; }, 20000);
            return *page;
        }

        bool isEnabled (SearchPanel& page, int kind)
        {
            auto* section = page.getModel().getSection (page.getModel().findSectionOfKind (kind));
            return section != nullptr && section->enabled;
        }
    };
}

// The search page is opened on a library included or left out by its name; other names change
// nothing. The choice is the Edit's: a page made later starts with it.
TEST_F (SearchPageTest, ShowLibraryIncludesOrLeavesOutALibraryByNameAndTheEditKeepsTheChoice)
{
    auto& page = openSearchPage();
    ASSERT_EQ (page.getModel().getNumSections(), 3);
    view().sidePanelsShown = false;

    struct Case { const char* name; int option; bool result; const char* disabled; };
    const Case cases[] = {
        { "plugin", 0, true,  "plugin" },
        { "preset", 0, true,  "plugin preset" },
        { "loops",  0, false, "plugin preset" },
        { "Loop",   0, false, "plugin preset" },
        { "plugin", 1, true,  "preset" },
        { "loop",   1, true,  "preset" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.option));
        EXPECT_EQ (window->showLibrary (c.name, c.option), c.result);
        EXPECT_EQ (view().disabledSearchLibraries.get(), juce::String (c.disabled));
        EXPECT_EQ (isEnabled (page, SearchPanelModel::presetKind), ! juce::String (c.disabled).contains ("preset"));
        EXPECT_EQ (isEnabled (page, SearchPanelModel::pluginKind), ! juce::String (c.disabled).contains ("plugin"));
    }

    EXPECT_TRUE (view().sidePanelsShown.get());
    EXPECT_EQ (view().getSidePanelPageName (0), "Search");

    auto* added = window->addSidePanel (nullptr);
    ASSERT_NE (added, nullptr);
    auto* second = added->findPanel<SearchPanel>();
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return second->getModel().getNumSections() == 3; }));
    EXPECT_FALSE (isEnabled (*second, SearchPanelModel::presetKind));
    EXPECT_TRUE (isEnabled (*second, SearchPanelModel::loopKind));
}

// Searching for plug-ins (or loops) brings their section back (included and open), drops the
// selected tags and types the text: the search runs after the box's pause.
TEST_F (SearchPageTest, SearchingForPluginsOrLoopsOpensTheirSectionDropsTheTagsAndSearchesTheText)
{
    auto& page = openSearchPage();
    auto& model = page.getModel();
    const int plugins = model.findSectionOfKind (SearchPanelModel::pluginKind);
    ASSERT_GE (plugins, 0);
    ASSERT_GT (model.getSectionTree (plugins).getNumChildren(), 0) << "the built-in plug-ins";

    auto& section = *model.getSection (plugins);
    section.enabled = false;
    section.open = false;
    model.getSelectedTags().add ("Nothing");
    model.refresh();
    EXPECT_EQ (model.getNumRows(), 0) << "control: no item carries the tag";

    window->searchForPlugins ("volume");

    EXPECT_TRUE (section.enabled && section.open);
    EXPECT_TRUE (model.getSelectedTags().isEmpty());
    EXPECT_EQ (page.getTable().getSearchBox().getText(), "volume");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return model.getSearchText() == "volume"; }));
    ASSERT_GT (model.getNumRows(), 1);

    for (int row = 0; row < model.getNumRows(); ++row)
    {
        auto item = model.getTreeForRow (row);

        if (item.isValid())
            EXPECT_TRUE (item.hasType ("PLUGIN") && item.toXmlString().containsIgnoreCase ("volume")) << item.toXmlString();
    }

    window->searchForLoops ("no such loop anywhere");
    EXPECT_TRUE (model.getSection (model.findSectionOfKind (SearchPanelModel::loopKind))->enabled);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return model.getSearchText() == "no such loop anywhere"; }));
    EXPECT_EQ (model.getNumRows(), 0);
    EXPECT_EQ (view().disabledSearchLibraries.get(), "");
}

// The search box's menu of libraries: a choice flips one, with Ctrl it leaves only that one.
TEST_F (SearchPageTest, TheLibraryMenuFlipsOneLibraryOrLeavesOnlyIt)
{
    auto& page = openSearchPage();

    struct Case { int item; bool onlyThis; const char* disabled; };
    const Case cases[] = {
        { 2, false, "preset" },
        { 3, true,  "preset loop" },
        { 3, false, "plugin preset loop" },
        { 1, false, "plugin preset" },
        { 9, false, "plugin preset" },      // no such section
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        page.applyLibraryMenuChoice (c.item, c.onlyThis);
        EXPECT_EQ (view().disabledSearchLibraries.get(), juce::String (c.disabled));
    }
}

//==============================================================================
namespace
{
    /** A menu's entries as "id text", joined by "|". */
    juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                entries.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

        return entries.joinIntoString ("|");
    }

    juce::ValueTree presetTree (const juce::String& name, const juce::String& content)
    {
        return juce::ValueTree::fromXml ("<PRESET name=\"" + name + "\" tags=\"Mine\">" + content + "</PRESET>");
    }

    juce::String pluginTypesOf (const AudioTrack& t)
    {
        juce::StringArray types;

        for (auto* f : t.getPluginList().getFilters())
            types.add (f->getPluginType());

        return types.joinIntoString (",");
    }

    struct DragCounter  : public SearchableTableModel::Listener
    {
        void searchDragStarted (SearchableTableModel&) override     { ++drags; }
        int drags = 0;
    };
}

// The item menu follows the first item: the tag entry always, the folder of a loop whose file
// is there, and the preset commands for a preset ("Delete Presets" when more are given).
TEST (SearchPanelModelTest, TheItemMenuOffersTheCommandsOfTheFirstItem)
{
    const auto existing = juce::File::createTempFile (".wav");
    ASSERT_TRUE (existing.create().wasOk());
    const auto loop = [] (const juce::File& f) { return juce::ValueTree::fromXml (("<LOOP path=\"" + f.getFullPathName() + "\"/>").toRawUTF8()); };
    const auto preset = presetTree ("p", "<FILTER type=\"delay\"/>");
    const juce::String tags ("1 Set Tags..."), presetEntries ("3 Edit Preset|4 Delete Preset|5 Export Preset|6 Import Preset");

    struct Case { const char* name; juce::Array<juce::ValueTree> items; juce::String menu; };
    const Case cases[] = {
        { "a preset",               { preset },                                     tags + "|" + presetEntries },
        { "two presets",            { preset, preset.createCopy() },                tags + "|" + presetEntries.replace ("Preset|5", "Presets|5") },
        { "a loop, then a preset",  { loop (existing), preset },                    tags + "|2 Open the folder containing this file..." },
        { "a missing loop file",    { loop (existing.getSiblingFile ("gone.wav")) }, tags },
        { "a plug-in",              { juce::ValueTree::fromXml ("<PLUGIN name=\"Chorus\"/>") },       tags },
        { "a header row",           { juce::ValueTree() },                          tags },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describeMenu (SearchPanelModel::createItemMenu (c.items)), c.menu);
    }

    existing.deleteFile();
}

// A preset row drags the library's own preset (a drop makes its copy), which tells the plug-in
// chains and track headers its kind; header rows and rows past the end drag nothing. Dropped on
// a track's first connector the preset's plug-ins go first, and one undo takes them away.
TEST_F (SearchPageTest, APresetRowDragsItsPresetAndATrackTakesItsPluginsWithUndo)
{
    auto& page = openSearchPage ("<EDIT>" + track ("a", "<FILTER type=\"compressor\" id=\"1234/50\"/>", "height=\"60\"") + "</EDIT>");
    auto& model = page.getModel();
    juce::SharedResourcePointer<PresetLibrary> presets;

    struct Case { const char* name; const char* content; bool plugins, wholeTrack; };
    const Case cases[] = {
        { "Chain",   "<FILTER type=\"delay\" id=\"0/7\"/><FILTER type=\"reverb\" id=\"0/8\"/>", true,  false },
        { "Whole",   "<TRACK name=\"t\"><FILTER type=\"chorus\" id=\"0/9\"/></TRACK>",          true,  true },
        { "Pattern", "<CLIP type=\"step\"/>",                                                    false, false },
    };

    for (auto& c : cases)
        ASSERT_TRUE (presets->addPreset (presetTree (c.name, c.content)));

    // The tag is picked as on the page's chips, which the search follows.
    auto& tags = page.getTagManager();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { tags.updateIfNeeded(); return tags.getAllTags().contains ("Mine"); }));
    tags.selectTag ("Mine", true);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == "[preset] Chain Whole Pattern"; })) << describeRows (model);

    DragCounter counter;
    model.addListener (&counter);
    auto dragOf = [&] (int row) { juce::SparseSet<int> rows; rows.addRange ({ row, row + 1 }); return model.getDragSourceDescription (rows); };

    for (int i = 0; i < 3; ++i)
    {
        auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto description = dragOf (i + 1);
        EXPECT_EQ (getPresetFromDrag (description), model.getTreeForRow (i + 1)) << "the library's own preset";
        EXPECT_EQ (isPresetDragOfKind (description, PresetKind::plugins), c.plugins);
        EXPECT_EQ (isPresetDragOfKind (description, PresetKind::track), c.wholeTrack);
    }

    EXPECT_TRUE (dragOf (0).isVoid()) << "a header row";
    EXPECT_TRUE (dragOf (4).isVoid()) << "past the end";
    EXPECT_EQ (counter.drags, 5) << "each drag stops the previews first";
    model.removeListener (&counter);

    auto* a = collectAudioTracks (*edit)[0];
    auto* connector = stack().findTrackComponentFor (a)->getConnector (0);
    ASSERT_NE (connector, nullptr);
    const juce::DragAndDropTarget::SourceDetails details (dragOf (1), &page.getTable().getTable(), { 5, 5 });
    ASSERT_TRUE (connector->isInterestedInDragSource (details));
    ASSERT_EQ (pluginTypesOf (*a), "compressor") << "control";

    edit->getUndoManager().beginNewTransaction();
    connector->itemDragEnter (details);
    connector->itemDropped (details);
    EXPECT_EQ (pluginTypesOf (*a), "delay,reverb,compressor");
    EXPECT_NE (a->getPluginList().getFilters()[0]->getID().toString(), "0/7") << "the drop took a copy";
    EXPECT_EQ (model.getTreeForRow (1).getChild (0)["id"].toString(), "0/7") << "the library's preset keeps its own";

    edit->getUndoManager().beginNewTransaction();
    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (pluginTypesOf (*a), "compressor");
}

// The preset commands of a row's menu, reached by a right-click on the row: export writes the
// file the chooser gave (the codec reads it); into a folder that can't be written it keeps the
// old file and says so. Import adds the chosen file's preset and the table shows it. Delete
// asks (naming the count) and removes both selected presets only on "Delete".
TEST_F (SearchPageTest, ThePresetRowMenuExportsImportsAndDeletes)
{
    auto& page = openSearchPage();
    ASSERT_TRUE (window->showLibrary ("preset", 1));
    auto& model = page.getModel();
    juce::SharedResourcePointer<PresetLibrary> presets;
    ASSERT_TRUE (presets->addPreset (presetTree ("Chain", "<FILTER type=\"delay\"/>")));
    ASSERT_TRUE (presets->addPreset (presetTree ("Spare", "<FILTER type=\"reverb\"/>")));

    // The tag is picked as on the page's chips, which the search follows.
    auto& tags = page.getTagManager();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { tags.updateIfNeeded(); return tags.getAllTags().contains ("Mine"); }));
    tags.selectTag ("Mine", true);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == "[preset] Chain Spare"; })) << describeRows (model);
    page.getTable().updateTable();

    auto& list = page.getTable().getTable();
    auto rightClick = [&] (int row)
    {
        auto* rowComponent = list.getComponentForRowNumber (row);
        ASSERT_NE (rowComponent, nullptr) << "row " << row << " is not on the page";
        fervaline_test::MouseDriver mouse (*rowComponent, &services);
        mouse.click ({ 40.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    };
    auto shown = [&] (const juce::String& kind)
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == kind)
                texts.add (item.title + ": " + item.text);

        return texts;
    };

    // Export.
    const auto folder = appDataFolder.getChildFile ("exports");
    ASSERT_TRUE (folder.createDirectory());
    const auto exported = folder.getChildFile ("Chain out.fvlnpreset");
    services.addAnswer (SearchPanelModel::exportPresetEntry);
    services.addFileAnswer (folder.getChildFile ("Chain out"));
    rightClick (1);
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_TRUE (shown ("file").joinIntoString ("\n").startsWith ("Export Preset")) << shown ("file").joinIntoString ("\n");

    int exitCode = -1;
    const auto json = fervaline_test::runProgram ({ "python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/value_tree_codec.py").getFullPathName(),
                                                    "decode", exported.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << json;
    EXPECT_TRUE (json.contains ("\"PRESET\"") && json.contains ("\"Chain\"") && json.contains ("\"delay\"")) << json;

    {
        juce::MemoryBlock before, after;
        ASSERT_TRUE (exported.loadFileAsData (before));
        fervaline_test::ScopedUnwritableFolder unwritable (folder);

        if (! unwritable.isUnwritable())
            GTEST_SKIP() << "the folder could not be made unwritable";

        services.addAnswer (SearchPanelModel::exportPresetEntry);
        services.addFileAnswer (exported);
        rightClick (2);
        EXPECT_TRUE (shown ("warning").joinIntoString ("\n").contains ("Couldn't Save Preset")) << shown ("warning").joinIntoString ("\n");
        ASSERT_TRUE (exported.loadFileAsData (after));
        EXPECT_EQ (after, before) << "the old file stays";
    }

    // Import.
    const auto brought = appDataFolder.getChildFile ("Brought.fvlnpreset");
    ASSERT_TRUE (PresetLibrary::writeTreeToFile (brought, presetTree ("Brought", "<FILTER type=\"chorus\"/>")));
    EXPECT_FALSE (presets->getPresetNamed ("Brought").isValid()) << "control";
    services.addAnswer (SearchPanelModel::importPresetEntry);
    services.addFileAnswer (brought);
    rightClick (1);
    EXPECT_TRUE (presets->getPresetNamed ("Brought").isValid());
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == "[preset] Chain Spare Brought"; })) << describeRows (model);

    // Delete both selected rows: cancelled first, then confirmed.
    list.selectRow (1);
    list.selectRow (2, true, false);

    for (int confirm : { 0, 1 })
    {
        SCOPED_TRACE (confirm);
        services.clearShownItems();
        services.addAnswer (SearchPanelModel::deletePresetsEntry);
        services.addAnswer (confirm);
        rightClick (2);
        EXPECT_EQ (shown ("okCancel").joinIntoString ("\n"),
                   "Confirm Preset Deletion?: Are you sure you want to remove the 2 selected presets from all projects? Note that this is not undoable!");
        EXPECT_EQ (presets->getPresetNamed ("Chain").isValid(), confirm == 0);
        EXPECT_EQ (presets->getPresetNamed ("Spare").isValid(), confirm == 0);
        EXPECT_TRUE (presets->getPresetNamed ("Brought").isValid());
    }

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == "[preset] Brought"; })) << describeRows (model);
}

//==============================================================================
namespace
{
    juce::String describeMenuTicks (const juce::PopupMenu& menu)
    {
        juce::StringArray entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            entries.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " *" : ""));

        return entries.joinIntoString ("|");
    }

    void addLoop (const juce::String& path, const juce::String& tags)
    {
        juce::SharedResourcePointer<LoopLibrary> loops;
        juce::ValueTree root (loops->getState());
        root.appendChild (juce::ValueTree::fromXml ("<LOOP path=\"" + path + "\" tags=\"" + tags + "\"/>"), nullptr);
    }
}

// "libraryOrder" orders the sections and the library menu; words that name no library are
// passed over. Ctrl with a choice leaves only that library, and what is left out is stored
// from the last section to the first.
TEST_F (SearchPageTest, TheLibraryOrderOrdersTheSectionsAndTheMenu)
{
    GlobalFunctions::setUserSetting (LibraryManager::libraryOrderSetting, "plugin nonsense loop");
    auto& page = openSearchPage();
    auto& model = page.getModel();

    EXPECT_EQ (model.getSectionKind (0), SearchPanelModel::pluginKind);
    EXPECT_EQ (model.getSectionKind (1), SearchPanelModel::loopKind);
    EXPECT_EQ (model.getSectionKind (2), SearchPanelModel::presetKind);
    EXPECT_EQ (describeMenuTicks (page.createLibraryMenu()), "1 Plugin *|2 Loop *|3 Preset *");

    page.applyLibraryMenuChoice (2, true);
    EXPECT_EQ (describeMenuTicks (page.createLibraryMenu()), "1 Plugin|2 Loop *|3 Preset");
    EXPECT_EQ (view().disabledSearchLibraries.get(), "preset plugin");
    juce::SharedResourcePointer<LoopLibrary> loops;
    EXPECT_EQ (page.getTagManager().getActiveLibraries(), juce::Array<TaggedLibrary*> { &loops.getObject() })
        << "the chips offer the loops' tags";
}

// The tag chips offer the tags of the libraries searched; a click on one narrows the results
// to the items that carry it, a Ctrl click to those of that one tag alone; leaving the loops
// out takes their tags off the chips, and searching for loops drops the chosen tags again.
TEST_F (SearchPageTest, TagChipsNarrowTheResultsAndFollowTheLibrariesSearched)
{
    auto& page = openSearchPage();
    auto& model = page.getModel();
    addLoop ("/l/Kick.wav", "Drums|Dry");
    addLoop ("/l/Snare.wav", "Drums");
    addLoop ("/l/Pad.wav", "Keys");
    model.setSearchText (".wav");

    // A paint of the chips meanwhile (as on screen) takes the new tags in before the page hears
    // of them.
    page.setBounds (0, 0, 250, 500);
    fervaline_test::paintToImage (page.getTagComponent());

    auto& chips = page.getTagComponent().getContent();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return chips.findButton ("Dry") != nullptr; })) << "the library's new tags reach the chips";
    ASSERT_TRUE (page.getTagComponent().isVisible());
    EXPECT_EQ (describeRows (model), "[loop] Kick.wav Snare.wav Pad.wav");

    auto click = [&] (const juce::String& tag, juce::ModifierKeys mods)
    {
        auto* chip = chips.findButton (tag);
        ASSERT_NE (chip, nullptr) << tag;
        fervaline_test::MouseDriver mouse (*chip, &services);
        mouse.click ({ 4.0f, 4.0f }, mods);
    };

    struct Step { const char* tag; juce::ModifierKeys mods; const char* rows; };
    const Step steps[] = {
        { "Drums", {},                                   "[loop] Kick.wav Snare.wav" },
        { "Dry",   {},                                   "[loop] Kick.wav" },
        { "Keys",  juce::ModifierKeys::ctrlModifier,     "[loop] Pad.wav" },
        { "Keys",  {},                                   "[loop] Kick.wav Snare.wav Pad.wav" },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.tag);
        click (step.tag, step.mods);
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == step.rows; })) << describeRows (model);
    }

    click ("Dry", {});
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == "[loop] Kick.wav"; }));
    window->searchForLoops ("Pad");
    EXPECT_TRUE (model.getSelectedTags().isEmpty());
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model) == "[loop] Pad.wav"; })) << describeRows (model);
    EXPECT_FALSE (chips.findButton ("Dry")->getToggleState());

    // A page made now, over libraries that hold their tags, offers them at once.
    auto* added = window->addSidePanel (nullptr);
    ASSERT_NE (added, nullptr);
    auto* second = added->findPanel<SearchPanel>();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second->getTagComponent().getContent().findButton ("Dry"), nullptr);

    page.applyLibraryMenuChoice (model.findSectionOfKind (SearchPanelModel::loopKind) + 1, false);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return chips.findButton ("Dry") == nullptr; })) << "the loops' tags leave the chips";
}

// Library edits are searched again shortly after, however many come at once: a thousand tag
// edits give one search, which shows the new tags.
TEST_F (SearchPageTest, ABurstOfLibraryEditsGivesOneSearch)
{
    auto& page = openSearchPage();
    auto& model = page.getModel();

    for (int i = 0; i < 20; ++i)
        addLoop ("/l/loop" + juce::String (i) + ".wav", "Old");

    model.setSearchText ("Fresh");
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    ASSERT_EQ (model.getNumRows(), 0) << "control";

    juce::SharedResourcePointer<LoopLibrary> loops;
    const int before = model.getNumSearchRuns();

    for (int i = 0; i < 1000; ++i)
        setTags (loops->getState().getChild (i % 20), { "Fresh" + juce::String (i) });

    EXPECT_EQ (model.getNumSearchRuns(), before) << "nothing is searched during the burst";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return model.getNumRows() == 21; })) << model.getNumRows();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (model.getNumSearchRuns(), before + 1);
}

// The drag bar sets the tag area's height as a proportion of the page above the preview; near
// the top (below 5 %) it closes the area, which stays closed (-1) until dragged down again.
TEST_F (SearchPageTest, TheDragBarSetsTheTagAreaAndClosesItNearTheTop)
{
    auto& page = openSearchPage();
    ASSERT_EQ (window->showSearchPanel(), &page);
    page.setBounds (0, 0, 250, 500);
    auto& bar = page.getDragBar();
    auto& tags = page.getTagComponent();
    const int usable = page.getHeight() - 12 - SearchPanel::previewHeight;
    ASSERT_GT (usable, 100);
    EXPECT_EQ (tags.getHeight(), (int) (usable * 0.3f) - 2) << "the default height";

    auto dragTo = [&] (float proportion)
    {
        const float y = proportion * (float) (page.getHeight() - SearchPanel::previewHeight);
        fervaline_test::MouseDriver mouse (bar, &services);
        mouse.dragFromTo ({ 5.0f, 2.0f }, { 5.0f, 2.0f + y - (float) bar.getY() });
    };

    struct Case { float to; float stored; bool shown; int height; };
    const Case cases[] = {
        { 0.5f,  0.5f,  true,  (int) (usable * 0.5f) - 2 },
        { 0.02f, -1.0f, false, 0 },
        { 0.9f,  0.9f,  true,  (int) (usable * 0.8f) - 2 },     // shown at most 0.8
        { 0.07f, 0.07f, true,  (int) (usable * 0.1f) - 2 },     // and at least 0.1
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.to);
        dragTo (c.to);
        EXPECT_NEAR (view().searchPanelTagHeight.get(), c.stored, 0.01f);
        EXPECT_EQ (tags.isVisible(), c.shown);

        if (c.shown)
            EXPECT_NEAR (tags.getHeight(), c.height, 1);

        EXPECT_EQ (bar.getY(), (c.shown ? tags.getBottom() + 2 : 6));
        EXPECT_EQ (page.getTable().getY(), bar.getBottom());
    }
}

// A library reloaded from its file swaps its section at once, and a library the user left out
// stays out (the stored choice applies to the new section straight away).
TEST_F (SearchPageTest, AReloadedLibraryKeepsTheUsersChoiceOfLibraries)
{
    auto& page = openSearchPage();
    auto& model = page.getModel();
    page.applyLibraryMenuChoice (model.findSectionOfKind (SearchPanelModel::loopKind) + 1, false);
    ASSERT_EQ (view().disabledSearchLibraries.get(), "loop");

    juce::SharedResourcePointer<LoopLibrary> loops;
    const auto reloaded = juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"/l/Zyxwv.wav\"/></LOOPS>");
    loops->setLibraryTree (reloaded);

    const auto loopSection = [&] { return model.getSection (model.findSectionOfKind (SearchPanelModel::loopKind)); };
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return loopSection()->libraryTree == reloaded; }));
    EXPECT_FALSE (loopSection()->enabled);
    EXPECT_FALSE (describeRows (model).contains ("Zyxwv")) << describeRows (model);

    page.applyLibraryMenuChoice (model.findSectionOfKind (SearchPanelModel::loopKind) + 1, false);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return describeRows (model).contains ("Zyxwv"); })) << "control: included again";
}
