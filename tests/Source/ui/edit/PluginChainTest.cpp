#include "EditWindowTestFixture.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "ui/edit/MasterFilterChainComponent.h"
#include "ui/edit/MuteSoloComponent.h"
#include "ui/edit/OutputConnectorComponent.h"
#include "ui/edit/MasterFiltersComp.h"
#include "ui/edit/TransportBar.h"
#include "ui/edit/TrackPluginAreaLayout.h"
#include "ui/edit/filtercomponents/PluginChooser.h"
#include "ui/edit/filtercomponents/PluginChooserMenus.h"
#include "ui/plugins/ChoosePluginFromMenu.h"
#include "ui/plugins/FilterComponent.h"
#include "ui/plugins/NewPluginDragSource.h"
#include "ui/plugins/VSTWindow.h"
#include "ui/plugins/VSTFilterComponent.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using R = juce::Rectangle<int>;

namespace
{
    /** A plug-in that the master list does not take (as the send and return kinds do). */
    struct MasterShyFilter  : public AudioFilter
    {
        using AudioFilter::AudioFilter;
        static const char* getPluginName()                      { return "testMasterShy"; }
        juce::String getName() const override                   { return "Master Shy"; }
        juce::String getPluginType() const override             { return getPluginName(); }
        juce::String getDescription() override                  { return getName(); }
        bool requiresFixedBlockSize() const override            { return false; }
        bool allowedOnMaster() const override                   { return false; }
        void initialiseFilter (const NodePrepareInfo&) override {}
        void deinitialiseFilter() override                      {}
        void applyToBuffer (const NodeRenderContext&) override  {}
    };

    /** A plug-in that takes MIDI and no audio: what the output connector counts as a synth. */
    struct TestSynthFilter  : public MasterShyFilter
    {
        using MasterShyFilter::MasterShyFilter;
        static const char* getPluginName()                      { return "testSynth"; }
        juce::String getPluginType() const override             { return getPluginName(); }
        bool takesMidiInput() const override                    { return true; }
        bool takesAudioInput() const override                   { return false; }
    };

    void registerTestFilters()
    {
        static bool done = false;

        if (! std::exchange (done, true))
        {
            FilterManager::getInstance()->addBuiltInType (std::make_unique<FilterManager::BuiltInTypeBase<MasterShyFilter>>());
            FilterManager::getInstance()->addBuiltInType (std::make_unique<FilterManager::BuiltInTypeBase<TestSynthFilter>>());
        }
    }

    juce::String filterNodes (const juce::StringArray& types)
    {
        juce::String s;

        for (int i = 0; i < types.size(); ++i)
            s << "<FILTER type=\"" << types[i] << "\" id=\"0/" << juce::String (i + 1) << "\"/>";

        return s;
    }

    juce::StringArray typesOf (const juce::Array<AudioFilter*>& filters)
    {
        juce::StringArray s;

        for (auto* f : filters)
            s.add (f->getPluginType());

        return s;
    }

    /** What a drag-and-drop target is handed while a plug-in type is dragged over it. */
    juce::DragAndDropTarget::SourceDetails newPluginDrag (const juce::String& type)
    {
        return { createNewPluginDragDescription (type), nullptr, { 5, 5 } };
    }

    /** A window owner offering its selection manager, as the Edit tab does. */
    struct SelectionOwner  : public juce::Component,
                             public SelectionManager::ComponentWithSelectionManager
    {
        SelectionManager* getSelectionManager() override     { return &selection; }
        SelectionManager selection;
    };
}

//==============================================================================
// The plug-in area of a row: the Part's cases as a table of rectangles (clip area ending at 0,
// so that the area starts at x 3).
TEST (TrackPluginAreaLayout, BlocksConnectorsLFOsAndMuteSoloFollowTheRowsSizes)
{
    struct Case
    {
        const char* name;
        TrackPluginAreaLayout::Input in;
        bool visible;
        std::vector<R> blocks, connectors, lfos;
        R muteSolo;
    };

    auto input = [] (int P, int H, int n, int m, bool muteSolo)
    {
        TrackPluginAreaLayout::Input in;
        in.pluginAreaWidth = P;
        in.rowHeight = H;
        in.numBlocks = n;
        in.numLFOs = m;
        in.hasMuteSolo = muteSolo;
        return in;
    };

    const Case cases[] = {
        // (157 - 30) / 5 = 25 is under 36 and under 60: two rows of 127 / 3 = 42, the area 79 high;
        // blocks 2..4 in the bottom row, 0 and 1 in the top one, both filled from the right.
        { "five blocks in 160 x 80 take two rows", input (160, 80, 5, 0, true), true,
          { R (46, 0, 50, 39), R (88, 0, 50, 39), R (3, 40, 51, 39), R (46, 40, 50, 39), R (88, 40, 50, 39) },
          { R (21, 0, 50, 39), R (63, 0, 50, 39), R (-22, 40, 51, 39), R (21, 40, 50, 39), R (63, 40, 50, 39), R (113, 40, 50, 39) },
          {}, R (130, 40, 30, 39) },
        { "wide blocks take one row", input (400, 50, 3, 0, true), true,
          { R (3, 0, 131, 49), R (126, 0, 130, 49), R (248, 0, 130, 49) },
          { R (-62, 0, 131, 49), R (61, 0, 130, 49), R (183, 0, 130, 49), R (313, 0, 130, 49) },
          {}, R (370, 0, 30, 49) },
        { "no blocks: one connector beside the mute/solo column", input (160, 50, 0, 0, true), true,
          {}, { R (3, 0, 127, 49) }, {}, R (130, 0, 30, 49) },
        { "two LFOs in a 200 x 20 strip are 44 px, centred", input (203, 21, 0, 2, false), true,
          {}, { R (3, 0, 170, 20) }, { R (81, 0, 20, 20), R (105, 0, 20, 20) }, R (173, 0, 30, 20) },
        { "five blocks in 30 px: too narrow, nothing", input (30, 50, 5, 0, true), false, {}, {}, {}, {} },
        { "five blocks in 33 px: a block width of 0, nothing", input (33, 50, 5, 0, true), false, {}, {}, {}, {} },
        { "a hidden area shows nothing", [&] { auto in = input (160, 80, 2, 0, true); in.showPlugins = false; return in; }(),
          false, {}, {}, {}, {} },
        { "under 4 px wide shows nothing", input (3, 80, 2, 0, true), false, {}, {}, {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto l = TrackPluginAreaLayout::compute (c.in);
        EXPECT_EQ (l.visible, c.visible);

        if (! c.visible)
        {
            EXPECT_TRUE (l.blocks.isEmpty());
            continue;
        }

        EXPECT_EQ (std::vector<R> (l.blocks.begin(), l.blocks.end()), c.blocks);
        EXPECT_EQ (std::vector<R> (l.connectors.begin(), l.connectors.end()), c.connectors);
        EXPECT_EQ (std::vector<R> (l.lfos.begin(), l.lfos.end()), c.lfos);
        EXPECT_EQ (l.lfoConnectors.size(), l.lfos.size() + 1);
        EXPECT_EQ (l.muteSolo, c.muteSolo);
    }
}

TEST (FilterChainHolderLayout, SquareBlocksShareTheMiddleAndConnectorsSitOnTheBoundaries)
{
    // 300 x 40 less 8/1 is 284 x 38; three square blocks want 114, 1.1 times that is 125.4, so
    // each side gives up 79 and the blocks share the middle 126 pixels from x 87.
    auto l = FilterChainHolderComponent::computeLayout ({ 0, 0, 300, 40 }, 3);
    EXPECT_EQ (std::vector<R> (l.blocks.begin(), l.blocks.end()),
               (std::vector<R> { R (83, 0, 50, 38), R (125, 0, 50, 38), R (167, 0, 50, 38) }));
    EXPECT_EQ (std::vector<R> (l.connectors.begin(), l.connectors.end()),
               (std::vector<R> { R (66, 0, 42, 38), R (108, 0, 42, 38), R (150, 0, 42, 38), R (192, 0, 42, 38) }));

    // Narrower than 1.1 times the natural width: the area is used whole.
    l = FilterChainHolderComponent::computeLayout ({ 0, 0, 100, 40 }, 3);
    EXPECT_EQ (l.blocks.getFirst(), R (4, 0, 36, 38));
    EXPECT_EQ (l.blocks.getLast(), R (60, 0, 36, 38));

    EXPECT_TRUE (FilterChainHolderComponent::computeLayout ({ 0, 0, 300, 40 }, 0).blocks.isEmpty());
}

//==============================================================================
class MasterChainTest  : public fervaline_test::EditWindowTest
{
protected:
    void openMaster (const juce::StringArray& types)
    {
        registerTestFilters();
        openEditFromXml ("<EDIT><MASTERFILTERS>" + filterNodes (types) + "</MASTERFILTERS></EDIT>");
        chain = std::make_unique<MasterFilterChainComponent> (*edit, owner.selection);
        owner.setBounds (0, 0, 400, 60);
        owner.addAndMakeVisible (*chain);
        chain->setBounds (0, 0, 300, 40);
        chain->rebuild();
    }

    void TearDown() override
    {
        chain = nullptr;
        EditWindowTest::TearDown();
    }

    juce::StringArray masterTypes() const       { return typesOf (edit->getMasterPluginList().getFilters()); }

    /** The chooser menu's id of the first type that matches, 0 when none does. */
    int chooserMenuID (std::function<bool (const FilterType&)> matches) const
    {
        auto root = createPluginChooserRoot (0, *edit);
        PluginMenuTable table;
        createPluginMenu (*root, table);

        for (int id = 1; id <= table.size(); ++id)
            if (auto* type = table.getTypeForResult (id); type != nullptr && matches (*type))
                return id;

        return 0;
    }

    int chooserMenuID (const juce::String& builtInType) const
    {
        return chooserMenuID ([builtInType] (const FilterType& t) { return t.type == builtInType; });
    }

    SelectionOwner owner;
    std::unique_ptr<MasterFilterChainComponent> chain;
};

// Moves on the master chain: next to itself nothing happens (and nothing is rebuilt); further
// away the plug-in moves, one undo step that Undo takes back.
TEST_F (MasterChainTest, APluginDroppedAtAConnectorMovesThereUnlessItIsAlreadyNextToIt)
{
    struct Case { int from, connector; juce::StringArray expected; };
    const juce::StringArray abc { "4bandEq", "compressor", "level" };

    const Case cases[] = {
        { 0, 0, abc },
        { 0, 1, abc },
        { 1, 1, abc },
        { 1, 2, abc },
        { 0, 3, { "compressor", "level", "4bandEq" } },   // taken out first: inserted at 2
        { 0, 2, { "compressor", "4bandEq", "level" } },
        { 2, 0, { "level", "4bandEq", "compressor" } },
        { 1, 3, { "4bandEq", "level", "compressor" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.connector));
        openMaster (abc);
        auto* firstBlock = chain->getBlock (0);
        AudioFilter::Ptr moved (edit->getMasterPluginList().getFilters()[c.from]);
        edit->getUndoManager().beginNewTransaction();

        chain->moveOrInsertFilter (moved, c.connector);
        EXPECT_EQ (masterTypes(), c.expected);
        EXPECT_EQ (chain->getNumBlocks(), 3);
        EXPECT_EQ (chain->getNumConnectors(), 4);

        if (c.expected == abc)
        {
            EXPECT_EQ (chain->getBlock (0), firstBlock) << "an unchanged chain keeps its blocks";
            continue;
        }

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (chain->getBlock (i)->getFilter()->getPluginType(), c.expected[i]);

        edit->getUndoManager().beginNewTransaction();
        edit->getUndoManager().undo();
        EXPECT_EQ (masterTypes(), abc);
        chain->handleUpdateNowIfNeeded();
        EXPECT_EQ (chain->getBlock (0)->getFilter()->getPluginType(), "4bandEq") << "the chain follows the undo";
    }
}

// While the chain holds plug-ins only its connectors take drags; an empty chain takes them
// itself. A new plug-in dropped on a connector goes in there and is selected.
TEST_F (MasterChainTest, DropsGoToTheConnectorsOnceTheChainHoldsAPlugin)
{
    openMaster ({});
    EXPECT_EQ (chain->getNumConnectors(), 1);
    EXPECT_TRUE (chain->isInterestedInDragSource (newPluginDrag ("compressor")));

    chain->itemDragEnter (newPluginDrag ("compressor"));
    chain->itemDropped (newPluginDrag ("compressor"));
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "compressor" }));
    ASSERT_EQ (chain->getNumBlocks(), 1);
    EXPECT_EQ (chain->getNumConnectors(), 2);
    EXPECT_FALSE (chain->isInterestedInDragSource (newPluginDrag ("4bandEq")));

    auto* after = chain->getConnector (1);
    ASSERT_TRUE (after->isInterestedInDragSource (newPluginDrag ("4bandEq")));
    EXPECT_FALSE (after->isInterestedInDragSource ({ juce::var ("move input"), nullptr, {} }));
    after->itemDragEnter (newPluginDrag ("4bandEq"));
    after->itemDropped (newPluginDrag ("4bandEq"));
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "compressor", "4bandEq" }));
    EXPECT_TRUE (owner.selection.isSelected (edit->getMasterPluginList().getFilters()[1]));
}

// A plug-in kind the master list refuses shows the bubble and is not added; one it takes (the
// control) goes in without a bubble.
TEST_F (MasterChainTest, APluginTheMasterListRefusesShowsTheBubbleAndIsNotAdded)
{
    openMaster ({ "compressor" });
    auto bubbles = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" && item.text == "Can't add this kind of plugin to the master list";

        return n;
    };

    auto* first = chain->getConnector (0);
    first->itemDragEnter (newPluginDrag ("testMasterShy"));
    first->itemDropped (newPluginDrag ("testMasterShy"));
    EXPECT_EQ (bubbles(), 1);
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "compressor" }));

    first = chain->getConnector (0);
    first->itemDragEnter (newPluginDrag ("4bandEq"));
    first->itemDropped (newPluginDrag ("4bandEq"));
    EXPECT_EQ (bubbles(), 1);
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "4bandEq", "compressor" }));
}

// The right-click menu: "Add new plugin", then the plug-in menu; the new one goes at the start
// for a press in the left half and at the end in the right half. Dismissing either menu adds
// nothing.
TEST_F (MasterChainTest, RightClickAddsANewPluginAtTheEndNearerThePress)
{
    openMaster ({ "compressor" });
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    fervaline_test::MouseDriver mouse (*chain, &services);
    const int eq = chooserMenuID ("4bandEq");
    ASSERT_GT (eq, 0);

    services.addAnswer (0);
    mouse.click ({ 290.0f, 20.0f }, right);
    EXPECT_EQ (services.getLastMenu().describe(), "Add new plugin [1]\n");
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "compressor" }));

    services.addAnswer (1);
    services.addAnswer (eq);
    mouse.click ({ 290.0f, 20.0f }, right);
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "compressor", "4bandEq" }));
    EXPECT_EQ (chain->getNumBlocks(), 2);

    services.addAnswer (1);
    services.addAnswer (eq);
    mouse.click ({ 10.0f, 20.0f }, right);
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "4bandEq", "compressor", "4bandEq" }));
}

// A known external plug-in is offered after the built-ins; added to the chain, a click on its
// block opens its editor window, and a double click once it has been open a while closes it.
TEST_F (MasterChainTest, AKnownExternalPluginComesFromTheMenuAndItsBlockOpensItsEditor)
{
    FilterManager::getInstance()->initialise();     // the plug-in formats
    FilterManager::getInstance()->getKnownPluginList().addType (
        fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain()));
    VSTWindowOpener opener;
    PluginWindowState::setWindowOpener (&opener);

    openMaster ({ "compressor" });
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    fervaline_test::MouseDriver mouse (*chain, &services);

    const int external = chooserMenuID ([] (const FilterType& t) { return t.fromPluginList; });
    ASSERT_GT (external, 0);

    services.addAnswer (1);
    services.addAnswer (external);
    mouse.click ({ 290.0f, 20.0f }, right);
    ASSERT_EQ (masterTypes(), juce::StringArray ({ "compressor", "vst" }));
    ASSERT_EQ (chain->getNumBlocks(), 2);

    auto* plugin = dynamic_cast<VSTPlugin*> (chain->getBlock (1)->getFilter());
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "FvTest Gain");
    auto& windowState = plugin->getWindowState();

    // The blocks take the clicks themselves (the driver talks to one component).
    auto clickBlock = [&] (int index, int clicks)
    {
        auto* block = chain->getBlock (index);
        fervaline_test::MouseDriver blockMouse (*block, &services);
        blockMouse.click (block->getLocalBounds().getCentre().toFloat(), {}, clicks);
    };

    // Control: the built-in block beside it opens nothing.
    clickBlock (0, 1);
    EXPECT_EQ (windowState.window, nullptr);

    // With windows on double-clicks only, a single click just selects.
    FilterManager::setOpenPluginWindowsOnDoubleClick (true);
    clickBlock (1, 1);
    EXPECT_TRUE (owner.selection.isSelected (plugin));
    EXPECT_EQ (windowState.window, nullptr);

    FilterManager::setOpenPluginWindowsOnDoubleClick (false);
    clickBlock (1, 1);
    ASSERT_NE (windowState.window, nullptr);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return windowState.isWindowShowing(); }, 5000));
    EXPECT_EQ (windowState.window->getWindow()->getName(), "FvTest Gain");

    // The double click that follows at once leaves it open, and so it does when its second press
    // is handled late (a slow editor, a loaded machine): the press times count. Once it has been
    // open a while, a double click closes it.
    clickBlock (1, 2);
    EXPECT_NE (windowState.window, nullptr);
    windowState.shownAtMs -= 1000;
    windowState.toggleWindowForClick (2, windowState.openingPressAtMs + 15);
    EXPECT_NE (windowState.window, nullptr) << "the opening double click closed the window again";
    windowState.shownAtMs -= PluginWindowState::doubleClickCloseDelayMs;
    windowState.openingPressAtMs -= PluginWindowState::doubleClickCloseDelayMs;
    clickBlock (1, 2);
    EXPECT_EQ (windowState.window, nullptr);
    EXPECT_TRUE (windowState.closedByUser);

    // Wrapped in a rack, its window is named after the rack and offers no side-chain.
    juce::ReferenceCountedArray<AudioFilter> wrapped;
    wrapped.add (plugin);
    auto rack = RackFilterType::createWrapperRack (wrapped, *edit);
    ASSERT_EQ (plugin->findOwnerRackType(), rack.get());
    windowState.showWindowNow();
    ASSERT_NE (windowState.window, nullptr);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return windowState.window->getWindow()->getName()
                                                             == rack->name.get() + ": FvTest Gain"; }, 5000))
        << windowState.window->getWindow()->getName();
    EXPECT_FALSE (plugin->acceptsSidechain());
    windowState.closeWindow();

    PluginWindowState::setWindowOpener (nullptr);
}

// The everyday effects stand in the plug-in chooser under their own names, and one picked from
// the right-click menu joins the chain as its type.
TEST_F (MasterChainTest, ThePluginMenuOffersTheMixEffectsByName)
{
    const std::pair<const char*, const char*> effects[] = {
        { "reverb", "Reverb" }, { "delay", "Delay" }, { "chorus", "Chorus" }, { "phaser", "Phaser" },
        { "pitchShifter", "Pitch Shifter" }, { "lowpass", "Low/High-Pass Filter" }, { "text", "Text" },
        { "freezePoint", "Freeze Point" },
    };

    openMaster ({ "compressor" });

    for (auto& effect : effects)
    {
        // Plain names, not a structured binding: clang 14 lets no lambda capture one.
        const juce::String type (effect.first), name (effect.second);
        SCOPED_TRACE (type);
        const int id = chooserMenuID ([&] (const FilterType& t) { return t.type == type && t.description.name == name; });
        EXPECT_GT (id, 0);
    }

    fervaline_test::MouseDriver mouse (*chain, &services);
    services.addAnswer (1);
    services.addAnswer (chooserMenuID ("delay"));
    mouse.click ({ 290.0f, 20.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (masterTypes(), juce::StringArray ({ "compressor", "delay" }));
}

//==============================================================================
// A connector draws its gradient only while a plug-in it takes is over it, and takes the mouse
// only then (or during a plug-in drag): the pixel at its middle before, during and after.
TEST_F (MasterChainTest, AConnectorLightsUpOnlyWhileAPluginIsDraggedOverIt)
{
    openMaster ({ "compressor" });
    auto* c = chain->getConnector (1);
    auto middle = [&]
    {
        auto image = fervaline_test::paintToImage (*c);
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    };

    EXPECT_EQ (middle().getAlpha(), 0);
    EXPECT_FALSE (c->hitTest (2, 2)) << "no drag: clicks go through";

    c->itemDragEnter (newPluginDrag ("4bandEq"));
    const auto lit = middle();
    EXPECT_GT (lit.getAlpha(), 100);
    EXPECT_GT (lit.getRed(), lit.getBlue() + 60) << "the warning colour";
    EXPECT_TRUE (c->hitTest (2, 2));

    c->itemDragExit (newPluginDrag ("4bandEq"));
    EXPECT_EQ (middle().getAlpha(), 0);
    EXPECT_FALSE (c->hitTest (2, 2));
}

//==============================================================================
class TrackPluginAreaTest  : public fervaline_test::EditWindowTest
{
protected:
    TrackComponent& openWithPlugins (const juce::StringArray& types, int height = 60)
    {
        registerTestFilters();
        open ("<EDIT>" + track ("a", filterNodes (types), "height=\"" + juce::String (height) + "\"") + "</EDIT>");
        row = stack().findTrackComponentFor (collectAudioTracks (*edit)[0]);
        return *row;
    }

    AudioTrack& audioTrack() const      { return *collectAudioTracks (*edit)[0]; }

    TrackComponent* row = nullptr;
};

// The row shows one block per plug-in, in chain order, with a connector on either side of each;
// an unchanged chain keeps the blocks; a row 12 pixels high shows none of the area.
TEST_F (TrackPluginAreaTest, TheRowShowsABlockPerPluginAndKeepsThemWhileTheChainStays)
{
    openWithPlugins ({ "4bandEq", "compressor" });
    ASSERT_EQ (row->getNumFilterComponents(), 2);
    EXPECT_EQ (row->getNumConnectors(), 3);
    EXPECT_EQ (row->getFilterComponent (0)->getFilter()->getPluginType(), "4bandEq");
    EXPECT_EQ (row->getFilterComponent (1)->getTrack(), &audioTrack());
    EXPECT_TRUE (row->getFilterComponent (0)->isVisible());
    EXPECT_LT (row->getFilterComponent (0)->getRight(), row->getFilterComponent (1)->getRight());
    EXPECT_TRUE (row->getMuteSoloComponent()->isVisible());

    auto* first = row->getFilterComponent (0);
    row->updateFilterComponents();
    row->resized();
    EXPECT_EQ (row->getFilterComponent (0), first);

    // A change of the chain reaches the row through the window's watcher.
    audioTrack().getPluginList().insertFilter (edit->getPluginCache().createNewFilter ("level", {})->state, 0);
    update();
    ASSERT_EQ (row->getNumFilterComponents(), 3);
    EXPECT_EQ (row->getFilterComponent (0)->getFilter()->getPluginType(), "level");

    for (int h : { 13, 12 })
    {
        SCOPED_TRACE (h);
        row->setSize (row->getWidth(), h);
        EXPECT_EQ (row->getFilterComponent (0)->isVisible(), h >= 13);
        EXPECT_EQ (row->getMuteSoloComponent()->isVisible(), h >= 13);
        EXPECT_EQ (row->getConnector (0)->isVisible(), h >= 13);
    }
}

// A block: shaped as an arrow (its corners are not hit), named after its plug-in, selected by a
// click on its release; the selection outline shows in its pixels.
TEST_F (TrackPluginAreaTest, ABlockShowsItsPluginsNameAndAClickSelectsIt)
{
    openWithPlugins ({ "4bandEq" });
    auto* block = row->getFilterComponent (0);
    ASSERT_NE (block, nullptr);
    block->setSize (80, 40);
    EXPECT_EQ (block->getName(), "4-Band Equaliser");
    EXPECT_FALSE (block->hitTest (1, 1)) << "the corner outside the arrow";
    EXPECT_TRUE (block->hitTest (40, 20));

    const auto before = fervaline_test::paintToImage (*block).getPixelAt (40, 2);
    fervaline_test::MouseDriver mouse (*block, &services);
    mouse.down ({ 40.0f, 20.0f });
    EXPECT_FALSE (selection->isSelected (block->getFilter())) << "not on the press";
    mouse.up ({ 40.0f, 20.0f });
    EXPECT_TRUE (selection->isSelected (block->getFilter()));

    const auto after = fervaline_test::paintToImage (*block).getPixelAt (40, 2);
    EXPECT_NE (after, before);
    EXPECT_GT (after.getRed(), after.getGreen() + 60) << "the red outline on the top edge";
}

// The output connector: a plug-in from another track moves into this one at the connector; a
// full chain (16) and a kind the track refuses are refused with the bubble; moving a plug-in
// from position 2 to the end of its own list puts it last, not one past.
TEST_F (TrackPluginAreaTest, TheOutputConnectorInsertsMovesAndRefusesAsTheTrackAllows)
{
    open ("<EDIT>" + track ("a", filterNodes ({ "4bandEq", "compressor", "level" }), "height=\"60\"")
                   + track ("b", {}, "height=\"60\"") + "</EDIT>");
    auto tracks = collectAudioTracks (*edit);
    auto* a = tracks[0];
    auto* b = tracks[1];
    auto* rowA = stack().findTrackComponentFor (a);
    auto* rowB = stack().findTrackComponentFor (b);
    auto refusals = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" && item.text == "Can't insert that type of filter here!";

        return n;
    };

    // Within its own list: from position 2 onto the end connector (3) it stays last.
    AudioFilter::Ptr eq (a->getPluginList().getFilters()[0]);
    rowA->getConnector (3)->insertFilter (eq, false);
    EXPECT_EQ (typesOf (a->getPluginList().getFilters()), juce::StringArray ({ "compressor", "level", "4bandEq" }));

    // From another track: it leaves a and joins b.
    rowB->getConnector (0)->insertFilter (eq, true);
    update();
    EXPECT_EQ (typesOf (a->getPluginList().getFilters()), juce::StringArray ({ "compressor", "level" }));
    EXPECT_EQ (typesOf (b->getPluginList().getFilters()), juce::StringArray ({ "4bandEq" }));
    EXPECT_EQ (refusals(), 0);

    // A VCA belongs to folders only.
    auto vca = edit->getPluginCache().createNewFilter ("vca", {});
    rowB = stack().findTrackComponentFor (b);
    rowB->getConnector (1)->insertFilter (vca, false);
    EXPECT_EQ (refusals(), 1);
    EXPECT_EQ (b->getPluginList().size(), 1);

    // Sixteen: the chain is full, and the plug-in stays on the track it came from.
    for (int i = b->getPluginList().size(); i < AudioFilterList::maxTrackFilters; ++i)
        b->getPluginList().insertFilter (edit->getPluginCache().createNewFilter ("level", {})->state, -1);

    update();
    rowB = stack().findTrackComponentFor (b);
    AudioFilter::Ptr comp (a->getPluginList().getFilters()[0]);
    rowB->getConnector (rowB->getNumConnectors() - 1)->insertFilter (comp, false);
    EXPECT_EQ (refusals(), 2);
    EXPECT_EQ (b->getPluginList().size(), AudioFilterList::maxTrackFilters);
    EXPECT_EQ (typesOf (a->getPluginList().getFilters()), juce::StringArray ({ "compressor", "level" }));
}

// Frozen plug-ins take nothing in front of them; the freeze point goes anywhere, but a copy of it
// only where there is none; a new freeze point freezes its track when "autoFreeze" is on.
TEST_F (TrackPluginAreaTest, FreezePointsDropWhereTheFreezeRulesAllow)
{
    open ("<EDIT>" + track ("a", "<FILTER type=\"4bandEq\" frozen=\"1\"/><FILTER type=\"freezePoint\"/><FILTER type=\"compressor\"/>",
                            "height=\"60\"")
                   + track ("b", {}, "height=\"60\"") + "</EDIT>");
    auto tracks = collectAudioTracks (*edit);
    auto* rowA = stack().findTrackComponentFor (tracks[0]);
    ASSERT_NE (rowA, nullptr);

    EXPECT_FALSE (rowA->getConnector (0)->isInterestedInDragSource (newPluginDrag ("level")));
    EXPECT_TRUE (rowA->getConnector (1)->isInterestedInDragSource (newPluginDrag ("level")));
    EXPECT_TRUE (rowA->getConnector (2)->isInterestedInDragSource (newPluginDrag ("level")));

    auto* pointBlock = rowA->getFilterComponent (1);
    ASSERT_EQ (pointBlock->getFilter()->getPluginType(), "freezePoint");
    juce::ReferenceCountedObjectPtr<FilterComponent::DragSource> source (new FilterComponent::DragSource (*pointBlock));
    const juce::DragAndDropTarget::SourceDetails pointDrag { juce::var (source.get()), pointBlock, { 5, 5 } };

    // Moved, it may even go in front of the frozen plug-in; copied, not onto its own track.
    EXPECT_TRUE (rowA->getConnector (0)->isInterestedInDragSource (pointDrag));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (rowA->getConnector (3)->isInterestedInDragSource (pointDrag));
    juce::ModifierKeys::currentModifiers = {};

    auto freezesTried = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" && item.text == "Nothing to freeze";

        return n;
    };

    // Track b has nothing to render: a freeze that was tried says so.
    for (bool autoFreeze : { false, true })
    {
        SCOPED_TRACE (autoFreeze ? "autoFreeze on" : "autoFreeze off");
        GlobalFunctions::setUserSetting (SettingKeys::autoFreeze, autoFreeze);
        tracks[1]->clearFreezePoints();
        update();
        const auto before = freezesTried();

        auto* rowB = stack().findTrackComponentFor (tracks[1]);
        ASSERT_TRUE (rowB->getConnector (0)->isInterestedInDragSource (newPluginDrag ("freezePoint")));
        rowB->getConnector (0)->itemDragEnter (newPluginDrag ("freezePoint"));
        rowB->getConnector (0)->itemDropped (newPluginDrag ("freezePoint"));
        EXPECT_EQ (typesOf (tracks[1]->getPluginList().getFilters()), juce::StringArray ({ "freezePoint" }));
        EXPECT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_EQ (freezesTried() - before, autoFreeze ? 1 : 0);
    }
}

// A plug-in moved by a drag that was deleted before the drop is not brought back; a new one
// dropped there (the control) is added.
TEST_F (TrackPluginAreaTest, APluginDeletedDuringItsDragIsNotDroppedBack)
{
    openWithPlugins ({ "4bandEq", "compressor" });
    auto* block = row->getFilterComponent (0);
    juce::ReferenceCountedObjectPtr<FilterComponent::DragSource> source (new FilterComponent::DragSource (*block));
    const juce::DragAndDropTarget::SourceDetails drag { juce::var (source.get()), block, { 5, 5 } };

    auto* connector = row->getConnector (2);
    ASSERT_TRUE (connector->isInterestedInDragSource (drag));
    connector->itemDragEnter (drag);
    block->getFilter()->removeFilter();
    connector->itemDropped (drag);
    EXPECT_EQ (typesOf (audioTrack().getPluginList().getFilters()), juce::StringArray ({ "compressor" }));

    update();
    connector = row->getConnector (1);
    connector->itemDragEnter (newPluginDrag ("level"));
    connector->itemDropped (newPluginDrag ("level"));
    EXPECT_EQ (typesOf (audioTrack().getPluginList().getFilters()), juce::StringArray ({ "compressor", "level" }));
}

// A synthesizer dropped on a track warns as its chain calls for (the tests' tracks reach no wave
// device); a second one (two synths) and a plain plug-in warn of nothing.
TEST_F (TrackPluginAreaTest, ASynthDroppedOnATrackWarnsAboutItsChain)
{
    openWithPlugins ({ "4bandEq" });
    auto warnings = [&]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" && item.text.startsWith ("This track contains a synthesizer");

        return n;
    };

    auto dropAtEnd = [&] (const juce::String& type)
    {
        update();
        auto* c = row->getConnector (row->getNumConnectors() - 1);
        c->itemDragEnter (newPluginDrag (type));
        c->itemDropped (newPluginDrag (type));
    };

    dropAtEnd ("compressor");
    EXPECT_EQ (warnings(), 0);
    dropAtEnd ("testSynth");
    EXPECT_EQ (warnings(), 1);
    dropAtEnd ("testSynth");
    EXPECT_EQ (warnings(), 1);
    EXPECT_EQ (audioTrack().getPluginList().size(), 4);
}

//==============================================================================
TEST (OutputConnectorSynthWarning, OneSynthAfterOtherPluginsOrWithoutAWaveDeviceWarns)
{
    const juce::String after ("This track contains a synthesizer after some other filters - these filters may not have any effect on the sound");
    const juce::String inaudible ("This track contains a synthesizer but doesn't output to a wave device, so the synth may not be audible");
    struct Case { const char* name; juce::Array<bool> chain; bool audio, toWave; juce::String expected; };

    const Case cases[] = {
        { "a synth after an equaliser", { false, true }, true, true, after },
        { "the synth first",            { true, false }, true, true, {} },
        { "no wave device",             { true }, true, false, inaudible },
        { "two synths",                 { false, true, true }, true, false, {} },
        { "no synth",                   { false, false }, true, false, {} },
        { "a folder",                   { false, true }, false, true, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (OutputConnectorComponent::getSynthWarning (c.chain, c.audio, c.toWave), c.expected);
    }
}

//==============================================================================
// "Master Plugins" opens the master chain, 300 x 40, in a call-out pointing at the block.
TEST_F (MasterChainTest, TheMasterPluginsBlockOpensTheChainInACallOut)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("a display for the call-out's window");

    openMaster ({ "compressor" });
    auto bar = std::make_unique<TransportBar> (edit->getViewState(), edit->getTransport(), &owner.selection);
    owner.setBounds (0, 0, 700, 60);
    owner.addAndMakeVisible (*bar);
    bar->setBounds (0, 0, 700, 52);   // narrow: the block stands in for the chain
    owner.addToDesktop (0);
    owner.setVisible (true);
    ASSERT_TRUE (bar->getMasterPluginsButton().isShowing());

    auto findCallOut = []() -> juce::CallOutBox*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                return box;

        return nullptr;
    };

    ASSERT_EQ (findCallOut(), nullptr);
    auto& block = bar->getMasterPluginsButton();
    fervaline_test::MouseDriver (block, &services).click (block.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findCallOut() != nullptr; }, 5000));

    auto* box = findCallOut();
    MasterFilterChainComponent* shown = nullptr;

    for (auto* child : box->getChildren())
        if (auto* c = dynamic_cast<MasterFilterChainComponent*> (child))
            shown = c;

    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getBounds().getWidth(), 300);
    EXPECT_EQ (shown->getHeight(), 40);
    EXPECT_EQ (shown->getNumBlocks(), 1);

    box->dismiss();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return findCallOut() == nullptr; }, 5000));
    owner.removeChildComponent (bar.get());
}
