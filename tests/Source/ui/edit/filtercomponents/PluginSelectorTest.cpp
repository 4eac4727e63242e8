#include "ui/LookAndFeelInstances.h"
#include "ui/PredefinedGraphics.h"
#include "ui/edit/filtercomponents/PluginSelector.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "support/fervaline_TestSupport.h"

using namespace fervaline_test;
using namespace fervaline_engine;
using PluginTree = juce::KnownPluginList::PluginTree;
using Model = PluginSelector::PluginListModel;

namespace
{
    juce::PluginDescription plugin (const juce::String& name, const juce::String& maker)
    {
        juce::PluginDescription d;
        d.name = name;
        d.manufacturerName = maker;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/plugins/" + name + ".vst3";
        d.uniqueId = name.hashCode();
        return d;
    }

    /** Built-ins, racks ("My Rack"), and three external plug-ins, one in a folder. */
    std::unique_ptr<FilterSubset> makeRoot()
    {
        PluginTree tree;
        auto* fx = tree.subFolders.add (new PluginTree());
        fx->folder = "FX";
        fx->plugins.add (plugin ("Warm Chorus", "Acme Audio"));
        tree.plugins.add (plugin ("Tape Delay", "Birch"));
        tree.plugins.add (plugin ("Grit", "acme labs"));

        FilterSubset::Sources sources;
        sources.rackTypeNames.add ("My Rack");
        return std::make_unique<FilterSubset> (sources, tree, 0);
    }

    juce::StringArray namesOf (const Model& model)
    {
        juce::StringArray names;

        for (auto* t : model.getTypes())
            names.add (t->description.name);

        return names;
    }

    class PluginSelectorTest  : public ScratchAppDataTest {};
}

TEST_F (PluginSelectorTest, TheSearchKeepsTypesWhoseNameOrMakerHoldsTheTextIgnoringCase)
{
    PluginSelector selector (makeRoot());
    auto& model = selector.getModel();
    const int all = model.getTypes().size();
    ASSERT_GT (all, 3);

    struct Case { const char* text; juce::StringArray names; };
    const Case cases[] = { { "ACME", { "Warm Chorus", "Grit" } },        // by maker, either case
                           { "tape", { "Tape Delay" } },                  // by name
                           { "zzz", {} },                                 // nothing: no rows
                           { "", {} } };                                  // every type again

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        selector.setSearchText (c.text);

        if (juce::String (c.text).isEmpty())
            EXPECT_EQ (model.getTypes().size(), all);
        else
            EXPECT_EQ (namesOf (model), c.names);

        EXPECT_EQ (model.getRows().isEmpty(), model.getTypes().isEmpty());
    }
}

TEST_F (PluginSelectorTest, RowsHoldRowWidthOverZoomTiles)
{
    auto root = makeRoot();
    juce::Array<FilterType*> types;
    root->collectTypes (types);
    ASSERT_GE (types.size(), 4);

    struct Case { int zoom, width, perRow, tileWidth; };
    const Case cases[] = { { 40, 1000, 25, 40 }, { 300, 1000, 3, 333 }, { 500, 499, 0, 0 }, { 200, 200, 1, 200 } };

    PluginSelector selector (makeRoot());
    auto& model = selector.getModel();

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zoom) + " on " + juce::String (c.width));
        model.thumbWidth = c.zoom;
        model.rowWidth = c.width;
        model.layoutRows();

        if (c.perRow == 0)
        {
            EXPECT_EQ (model.getNumRows(), 0);
            continue;
        }

        const int expectedRows = (model.getTypes().size() + c.perRow - 1) / c.perRow;
        ASSERT_EQ (model.getNumRows(), expectedRows);
        EXPECT_EQ (model.getRows()[0].getLength(), c.perRow);

        Model::RowComponent row (types, model.getRows()[0]);
        row.setSize (c.width, 100);
        ASSERT_EQ (row.getNumThumbnails(), juce::jmin (c.perRow, types.size()));
        EXPECT_EQ (row.getThumbnail (0)->getWidth(), c.tileWidth);
    }
}

TEST_F (PluginSelectorTest, TileNamesAreLargerWithTheBuiltInTypeface)
{
    auto root = makeRoot();
    juce::Array<FilterType*> types;
    root->collectTypes (types);
    auto* looks = LookAndFeelInstances::getInstance();

    // A 100-pixel tile: font 10 (x 1.2 with the built-in face), the picture above the name row
    // (font + 2) and inside a margin of 5 / 2 on each side.
    struct Case { const char* userFont; int pictureHeight; };
    const Case cases[] = { { "", 100 - (12 + 2) - 4 }, { "DejaVu Sans", 100 - (10 + 2) - 4 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.userFont);
        looks->setUserFont (c.userFont);
        looks->updateTypeface();
        ASSERT_EQ (looks->isUsingBuiltInTypeface(), juce::String (c.userFont).isEmpty());

        Model::RowComponent row (types, { 0, 1 });
        row.setSize (100, 100);
        EXPECT_EQ (row.getThumbnail (0)->getThumbComponent().getHeight(), c.pictureHeight);
    }

    looks->setUserFont ({});
    looks->updateTypeface();
}

TEST_F (PluginSelectorTest, TheSizeSliderIsKeptAcrossSelectors)
{
    {
        PluginSelector selector (makeRoot());
        EXPECT_EQ (selector.getModel().thumbWidth, 200);   // the default
        selector.getZoomSlider().setValue (321.0, juce::sendNotificationSync);
        EXPECT_EQ (selector.getModel().thumbWidth, 321);
        EXPECT_EQ (selector.getList().getRowHeight(), 321);
    }

    PluginSelector again (makeRoot());
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (PluginSelector::zoomSetting), 321);
    EXPECT_EQ (again.getModel().thumbWidth, 321);
}

TEST_F (PluginSelectorTest, ATypedLetterStartsASearchForThatLetter)
{
    PluginSelector selector (makeRoot());
    selector.setSize (800, 600);

    EXPECT_TRUE (selector.keyPressed (juce::KeyPress ('g', 0, 'g')));
    EXPECT_EQ (selector.getSearchBox().getText(), "g");
    ASSERT_TRUE (pumpUntil ([&] { return selector.getModel().getTypes().size() < 6; }));

    for (auto* t : selector.getModel().getTypes())
        EXPECT_TRUE (t->description.name.containsIgnoreCase ("g") || t->description.manufacturerName.containsIgnoreCase ("g"))
            << t->description.name;
}

TEST_F (PluginSelectorTest, RacksAndBuiltInsShowTypePicturesAndAskForNoThumbnail)
{
    auto root = makeRoot();
    juce::Array<FilterType*> types;
    root->collectTypes (types);
    auto& graphics = PredefinedGraphics::getInstance();
    bool sawRack = false, sawExternal = false, sawBuiltIn = false;

    for (auto* t : types)
    {
        SCOPED_TRACE (t->description.name + " [" + t->type + "]");
        Model::Thumbnail tile (t);
        tile.setSize (100, 100);

        if (t->type == "rack")
        {
            sawRack = true;
            EXPECT_EQ (tile.getShownTypePicture(), graphics.rackIcon.get());
        }
        else if (t->fromPluginList)
        {
            sawExternal = true;
            EXPECT_EQ (tile.getShownTypePicture(), nullptr);
            EXPECT_NE (tile.getThumbComponent().getThumb(), nullptr);
            EXPECT_EQ (tile.getThumbComponent().pluginId, PluginLibrary::getPluginLibraryKey (t->description));
            continue;
        }
        else
        {
            sawBuiltIn = true;
            EXPECT_EQ (tile.getShownTypePicture(), graphics.pluginFormatIcon.get());
        }

        EXPECT_FALSE (tile.getThumbComponent().isVisible());
        EXPECT_EQ (tile.getThumbComponent().getThumb(), nullptr);
    }

    EXPECT_TRUE (sawRack && sawExternal && sawBuiltIn);
}

TEST_F (PluginSelectorTest, ASearchReassignsTheTilesOfRowsAlreadyShown)
{
    PluginSelector selector (makeRoot());
    selector.getZoomSlider().setValue (100.0, juce::sendNotificationSync);
    selector.setSize (1010, 600);

    auto* row = dynamic_cast<Model::RowComponent*> (selector.getList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);

    selector.setSearchText ("grit");
    row = dynamic_cast<Model::RowComponent*> (selector.getList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumThumbnails(), 1);
    EXPECT_EQ (row->getThumbnail (0)->getFilterType()->description.name, "Grit");
    EXPECT_EQ (selector.getList().getComponentForRowNumber (1), nullptr);
}
