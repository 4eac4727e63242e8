#include "../EditWindowTestFixture.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/sidebar/SearchPanel.h"
#include "ui/edit/sidebar/SearchPanelModel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    juce::ValueTree fromXml (const char* xml)
    {
        return juce::ValueTree::fromXml (xml);
    }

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
    const auto loops = fromXml ("<LOOPS><LOOP path=\"/music/drums/Kick.wav\" tags=\"Drums|Dry\"/>"
                                "<LOOP path=\"/music/piano/Soft.wav\" tags=\"Keys\"/><LOOP size=\"12\"/></LOOPS>");
    const auto plugins = fromXml ("<PLUGINS><PLUGIN name=\"Chorus\" format=\"VST3\" manufacturer=\"Drums Inc\" tags=\"Mod\"/></PLUGINS>");
    const auto presets = fromXml ("<PRESETS><PRESET name=\"Dry Vocal\" tags=\"Vocal\" description=\"piano\"/></PRESETS>");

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
        SearchPanel& openSearchPage()
        {
            auto& w = open ("<EDIT/>");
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
