#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "ui/ColourScheme.h"
#include "support/fervaline_TestSupport.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"
#include "ui/automation/ParameterisableDragDropSource.h"
#include "ui/edit/filtercomponents/AuxFilterComponent.h"
#include "ui/edit/filtercomponents/EqComponent.h"
#include "ui/edit/filtercomponents/PatchBayFilterComponent.h"
#include "ui/edit/filtercomponents/RackFilterComponent.h"
#include "ui/edit/filtercomponents/LevelMeterFilterComp.h"
#include "ui/edit/filtercomponents/VcaFilterComponent.h"
#include "ui/edit/filtercomponents/VolumeAndPanFilterComponent.h"
#include "ui/edit/sidebar/PresetDrags.h"
#include "ui/edit/filtercomponents/PluginChooser.h"
#include "ui/edit/filtercomponents/PluginChooserMenus.h"
#include "ui/plugins/FilterComponent.h"
#include "ui/plugins/FloatingParameterControl.h"
#include "ui/plugins/ParameterMenuItems.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/plugins/TextOnlyFilterComponent.h"
#include "ui/propertypanels/LFOSelectableClass.h"
#include "ui/propertypanels/ParameterLearnComponent.h"
#include "misc/UserSettings.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;

namespace
{
    /** Two plug-in kinds that share one name: "same type" is judged by the name. */
    struct NamesakeA  : public AudioFilter
    {
        using AudioFilter::AudioFilter;
        static const char* getPluginName()                      { return "testNamesakeA"; }
        juce::String getName() const override                   { return "Namesake"; }
        juce::String getPluginType() const override             { return getPluginName(); }
        juce::String getDescription() override                  { return getName(); }
        bool requiresFixedBlockSize() const override            { return false; }
        void initialiseFilter (const NodePrepareInfo&) override {}
        void deinitialiseFilter() override                      {}
        void applyToBuffer (const NodeRenderContext&) override  {}
    };

    struct NamesakeB  : public NamesakeA
    {
        using NamesakeA::NamesakeA;
        static const char* getPluginName()                      { return "testNamesakeB"; }
        juce::String getPluginType() const override             { return getPluginName(); }
    };

    void registerTestFilters()
    {
        static bool done = false;

        if (! std::exchange (done, true))
        {
            FilterManager::getInstance()->addBuiltInType (std::make_unique<FilterManager::BuiltInTypeBase<NamesakeA>>());
            FilterManager::getInstance()->addBuiltInType (std::make_unique<FilterManager::BuiltInTypeBase<NamesakeB>>());
        }
    }

    juce::String filterNodes (const juce::StringArray& types, int firstID = 1)
    {
        juce::String s;

        for (int i = 0; i < types.size(); ++i)
            s << "<FILTER type=\"" << types[i] << "\" id=\"0/" << juce::String (firstID + i) << "\"/>";

        return s;
    }

    juce::StringArray typesOf (const juce::Array<AudioFilter*>& filters)
    {
        juce::StringArray s;

        for (auto* f : filters)
            s.add (f->getPluginType());

        return s;
    }

    /** The window's owner: it offers its selection manager and runs drags, as the Edit tab does. */
    struct Owner  : public juce::Component,
                    public SelectionManager::ComponentWithSelectionManager,
                    public juce::DragAndDropContainer
    {
        SelectionManager* getSelectionManager() override     { return &selection; }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override  { ++wheels; }
        SelectionManager selection;
        int wheels = 0;
    };

    /** A control dragged onto a block to link itself to one of its parameters. */
    struct ParameterSource  : public juce::Component,
                              public ParameterisableDragDropSource
    {
        void draggedOntoTarget() override  { ++beforeCalls; }
        void setParameter (AutomatableParameter& p) override { linked.add (&p); }

        int beforeCalls = 0;
        juce::Array<AutomatableParameter*> linked;
    };

    ParameterLearnComponent* learnComponentOf (juce::Component& window)
    {
        if (auto* w = dynamic_cast<juce::ResizableWindow*> (&window))
            return dynamic_cast<ParameterLearnComponent*> (w->getContentComponent());

        return nullptr;
    }

    juce::Component* findLearnWindow()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == TRANS ("Parameter Learn"))
                return c;

        return nullptr;
    }
}

//==============================================================================
class FilterBlockTest  : public fervaline_test::WindowTest
{
public:   // the action table's checks reach the fixture

    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerTestFilters();
        owner.setBounds (0, 0, 400, 200);
    }

    void TearDown() override
    {
        block = nullptr;

        while (auto* w = findLearnWindow())
            delete w;

        WindowTest::TearDown();
    }

    /** One audio track "a" holding the plug-ins (ids 0/1 ...), a second "b" holding others. */
    void openTracks (const juce::StringArray& a, const juce::StringArray& b = {}, const juce::StringArray& master = {})
    {
        openEditFromXml ("<EDIT><TRACK name=\"a\" mediaId=\"1234/a\">" + filterNodes (a)
                         + "</TRACK><TRACK name=\"b\" mediaId=\"1234/b\">" + filterNodes (b, 100)
                         + "</TRACK><MASTERFILTERS>" + filterNodes (master, 200) + "</MASTERFILTERS></EDIT>");
    }

    AudioTrack& trackAt (int i) const               { return *collectAudioTracks (*edit)[i]; }
    AudioFilter& filterAt (int i) const             { return *trackAt (0).getPluginList().getFilters()[i]; }
    juce::StringArray typesOnA() const              { return typesOf (trackAt (0).getPluginList().getFilters()); }

    /** A block of the plug-in, 80 x 40 in the owner, on track a unless it is on the master chain. */
    FilterComponent& makeBlock (AudioFilter& f, bool onTrack = true, juce::Rectangle<int> bounds = { 10, 10, 80, 40 })
    {
        block = createFilterComponent (f, owner.selection);

        if (onTrack)
            block->setTrack (f.findOwningTrack());

        owner.addAndMakeVisible (*block);
        block->setBounds (bounds);
        return *block;
    }

    /** The block's menu as the services' model describes menus (a right-click shows it). */
    static juce::String menuOf (FilterComponent& b)
    {
        juce::PopupMenu menu;
        b.showContextMenu (menu);
        return modelOf (menu).describe();
    }

    static MenuModel modelOf (const juce::PopupMenu& menu)
    {
        MenuModel model;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
                model.addSeparator();
            else if (item.subMenu != nullptr)
                model.addSubMenu (item.text, modelOf (*item.subMenu), item.isEnabled);
            else
                model.addItem (item.itemID, item.text, item.isEnabled, item.isTicked);
        }

        return model;
    }

    int countShownMenus() const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "menu" ? 1 : 0;

        return n;
    }

    Owner owner;
    std::unique_ptr<FilterComponent> block;
};

//==============================================================================
// Which press does what, through the window's peer (a real mouse source, so that drags start): a
// click selects on its release; a drag of 6 pixels starts nothing and of 7 starts a plug-in drag
// (without selecting); a press on the quick-control bar opens the floating control and never drags;
// the right button shows the menu and neither selects nor drags.
TEST_F (FilterBlockTest, PressesSelectDragOrOpenTheBarByTheirPlaceAndLength)
{
    ASSERT_TRUE (fervaline_test::hasDisplay());

    struct Case { const char* name; juce::Point<int> from; int distance; bool right, withBar;
                  bool selects, drags, floating, menu; };

    const Case cases[] = {
        { "click",            { 40, 15 }, 0, false, false, true,  false, false, false },
        { "6 px",             { 40, 15 }, 6, false, false, false, false, false, false },
        { "7 px",             { 40, 15 }, 7, false, false, false, true,  false, false },
        { "7 px off the bar", { 40, 15 }, 7, false, true,  false, true,  false, false },
        { "7 px from bar",    { 40, 30 }, 7, false, true,  false, false, true,  false },
        { "right button",     { 40, 15 }, 0, true,  false, false, false, false, true  },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openTracks ({ "compressor" });
        auto& f = filterAt (0);

        if (c.withBar)
            f.assignQuickControlParameter (f.getAutomatableParameter (1));

        // A window of its own for each press, so that no state of an earlier drag reaches it.
        Owner window;
        window.setBounds (0, 0, 400, 200);
        window.addToDesktop (0);
        window.setVisible (true);
        block = createFilterComponent (f, window.selection);
        block->setTrack (f.findOwningTrack());
        window.addAndMakeVisible (*block);
        block->setBounds (0, 0, 80, 40);
        auto& b = *block;
        EXPECT_EQ (b.getQuickControlArea().isEmpty(), ! c.withBar);
        services.clearShownItems();
        services.addAnswer (0);

        const auto button = c.right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const auto to = c.from.translated (c.distance, 0);
        fervaline_test::sendMouseThroughPeer (window, c.from, {});
        fervaline_test::sendMouseThroughPeer (window, c.from, button);

        for (int x = c.from.x + 1; x <= to.x; ++x)
            fervaline_test::sendMouseThroughPeer (window, { x, to.y }, button);

        EXPECT_EQ (window.isDragAndDropActive(), c.drags);

        bool floating = false;

        for (auto* child : window.getChildren())
            floating = floating || dynamic_cast<FloatingParameterControl*> (child) != nullptr;

        EXPECT_EQ (floating, c.floating);
        fervaline_test::sendMouseThroughPeer (window, to, {});

        EXPECT_EQ (window.selection.isSelected (&f), c.selects);
        EXPECT_EQ (countShownMenus(), c.menu ? 1 : 0);
        // The drag image glides back before it goes, as a picture of it on the desktop: one left
        // gliding at the end would outlive the display at the process's shut-down and crash it.
        EXPECT_TRUE (fervaline_test::pumpUntil ([&]
        {
            return ! window.isDragAndDropActive() && window.getNumChildComponents() == 1
                && ! juce::Desktop::getInstance().getAnimator().isAnimating();
        }));
        block = nullptr;
    }

}

// A hit misses the transparent corners and every point of a frozen plug-in's block.
TEST_F (FilterBlockTest, HitsLandOnTheArrowOnlyAndNeverOnAFrozenPlugin)
{
    openTracks ({ "compressor" });
    auto& b = makeBlock (filterAt (0));
    EXPECT_FALSE (b.hitTest (1, 1));
    EXPECT_FALSE (b.hitTest (78, 3)) << "right of the arrow's upper slope";
    EXPECT_TRUE (b.hitTest (40, 20));

    filterAt (0).state.setProperty (IDs::frozen, true, nullptr);
    EXPECT_FALSE (b.hitTest (40, 20));
}

//==============================================================================
// The menu in its order: track items only with a track, the enable texts following the state,
// the quick-control sub-menu greyed for a plug-in without parameters, "None" ticked while no
// quick control is set, automated parameters listed from the last to the first.
TEST_F (FilterBlockTest, TheMenuFollowsTheBlocksPlaceAndThePluginsState)
{
    openTracks ({ "compressor", "text" }, {}, { "compressor" });

    auto& comp = filterAt (0);
    comp.getAutomatableParameter (0)->getCurve().addPoint (1.0, 0.5f, 0.0f);
    comp.getAutomatableParameter (2)->getCurve().addPoint (1.0, 0.5f, 0.0f);

    const auto onTrack = menuOf (makeBlock (comp));
    EXPECT_TRUE (onTrack.startsWith ("Disable [1]\nDisable all plugins in this track [2]\n---\n"
                                     "Select all plugins in this track [3]\nSelect all other plugins of the same type [4]\n---\n"
                                     "Select quick control parameter >\n  None [" + juce::String (0x234000) + "] (ticked)\n  ---\n"
                                     "  Threshold [" + juce::String (0x234001) + "]\n")) << onTrack.toStdString();
    EXPECT_TRUE (onTrack.contains ("Clear all automation curves for this plugin [6]\n"
                                   "Display an active automation curve >\n"
                                   "  Attack [" + juce::String (0x123002) + "]\n"
                                   "  Threshold [" + juce::String (0x123000) + "]\n---\n"
                                   "Save selected plugins as a preset [9]\n"
                                   "Add new plugin [10]\nReplace this plugin [7]\nDelete this plugin [5]\n")) << onTrack.toStdString();

    comp.setEnabled (false);
    const auto disabled = menuOf (makeBlock (comp));
    EXPECT_TRUE (disabled.startsWith ("Enable [1]\nEnable all plugins in this track [2]\n")) << disabled.toStdString();

    const auto text = menuOf (makeBlock (filterAt (1)));
    EXPECT_TRUE (text.contains ("Select quick control parameter > (disabled)")) << text.toStdString();
    EXPECT_TRUE (text.contains ("Clear all automation curves for this plugin [6] (disabled)")) << text.toStdString();

    auto& master = *edit->getMasterPluginList().getFilters()[0];
    const auto onMaster = menuOf (makeBlock (master, false));
    EXPECT_TRUE (onMaster.startsWith ("Disable [1]\n---\nSelect all other plugins of the same type [4]\n---\n")) << onMaster.toStdString();
    EXPECT_FALSE (onMaster.contains ("in this track"));
}

// Each menu action on a chain of three (the block on the middle one), judged by the track's
// state afterwards; with no owner that offers a selection manager every action does nothing.
TEST_F (FilterBlockTest, EachMenuActionChangesWhatItNames)
{
    struct Case
    {
        int itemID;
        std::function<void (FilterBlockTest&)> prepare;
        std::function<void (FilterBlockTest&, AudioFilter& clicked)> check;
    };

    auto enabledStates = [] (FilterBlockTest& t)
    {
        juce::String s;

        for (auto* f : t.trackAt (0).getPluginList().getFilters())
            s << (f->isEnabled() ? "1" : "0");

        return s;
    };

    const Case cases[] = {
        { 1, {}, [&] (auto& t, auto&) { EXPECT_EQ (enabledStates (t), "101"); } },
        { 2, [] (auto& t) { t.filterAt (0).setEnabled (false); },
             [&] (auto& t, auto&) { EXPECT_EQ (enabledStates (t), "000") << "the disabled one too"; } },
        { 2, [] (auto& t) { t.filterAt (1).setEnabled (false); },
             [&] (auto& t, auto&) { EXPECT_EQ (enabledStates (t), "111"); } },
        { 3, {}, [] (auto& t, auto&) { EXPECT_EQ (t.owner.selection.getNumObjectsSelected(), 3); } },
        { 4, {}, [] (auto& t, auto&)
             {
                 // Both kinds named "Namesake" on both tracks; the master's is not counted.
                 EXPECT_EQ (t.owner.selection.getNumObjectsSelected(), 2);
                 EXPECT_TRUE (t.owner.selection.isSelected (&t.filterAt (1)));
                 EXPECT_TRUE (t.owner.selection.isSelected (t.trackAt (1).getPluginList().getFilters()[0]));
                 EXPECT_FALSE (t.owner.selection.isSelected (&t.filterAt (0)));
             } },
        { 5, {}, [] (auto& t, auto&) { EXPECT_EQ (t.typesOnA(), juce::StringArray ({ "compressor", "compressor" })); } },
        { 0x234001 + 2, {}, [] (auto& t, auto&) { EXPECT_EQ (t.filterAt (1).getQuickControlParameter(), nullptr) << "a plug-in without parameter 2"; } },
        { 8, [] (auto& t) { t.owner.selection.selectOnly (&t.filterAt (0)); t.owner.selection.addToSelection (&t.filterAt (1)); },
             [] (auto& t, auto&)
             {
                 EXPECT_EQ (t.typesOnA(), juce::StringArray ({ "rack", "compressor" }));
                 auto* rack = dynamic_cast<RackFilter*> (&t.filterAt (0));
                 ASSERT_NE (rack, nullptr);
                 EXPECT_EQ (typesOf (rack->getFiltersInRack()), juce::StringArray ({ "compressor", "testNamesakeB" }));
             } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.itemID);
        openTracks ({ "compressor", "testNamesakeB", "compressor" }, { "testNamesakeA" }, { "testNamesakeA" });

        if (c.prepare)
            c.prepare (*this);

        auto& clicked = filterAt (1);
        auto& b = makeBlock (clicked);

        // Without the owner nothing happens.
        const auto before = edit->state.toXmlString();
        const int selectedBefore = owner.selection.getNumObjectsSelected();
        juce::Component alone;
        alone.addAndMakeVisible (b);
        b.performMenuItem (c.itemID);
        EXPECT_EQ (edit->state.toXmlString(), before);
        EXPECT_EQ (owner.selection.getNumObjectsSelected(), selectedBefore);

        owner.addAndMakeVisible (b);
        b.performMenuItem (c.itemID);
        c.check (*this, clicked);
        owner.removeChildComponent (&b);
        block = nullptr;
    }
}

// Quick control and curves: a parameter becomes the quick control (the bar appears), "None" takes
// it away with undo; a curve item shows that curve on the plug-in's track, on the first audio
// track for a master plug-in; "Clear all" empties every curve.
TEST_F (FilterBlockTest, QuickControlAndCurveItemsActOnTheirParameter)
{
    openTracks ({ "compressor" }, {}, { "compressor" });
    auto& comp = filterAt (0);
    auto& b = makeBlock (comp);

    b.performMenuItem (0x234001 + 3);
    EXPECT_EQ (comp.getQuickControlParameter(), comp.getAutomatableParameter (3));
    EXPECT_FALSE (b.getQuickControlArea().isEmpty());
    EXPECT_TRUE (menuOf (b).contains ("Release [" + juce::String (0x234001 + 3) + "] (ticked)"));

    edit->getUndoManager().beginNewTransaction();
    b.performMenuItem (0x234000);
    EXPECT_EQ (comp.getQuickControlParameter(), nullptr);
    EXPECT_TRUE (b.getQuickControlArea().isEmpty());
    edit->getUndoManager().undo();
    EXPECT_EQ (comp.getQuickControlParameter(), comp.getAutomatableParameter (3));

    comp.getAutomatableParameter (4)->getCurve().addPoint (1.0, 0.5f, 0.0f);
    b.performMenuItem (0x123000 + 4);
    EXPECT_EQ (trackAt (0).getCurrentAutomationParameter(), comp.getAutomatableParameter (4));

    auto& master = *edit->getMasterPluginList().getFilters()[0];
    makeBlock (master, false).performMenuItem (0x123000 + 1);
    EXPECT_EQ (trackAt (0).getCurrentAutomationParameter(), master.getAutomatableParameter (1));

    makeBlock (comp).performMenuItem (6);
    EXPECT_EQ (comp.getAutomatableParameter (4)->getCurve().getNumPoints(), 0);
}

// "Add new plugin" puts the chosen one before the clicked plug-in and selects it; "Replace" puts it
// in the clicked one's place; a chooser that returns nothing changes nothing.
TEST_F (FilterBlockTest, AddAndReplaceInsertTheChosenPluginAtTheClickedOnesPlace)
{
    openTracks ({});
    int reverb = 0;

    {
        // The chooser's menu id of the reverb.
        auto root = createPluginChooserRoot (0, *edit);
        PluginMenuTable table;
        createPluginMenu (*root, table);

        for (int id = 1; id <= table.size() && reverb == 0; ++id)
            if (auto* type = table.getTypeForResult (id); type != nullptr && type->type == "reverb")
                reverb = id;
    }

    ASSERT_GT (reverb, 0);

    struct Case { int item, answer; juce::StringArray expected; };
    const Case cases[] = {
        { 10, 0,      { "compressor", "delay", "chorus" } },
        { 10, reverb, { "compressor", "reverb", "delay", "chorus" } },
        { 7,  0,      { "compressor", "delay", "chorus" } },
        { 7,  reverb, { "compressor", "reverb", "chorus" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.item) + " " + juce::String (c.answer));
        openTracks ({ "compressor", "delay", "chorus" });
        auto& b = makeBlock (filterAt (1));
        services.addAnswer (c.answer);
        b.performMenuItem (c.item);
        EXPECT_EQ (typesOnA(), c.expected);

        if (c.answer != 0)
        {
            EXPECT_TRUE (owner.selection.isSelected (&filterAt (1)));
        }

        block = nullptr;
    }
}

//==============================================================================
// Pixels: a disabled plug-in's red cross, the frozen veil, and no name below 16 pixels.
TEST_F (FilterBlockTest, DisabledFrozenAndSmallBlocksDrawTheirMarks)
{
    openTracks ({ "compressor" });
    auto& f = filterAt (0);
    auto& b = makeBlock (f, true, { 0, 0, 80, 40 });
    const auto centre = b.getTextArea().toFloat().reduced (2.0f).translated (-2.0f, 0.0f).getCentre().toInt();
    const auto corner = b.getTextArea().toFloat().reduced (2.0f).translated (-2.0f, 0.0f).getTopLeft().toInt() + juce::Point<int> (2, 1);

    const auto plain = fervaline_test::paintToImage (b).getPixelAt (corner.x, corner.y);
    f.setEnabled (false);
    const auto crossed = fervaline_test::paintToImage (b).getPixelAt (corner.x, corner.y);
    EXPECT_GT ((int) crossed.getRed() - (int) crossed.getGreen(), (int) plain.getRed() - (int) plain.getGreen() + 40)
        << "the red cross over the text area";

    f.setEnabled (true);
    const auto before = fervaline_test::paintToImage (b).getPixelAt (60, 30);
    f.state.setProperty (IDs::frozen, true, nullptr);
    const auto veiled = fervaline_test::paintToImage (b).getPixelAt (60, 30);
    EXPECT_GT (veiled.getBrightness(), before.getBrightness() + 0.1f) << "the light veil";
    f.state.setProperty (IDs::frozen, false, nullptr);

    for (int h : { 16, 15 })
    {
        SCOPED_TRACE (h);
        b.setSize (80, h);
        auto named = fervaline_test::paintToImage (b);
        b.setName ({});
        auto unnamed = fervaline_test::paintToImage (b);
        b.setName (f.getName());
        bool differs = false;

        for (int x = 0; x < 80 && ! differs; ++x)
            for (int y = 0; y < h && ! differs; ++y)
                differs = named.getPixelAt (x, y) != unnamed.getPixelAt (x, y);

        EXPECT_EQ (differs, h >= 16);
    }
    juce::ignoreUnused (centre);
}

// A ReWire plug-in's block carries its icon in the body, drawn in the block colour darkened by
// 0.2; another text block has none.
TEST_F (FilterBlockTest, AReWireBlockDrawsItsIconInTheDarkenedBlockColour)
{
    openTracks ({ "ReWire", "chorus" });
    const auto iconColour = defaultBlockColour.darker (0.2f);

    struct Case { int index; const char* type; bool hasIcon; };

    for (auto c : { Case { 0, "ReWire", true }, Case { 1, "chorus", false } })
    {
        SCOPED_TRACE (c.type);
        auto& f = filterAt (c.index);
        ASSERT_EQ (f.getPluginType(), juce::String (c.type));
        auto& b = makeBlock (f, true, { 0, 0, 80, 40 });
        b.setName ({});     // no text over the body
        const auto image = fervaline_test::paintToImage (b);
        const auto area = b.getTextArea();
        int iconPixels = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                iconPixels += std::abs (p.getRed() - iconColour.getRed()) + std::abs (p.getGreen() - iconColour.getGreen())
                                + std::abs (p.getBlue() - iconColour.getBlue()) <= 6 ? 1 : 0;
            }

        EXPECT_EQ (iconPixels > 20, c.hasIcon) << iconPixels;
        EXPECT_EQ (iconPixels == 0, ! c.hasIcon) << iconPixels;
    }
}

// A block narrower or lower than 35 pixels shows its name in a bubble after a rest; a larger one
// does not; the next move hides it.
TEST_F (FilterBlockTest, SmallBlocksShowTheirNameInABubbleOnHover)
{
    openTracks ({ "compressor" });

    for (int w : { 30, 35 })
    {
        SCOPED_TRACE (w);
        auto& b = makeBlock (filterAt (0), true, { 0, 0, w, 35 });
        services.clearShownItems();
        static_cast<MouseHoverDetector&> (b).mouseHovered (5, 5);
        auto shown = services.getShownItems();
        EXPECT_EQ (b.isBubbleShown(), w < 35);
        EXPECT_EQ (shown.size(), w < 35 ? 1u : 0u);

        if (! shown.empty())
        {
            EXPECT_EQ (shown[0].kind, "bubble");
            EXPECT_EQ (shown[0].text, "Compressor");
        }

        static_cast<MouseHoverDetector&> (b).mouseMovedAfterHover();
        EXPECT_FALSE (b.isBubbleShown());
        block = nullptr;
    }
}

TEST_F (FilterBlockTest, ABlocksNameIsLargerWithTheBuiltInTypeface)
{
    openTracks ({ "compressor" });
    auto* looks = LookAndFeelInstances::getInstance();

    struct Case { const char* userFont; float height; };
    const Case cases[] = { { "", 12.0f * 1.2f }, { "DejaVu Sans", 12.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.userFont);
        looks->setUserFont (c.userFont);
        looks->updateTypeface();
        ASSERT_EQ (looks->isUsingBuiltInTypeface(), juce::String (c.userFont).isEmpty());

        auto* b = dynamic_cast<TextOnlyFilterComponent*> (&makeBlock (filterAt (0)));
        ASSERT_NE (b, nullptr);
        EXPECT_FLOAT_EQ (b->getNameFont().getHeight(), c.height);
        block = nullptr;
    }

    looks->setUserFont ({});
    looks->updateTypeface();
}

//==============================================================================
// Preset drops: a plug-in state of the same type is taken (and restores the plug-in), one of
// another type, or one whose state names no FILTER, is refused.
TEST_F (FilterBlockTest, APresetOfTheSameTypeIsTakenAndOthersAreRefused)
{
    openTracks ({ "compressor" });
    auto& f = filterAt (0);
    auto& b = makeBlock (f);

    auto presetOf = [] (const juce::String& type, float threshold)
    {
        juce::ValueTree preset (IDs::PRESET), data (IDs::VSTDATA), state (IDs::FILTER);
        state.setProperty (IDs::type, type, nullptr);
        state.setProperty ("threshold", threshold, nullptr);
        data.appendChild (state, nullptr);
        preset.appendChild (data, nullptr);
        return juce::var (new ReferenceCountedValueTree (preset));
    };

    auto details = [] (juce::var d) { return juce::DragAndDropTarget::SourceDetails (d, nullptr, { 5, 5 }); };

    EXPECT_FALSE (b.isInterestedInDragSource (details (presetOf ("reverb", 0.5f))));

    juce::ValueTree noState (IDs::PRESET);
    noState.appendChild (juce::ValueTree (IDs::VSTDATA), nullptr);
    EXPECT_FALSE (b.isInterestedInDragSource (details (juce::var (new ReferenceCountedValueTree (noState)))));

    const auto good = presetOf ("compressor", 0.25f);
    ASSERT_TRUE (b.isInterestedInDragSource (details (good)));
    b.itemDragEnter (details (good));
    EXPECT_TRUE (b.isShowingDropOver());
    b.itemDropped (details (good));
    EXPECT_FALSE (b.isShowingDropOver());
    EXPECT_NEAR (f.getAutomatableParameterByID ("threshold")->getCurrentValue(), 0.25f, 1.0e-4f);
}

// An automation source dropped on a block: with "Learn" chosen the parameter learn window opens for
// this plug-in; with a parameter chosen the source is linked to it.
TEST_F (FilterBlockTest, AnAutomationSourceLinksToTheChosenParameterOrOpensLearn)
{
    openTracks ({ "compressor" });
    auto& f = filterAt (0);
    auto& b = makeBlock (f);
    ParameterSource source;
    const juce::DragAndDropTarget::SourceDetails details (AutomationDragDropTarget::dragDescription, &source, { 5, 5 });
    ASSERT_TRUE (b.isInterestedInDragSource (details));

    services.addAnswer (0x234001 + 2);
    b.itemDropped (details);
    ASSERT_EQ (source.linked.size(), 1);
    EXPECT_EQ (source.linked[0], f.getAutomatableParameter (2));
    EXPECT_EQ (countShownMenus(), 1);

    juce::PopupMenu parameterMenu;
    ParameterMenuItems::add (f, parameterMenu, FilterComponent::quickControlBaseID, nullptr, true);
    EXPECT_TRUE (modelOf (parameterMenu).describe().startsWith ("Learn [1000000]\n---\nThreshold [" + juce::String (0x234001) + "]\n"));

    ASSERT_EQ (findLearnWindow(), nullptr);
    services.addAnswer (1000000);
    b.itemDropped (details);
    EXPECT_EQ (source.linked.size(), 1);
    EXPECT_NE (findLearnWindow(), nullptr);
    EXPECT_TRUE (edit->getParameterChangeHandler().isListening());
}

//==============================================================================
// The learn window: a parameter moved before it opened is listed at once; others of the owner are
// added once each in the order moved, another plug-in's are ignored; a deleted row goes; OK
// hands them over in order; Escape hands none; the handler listens only while the window lives,
// which reopens where it was closed.
TEST_F (FilterBlockTest, TheLearnWindowCollectsTheOwnersMovedParametersAndHandsThemOverOnOK)
{
    openTracks ({ "compressor", "compressor" });
    auto& f = filterAt (0);
    auto& other = filterAt (1);
    auto& handler = edit->getParameterChangeHandler();
    auto p = [&f] (int i) { return f.getAutomatableParameter (i); };

    auto move = [&] (AutomatableParameter* param)
    {
        param->setNormalisedParameter (param->getCurrentValue() > 0.5f ? 0.2f : 0.8f);
        handler.parameterChanged (*param, false);
    };

    handler.setListening (true);
    move (p (4));
    handler.setListening (false);

    juce::Array<AutomatableParameter*> assigned;
    auto* window = showParameterLearnWindow (*edit, &f, [&] (AutomatableParameter& a) { assigned.add (&a); });
    ASSERT_NE (window, nullptr);
    auto* learn = learnComponentOf (*window);
    ASSERT_NE (learn, nullptr);
    EXPECT_TRUE (handler.isListening());
    EXPECT_EQ (learn->getParameters().size(), 1) << "moved just before";
    EXPECT_TRUE (learn->getOKButton().isEnabled());

    for (auto* param : { p (1), other.getAutomatableParameter (1), p (1), p (3), p (0) })
    {
        move (param);
        learn->takePendingParameter();
    }

    ASSERT_EQ (learn->getParameters().size(), 4);
    learn->removeParameter (2);
    fervaline_test::pumpUntil ([&] { return learn->getParameters().size() == 3; });

    window->setTopLeftPosition (123, 145);
    learn->getOKButton().triggerClick();
    fervaline_test::pumpUntil ([&] { return findLearnWindow() == nullptr; });
    EXPECT_EQ (assigned, juce::Array<AutomatableParameter*> ({ p (4), p (1), p (0) }));
    EXPECT_FALSE (handler.isListening());

    assigned.clear();
    window = showParameterLearnWindow (*edit, &f, [&] (AutomatableParameter& a) { assigned.add (&a); });
    EXPECT_EQ (window->getPosition(), juce::Point<int> (123, 145));
    move (p (2));
    fervaline_test::pumpUntil ([&] { return learnComponentOf (*window)->getParameters().size() == 1; });
    window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (findLearnWindow(), nullptr);
    EXPECT_TRUE (assigned.isEmpty());
    EXPECT_FALSE (handler.isListening());
}

//==============================================================================
// The volume-and-pan block: its fader fills the block's text area and reads the fader law.
TEST_F (FilterBlockTest, AVolumeAndPanBlockShowsItsFaderAndReadsTheFaderLaw)
{
    openTracks ({ "volume" });
    auto* b = dynamic_cast<VolumeAndPanFilterComponent*> (&makeBlock (filterAt (0)));
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getFader().getBounds(), b->getTextArea().withTrimmedRight (3));
    EXPECT_TRUE (b->getFader().hasPanStrip());

    struct Case { float position; const char* text; };
    const Case cases[] = { { 1.0f, "+6.0 dB" }, { std::exp (-0.3f), "+0.0 dB" }, { 0.5f, "-7.9 dB" }, { 0.0f, "-INF dB" } };

    for (auto& c : cases)
        EXPECT_EQ (VolPanComp::formatLevel (c.position), c.text) << c.position;

    // The right button on the fader shows the block's menu and opens no floating fader.
    services.clearShownItems();
    services.addAnswer (0);
    fervaline_test::MouseDriver (b->getFader(), &services).click (b->getFader().getVolumeArea().getCentre().toFloat(),
                                                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (countShownMenus(), 1);
    EXPECT_EQ (b->getFader().getOpenFloatingControl(), nullptr);
}

// The wheel moves the level by 0.1 of the fader (down on a reversed wheel, stopping at 1) only
// while the block's plug-in is selected; otherwise the parent gets it.
TEST_F (FilterBlockTest, TheFadersWheelActsOnlyOnASelectedBlock)
{
    struct Case { bool selected, reversed; float start, expected; int parentWheels; };
    const Case cases[] = {
        { true,  false, 0.5f,  0.6f,  0 },
        { true,  true,  0.5f,  0.4f,  0 },
        { true,  false, 0.95f, 1.0f,  0 },
        { false, false, 0.5f,  0.5f,  1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected ? "selected" : "not") + (c.reversed ? " reversed" : "") + " " + juce::String (c.start));
        openTracks ({ "volume" });
        auto& f = dynamic_cast<VolumeAndPanFilter&> (filterAt (0));
        f.setVolume (c.start);
        auto& b = dynamic_cast<VolumeAndPanFilterComponent&> (makeBlock (f));
        owner.wheels = 0;

        if (c.selected)
            owner.selection.selectOnly (&f);

        auto& fader = b.getFader();
        const auto middle = fader.getVolumeArea().getCentre().toFloat();
        juce::MouseWheelDetails wheel { 0.0f, 1.0f, c.reversed, false, false };
        fader.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), middle, {}, 0.0f, 0.0f, 0.0f,
                                                0.0f, 0.0f, &fader, &fader, juce::Time::getCurrentTime(), middle,
                                                juce::Time::getCurrentTime(), 1, false), wheel);
        EXPECT_NEAR (f.getVolume(), c.expected, 1.0e-4f);
        EXPECT_EQ (owner.wheels, c.parentWheels);
        block = nullptr;
    }
}

// The first selected fader takes the new level, so a step on another selected block's fader
// starts from the first one's level: the first moves by one step, not to the other's level.
TEST_F (FilterBlockTest, AStepOnASecondSelectedFaderStartsFromTheFirstSelectedLevel)
{
    openEditFromXml ("<EDIT>"
                     "<TRACK name=\"a\" mediaId=\"1234/a\"><FILTER type=\"volume\" id=\"0/1\"/></TRACK>"
                     "<TRACK name=\"b\" mediaId=\"1234/b\"><FILTER type=\"volume\" id=\"0/2\"/></TRACK></EDIT>");
    auto fader = [this] (int t) { return dynamic_cast<VolumeAndPanFilter*> (trackAt (t).getPluginList().getFilters()[0]); };
    fader (0)->setVolume (0.6f);
    fader (1)->setVolume (0.3f);
    owner.selection.selectOnly (fader (0));
    owner.selection.addToSelection (fader (1));

    auto& b = dynamic_cast<VolumeAndPanFilterComponent&> (makeBlock (*fader (1)));
    auto& control = b.getFader();
    EXPECT_NEAR (control.getFaderPosition (true), 0.6f, 1.0e-4f) << "through the selection: the first's";
    EXPECT_NEAR (control.getFaderPosition (false), 0.3f, 1.0e-4f) << "painted: its own";

    const auto middle = control.getVolumeArea().getCentre().toFloat();
    juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    control.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), middle, {}, 0.0f, 0.0f, 0.0f,
                                              0.0f, 0.0f, &control, &control, juce::Time::getCurrentTime(), middle,
                                              juce::Time::getCurrentTime(), 1, false), wheel);
    EXPECT_NEAR (fader (0)->getVolume(), 0.7f, 1.0e-4f);
    const auto stepDb = VolumeAndPanFilter::positionToDecibels (0.7f) - VolumeAndPanFilter::positionToDecibels (0.6f);
    EXPECT_NEAR (fader (1)->getVolumeDb(), VolumeAndPanFilter::positionToDecibels (0.3f) + stepDb, 0.01f) << "keeps its offset";
}

// Alt on the fader takes the first selected volume-and-pan plug-in to 0 dB and moves the others
// by the same amount; with one selected it resets that one. The pan strip centres the same way.
TEST_F (FilterBlockTest, AltResetsTheFirstSelectedFaderAndMovesTheOthersAlike)
{
    openEditFromXml ("<EDIT>"
                     "<TRACK name=\"a\" mediaId=\"1234/a\"><FILTER type=\"volume\" id=\"0/1\"/></TRACK>"
                     "<TRACK name=\"b\" mediaId=\"1234/b\"><FILTER type=\"volume\" id=\"0/2\"/></TRACK>"
                     "<TRACK name=\"c\" mediaId=\"1234/c\"><FILTER type=\"volume\" id=\"0/3\"/></TRACK></EDIT>");
    auto fader = [this] (int t) { return dynamic_cast<VolumeAndPanFilter*> (trackAt (t).getPluginList().getFilters()[0]); };

    for (int numSelected : { 1, 3 })
    {
        SCOPED_TRACE (numSelected);
        const float levels[] = { -6.0f, -10.0f, -2.0f };
        const float pans[] = { 0.5f, 0.2f, -0.3f };

        for (int t = 0; t < 3; ++t)
        {
            fader (t)->setVolumeDb (levels[t]);
            fader (t)->setPan (pans[t]);
        }

        owner.selection.deselectAll();

        for (int t = 0; t < numSelected; ++t)
            owner.selection.addToSelection (fader (t));

        auto& b = dynamic_cast<VolumeAndPanFilterComponent&> (makeBlock (*fader (0)));
        b.getFader().resetToDefault();
        b.getFader().setPan (0.0f);

        EXPECT_NEAR (fader (0)->getVolumeDb(), 0.0f, 0.01f);
        EXPECT_NEAR (fader (0)->getPan(), 0.0f, 1.0e-4f);

        for (int t = 1; t < 3; ++t)
        {
            const bool moves = t < numSelected;
            EXPECT_NEAR (fader (t)->getVolumeDb(), levels[t] + (moves ? 6.0f : 0.0f), 0.01f) << t;
            EXPECT_NEAR (fader (t)->getPan(), pans[t] - (moves ? 0.5f : 0.0f), 1.0e-4f) << t;
        }

        block = nullptr;
    }
}

//==============================================================================
// The equaliser's miniature: its frequency scale runs from 20 Hz to about 20 kHz; +18 dB reaches
// the top of the square and -18 dB its bottom (clamped beyond); in the block the curve shows in
// the glow colour, and a text area of 6 pixels or less draws none.
TEST_F (FilterBlockTest, TheEqualiserBlockDrawsItsResponseIntoTheTextArea)
{
    EXPECT_FLOAT_EQ (EqComponent::frequencyAt (0.0f), 20.0f);
    EXPECT_NEAR (EqComponent::frequencyAt (100.0f), 19953.0f, 2.0f);

    struct Case { float gainDb, top; };
    const Case cases[] = { { 18.0f, 0.0f }, { 30.0f, 0.0f }, { 0.0f, 50.0f }, { -18.0f, 100.0f }, { -40.0f, 100.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.gainDb);
        auto bounds = EqComponent::createCurve ([&] (float) { return c.gainDb; }).getBounds();
        EXPECT_NEAR (bounds.getY(), c.top, 1.0e-3f);
        EXPECT_NEAR (bounds.getBottom(), 100.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getWidth(), 100.0f, 1.0e-3f);
    }

    openTracks ({ "4bandEq" });
    auto* eq = dynamic_cast<EqComponent*> (&makeBlock (filterAt (0)));
    ASSERT_NE (eq, nullptr);

    auto cyanPixelsIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;

        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                if (auto p = image.getPixelAt (x, y); p.getGreen() > p.getRed() + 60 && p.getBlue() > p.getRed() + 60)
                    ++n;

        return n;
    };

    for (int h : { 40, 12 })
    {
        SCOPED_TRACE (h);
        eq->setSize (80, h);
        EXPECT_EQ (cyanPixelsIn (fervaline_test::paintToImage (*eq), eq->getTextArea()) > 20, h == 40);
    }
}

// The level-meter block: the meter, odd and at most 25 pixels wide, in the middle of the text
// area; the meter's items open the block's menu, and its mode item reaches the meter.
TEST_F (FilterBlockTest, TheLevelMeterBlockCentresAnOddMeterAndOpensItsMenuWithTheMetersItems)
{
    openTracks ({ "level" });
    auto* b = dynamic_cast<LevelMeterFilterComp*> (&makeBlock (filterAt (0)));
    ASSERT_NE (b, nullptr);

    struct Case { int blockWidth, textWidth, meterWidth; };
    const Case cases[] = { { 38, 20, 19 }, { 78, 60, 25 }, { 29, 11, 9 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.blockWidth);
        b->setSize (c.blockWidth, 40);
        ASSERT_EQ (b->getTextArea().getWidth(), c.textWidth);
        const auto frame = b->getFrame().getBounds();
        EXPECT_EQ (frame.getWidth(), c.meterWidth);
        EXPECT_EQ (frame.getX(), b->getTextArea().getX() + (c.textWidth - c.meterWidth) / 2);
        EXPECT_EQ (frame.getHeight(), b->getTextArea().getHeight());
        EXPECT_EQ (b->getMeter().getBounds(), b->getFrame().getLocalBounds().reduced (2)) << "the meter inside its frame";
    }

    const auto menu = menuOf (*b);
    EXPECT_TRUE (menu.startsWith ("Use peak mode [")) << menu.toStdString();
    EXPECT_TRUE (menu.contains ("Reset all overload indicators [12339]\n---\nDisable [1]\n")) << menu.toStdString();

    const int rms = modelOf ([&] { juce::PopupMenu m; b->showContextMenu (m); return m; }()).getAllItemIDs()[1];
    b->performMenuItem (rms);
    EXPECT_EQ (b->getMeter().getMode(), 1);
}

// A folder's VCA block: its fader fills the text area; Alt takes every selected VCA to 0 dB (one
// or three selected, the unselected one stays); a drag sets the first and moves the others alike;
// the wheel passes to the parent while the VCA is not selected.
TEST_F (FilterBlockTest, AVcaBlocksFaderActsOnEverySelectedVca)
{
    juce::String xml ("<EDIT>");

    for (int i = 0; i < 4; ++i)
        xml << "<FOLDERTRACK name=\"f" << i << "\" mediaId=\"1234/f" << i << "\"><FILTER type=\"vca\" id=\"0/" << (i + 1) << "\"/></FOLDERTRACK>";

    openEditFromXml (xml + "</EDIT>");
    juce::Array<VcaFilter*> vcas;

    for (auto* t : collectAllTracks (*edit))
        if (auto* v = t->getPluginList().getFirstFilterOfType<VcaFilter>())
            vcas.add (v);

    auto vca = [&] (int i) { return vcas[i]; };
    ASSERT_NE (vca (3), nullptr);

    for (int numSelected : { 1, 3 })
    {
        SCOPED_TRACE (numSelected);
        const float levels[] = { -6.0f, -10.0f, -2.0f, -4.0f };

        for (int i = 0; i < 4; ++i)
            vca (i)->setVolumeDb (levels[i]);

        owner.selection.deselectAll();

        for (int i = 0; i < numSelected; ++i)
            owner.selection.addToSelection (vca (i));

        auto* b = dynamic_cast<VcaFilterComponent*> (&makeBlock (*vca (0)));
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getFader().getBounds(), b->getTextArea());

        b->getFader().setFaderPosition (decibelsToFaderPosition (-3.0f));
        EXPECT_NEAR (vca (0)->getVolumeDb(), -3.0f, 0.01f);
        EXPECT_NEAR (vca (1)->getVolumeDb(), numSelected > 1 ? -7.0f : -10.0f, 0.01f);

        b->getFader().resetToDefault();

        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (vca (i)->getVolumeDb(), i < numSelected ? 0.0f : levels[i] + (i < numSelected ? 3.0f : 0.0f), 0.01f) << i;

        block = nullptr;
    }

    owner.selection.deselectAll();
    auto& b = dynamic_cast<VcaFilterComponent&> (makeBlock (*vca (3)));
    owner.wheels = 0;
    fervaline_test::MouseDriver (b.getFader(), &services).wheel (b.getFader().getLocalBounds().getCentre().toFloat(), 0.0f, 1.0f);
    EXPECT_EQ (owner.wheels, 1);
    EXPECT_NEAR (vca (3)->getVolumeDb(), -4.0f, 0.01f);
}

//==============================================================================
// "Wrap ... in a new rack plugin" is offered for a run of selected plug-ins of one chain, named by
// how many the owner has selected, and never for a gap in the run, an empty selection or a
// plug-in inside a rack; "Save selected plugins as a preset" hands the owner's selection to the
// preset writer, which asks for the details of a preset named after them.
TEST_F (FilterBlockTest, TheRackAndPresetItemsActOnTheOwnersSelection)
{
    struct Case { std::vector<int> selected; const char* item; };
    const Case cases[] = {
        { {},        nullptr },
        { { 1 },     "Wrap this plugin in a new rack plugin [8]\n" },
        { { 0, 1 },  "Wrap these plugins in a new rack plugin [8]\n" },
        { { 0, 2 },  nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.selected.size());
        openTracks ({ "compressor", "compressor", "compressor" });
        owner.selection.deselectAll();

        for (int i : c.selected)
            owner.selection.addToSelection (&filterAt (i));

        const auto menu = menuOf (makeBlock (filterAt (1)));
        EXPECT_EQ (menu.contains ("Wrap th"), c.item != nullptr) << menu.toStdString();

        if (c.item != nullptr)
        {
            EXPECT_TRUE (menu.contains (juce::String ("Replace this plugin [7]\n") + c.item + "Delete this plugin [5]")) << menu.toStdString();
        }
    }

    // Inside a rack a block offers neither adding, replacing nor wrapping.
    owner.selection.selectOnly (&filterAt (0));
    edit->wrapSelectedFiltersInRack (owner.selection);
    auto* inside = dynamic_cast<RackFilter&> (filterAt (0)).getFiltersInRack()[0];
    owner.selection.selectOnly (inside);
    const auto inRack = menuOf (makeBlock (*inside, false));
    EXPECT_FALSE (inRack.contains ("Add new plugin") || inRack.contains ("Wrap th")) << inRack.toStdString();

    juce::SharedResourcePointer<PresetLibrary> presets;
    juce::StringArray asked;
    presets->setDetailsQuestion ([&] (PresetLibrary::Details& d) { asked.add (d.name); return false; });

    owner.selection.deselectAll();
    makeBlock (filterAt (1)).performMenuItem (9);
    EXPECT_TRUE (asked.isEmpty()) << "nothing selected, nothing to save";

    owner.selection.selectOnly (&filterAt (1));
    owner.selection.addToSelection (&filterAt (2));
    makeBlock (filterAt (1)).performMenuItem (9);
    EXPECT_EQ (asked.joinIntoString ("|"), "Plugins: Compressor, Compressor");
    presets->setDetailsQuestion ({});
}

// A rack's block: the rack colour; its menu ends with "Replace rack with plugins" and a sub-menu
// of the rack's first 100 plug-ins that selects the chosen one alone (an id past the end does
// nothing); the quick-control sub-menu has one sub-menu per plug-in inside, whose items make that
// plug-in's parameter the rack's quick control; replacing puts the plug-ins back in the chain
// when it has room for them all.
TEST_F (FilterBlockTest, ARackBlockListsItsPluginsAndActsOnThem)
{
    openTracks ({ "compressor", "testNamesakeA", "text" });
    owner.selection.selectOnly (&filterAt (0));
    owner.selection.addToSelection (&filterAt (1));
    edit->wrapSelectedFiltersInRack (owner.selection);
    owner.selection.deselectAll();

    auto* rack = dynamic_cast<RackFilter*> (&filterAt (0));
    ASSERT_NE (rack, nullptr);
    auto* b = dynamic_cast<RackFilterComponent*> (&makeBlock (*rack));
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getBlockColourVariable(), &rackFilterBackground);

    const auto inside = rack->getFiltersInRack();
    const auto menu = menuOf (*b);
    EXPECT_TRUE (menu.endsWith ("Delete this plugin [5]\n---\nReplace rack with plugins [" + juce::String (0x123465) + "]\n"
                                "Select one of the plugins in this rack >\n"
                                "  Compressor [" + juce::String (0x123400) + "]\n"
                                "  Namesake [" + juce::String (0x123401) + "]\n")) << menu.toStdString();
    EXPECT_TRUE (menu.contains ("  Compressor >\n    Threshold [" + juce::String (0x440000) + "]\n")) << menu.toStdString();
    EXPECT_TRUE (menu.contains ("  Namesake > (disabled)\n")) << "a plug-in without parameters: an empty (greyed) sub-menu";

    b->performMenuItem ((0 << 24) + 0x440000 + 3);
    EXPECT_EQ (rack->getQuickControlParameter(), inside[0]->getAutomatableParameter (3));
    EXPECT_TRUE (menuOf (*b).contains ("    Release [" + juce::String (0x440000 + 3) + "] (ticked)"));

    for (int stale : { (5 << 24) + 0x440000, (1 << 24) + 0x440000 })
    {
        b->performMenuItem (stale);
        EXPECT_EQ (rack->getQuickControlParameter(), inside[0]->getAutomatableParameter (3)) << "no such plug-in or parameter";
    }

    b->performMenuItem (0x123401);
    EXPECT_EQ (owner.selection.getSelectedObjectsOf<AudioFilter>(), juce::Array<AudioFilter*> ({ inside[1] }));
    b->performMenuItem (0x123400 + 2);
    EXPECT_EQ (owner.selection.getSelectedObjectsOf<AudioFilter>(), juce::Array<AudioFilter*> ({ inside[1] })) << "past the end";

    // 120 plug-ins: the first 100 are listed.
    auto type = rack->getRackType();

    for (int i = 0; i < 118; ++i)
    {
        juce::ValueTree state (IDs::FILTER);
        state.setProperty (IDs::type, "testNamesakeA", nullptr);
        type->addFilter (edit->getPluginCache().getOrCreateFilterFor (state), false, 0.9f, 0.5f);   // right of the first two
    }

    ASSERT_EQ (rack->getFiltersInRack().size(), 120);
    const auto big = menuOf (*b);
    EXPECT_TRUE (big.contains ("[" + juce::String (0x123400 + 99) + "]"));
    EXPECT_FALSE (big.contains ("[" + juce::String (0x123400 + 100) + "]"));

    // A chain without room for them all keeps the rack (those that did not fit would be lost).
    const auto full = typesOnA();
    b->performMenuItem (0x123465);
    EXPECT_EQ (typesOnA(), full);
    block = nullptr;

    // With room they come back in the rack's left-to-right order, in the rack's place.
    openTracks ({ "compressor", "testNamesakeA", "text" });
    owner.selection.selectOnly (&filterAt (0));
    owner.selection.addToSelection (&filterAt (1));
    edit->wrapSelectedFiltersInRack (owner.selection);
    ASSERT_EQ (typesOnA(), juce::StringArray ({ "rack", "text" }));
    makeBlock (filterAt (0)).performMenuItem (0x123465);
    EXPECT_EQ (typesOnA(), juce::StringArray ({ "compressor", "testNamesakeA", "text" }));
}

// The factory's table: each kind gets its block class and body colour variable, the first match
// deciding (an aux return is a name block in the aux colour, a patch bay its own block).
TEST_F (FilterBlockTest, EachKindGetsItsBlockAndColour)
{
    struct Case { const char* type; const std::type_info& blockClass; const juce::Colour* colour; };
    const Case cases[] = {
        { "auxreturn",     typeid (TextOnlyFilterComponent),     &auxInsertBlockColour },
        { "insert",        typeid (TextOnlyFilterComponent),     &auxInsertBlockColour },
        { "compressor",    typeid (TextOnlyFilterComponent),     &defaultBlockColour },
        { "patchbay",      typeid (PatchBayFilterComponent),     &defaultBlockColour },
        { "midipatchbay",  typeid (PatchBayFilterComponent),     &defaultBlockColour },
        { "sampler",       typeid (TextOnlyFilterComponent),     &instrumentBlockColour },
        { "text",          typeid (TextOnlyFilterComponent),     &textPluginBlockColour },
        { "auxsend",       typeid (AuxFilterComponent),          &auxInsertBlockColour },
        { "level",         typeid (LevelMeterFilterComp),        &levelMeterBlockColour },
        { "volume",        typeid (VolumeAndPanFilterComponent), &volumeAndPanBlockColour },
        { "testNamesakeA", typeid (TextOnlyFilterComponent),     &defaultBlockColour },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        openTracks ({ c.type });
        auto& b = makeBlock (filterAt (0));
        EXPECT_TRUE (typeid (b) == c.blockClass) << typeid (b).name();
        EXPECT_EQ (b.getBlockColourVariable(), c.colour);
        block = nullptr;
    }
}

// The patch bay's crossing arrows lie over the middle of its text area; a text area of 6 pixels
// or less draws none (the block then paints as a plain block of its colour).
TEST_F (FilterBlockTest, APatchBayBlockDrawsCrossingArrowsOnlyInATallEnoughTextArea)
{
    openTracks ({ "patchbay", "testNamesakeA" });
    auto& bay = makeBlock (filterAt (0), true, { 0, 0, 80, 40 });
    auto text = bay.getTextArea();
    auto image = fervaline_test::paintToImage (bay);
    const auto crossing = image.getPixelAt (text.getCentreX(), text.getCentreY());
    const auto beside = image.getPixelAt (text.getCentreX(), text.getY() + 1);
    EXPECT_GT (crossing.getBrightness(), beside.getBrightness() + 0.03f);

    bay.setSize (80, 12);
    ASSERT_LE (bay.getTextArea().getHeight(), 6);
    const auto low = fervaline_test::paintToImage (bay);
    auto plain = createFilterComponent (filterAt (1), owner.selection);
    plain->setTrack (filterAt (1).findOwningTrack());
    plain->setBounds (0, 0, 80, 12);
    const auto plainImage = fervaline_test::paintToImage (*plain);
    text = bay.getTextArea();
    EXPECT_EQ (low.getPixelAt (text.getCentreX(), text.getCentreY()), plainImage.getPixelAt (text.getCentreX(), text.getCentreY()));
}

// In MIDI learn the volume-and-pan and aux blocks stand for their track's actions, named after it.
TEST_F (FilterBlockTest, FaderAndAuxBlocksLearnUnderTheirTracksName)
{
    openTracks ({ "volume", "auxsend" });
    auto* fader = dynamic_cast<VolumeAndPanFilterComponent*> (&makeBlock (filterAt (0)));
    ASSERT_NE (fader, nullptr);
    EXPECT_EQ (fader->getAssignableName(), "Track #1: Vol/Pan");
    EXPECT_EQ (fader->getEntries().size(), 2);
    EXPECT_EQ (fader->getEntries()[0].actionID, 1800);

    auto* aux = dynamic_cast<AuxFilterComponent*> (&makeBlock (filterAt (1)));
    ASSERT_NE (aux, nullptr);
    EXPECT_EQ (aux->getAssignableName(), "Track #1: Aux");
    EXPECT_EQ (aux->getEntries()[0].actionID, 1500);

    aux->setTrack (nullptr);
    EXPECT_EQ (aux->getAssignableName(), "Aux") << "a block in no track";
}

// On a folder track "Add new plugin" offers the folder's chooser, whose one entry is the text
// plug-in; the full chooser's first entry is another type (the control).
TEST_F (FilterBlockTest, AFolderTracksBlockAddsFromTheFolderChooser)
{
    auto firstTypeOf = [this] (int kind)
    {
        auto root = createPluginChooserRoot (kind, *edit);
        PluginMenuTable table;
        createPluginMenu (*root, table);
        auto* type = table.getTypeForResult (1);
        return type != nullptr ? type->type : juce::String();
    };

    openEditFromXml ("<EDIT><FOLDERTRACK name=\"f\" mediaId=\"1234/f\"><FILTER type=\"vca\" id=\"0/1\"/></FOLDERTRACK></EDIT>");
    ASSERT_NE (firstTypeOf (0), "text") << "the full chooser's first entry would add another type";

    Track* folder = nullptr;

    for (auto* t : collectAllTracks (*edit))
        if (dynamic_cast<FolderTrack*> (t) != nullptr)
            folder = t;

    ASSERT_NE (folder, nullptr);
    auto* vca = folder->getPluginList().getFirstFilterOfType<VcaFilter>();
    ASSERT_NE (vca, nullptr);
    auto& b = makeBlock (*vca);
    ASSERT_EQ (b.getTrack(), folder);
    services.addAnswer (1);
    b.performMenuItem (10);
    EXPECT_EQ (typesOf (folder->getPluginList().getFilters()), juce::StringArray ({ "text", "vca" }));
}

// With the LFO panel's outline option on, a block whose plug-in a selected LFO modulates is
// outlined in that LFO's colour; an unselected LFO, or the option off, outlines nothing.
TEST_F (FilterBlockTest, ABlockIsOutlinedInTheColourOfASelectedLfoThatModulatesIt)
{
    openTracks ({ "compressor" });
    auto& comp = filterAt (0);
    auto* lfo = trackAt (0).addNewLFO (0, nullptr);
    ASSERT_NE (lfo, nullptr);
    lfo->colour = juce::Colour (0xff00ff00);
    comp.getAutomatableParameter (2)->setLFOSource (lfo);
    ASSERT_EQ (comp.getAutomatableParameter (2)->getLFO(), lfo);

    auto& b = makeBlock (comp, true, { 0, 0, 80, 40 });
    const juce::Point<int> edge (40, 2);   // on the arrow's top edge
    auto isGreen = [&]
    {
        b.updateColour();
        auto c = fervaline_test::paintToImage (b).getPixelAt (edge.x, edge.y);
        return c.getGreen() > 200 && c.getRed() < 120 && c.getBlue() < 120;
    };

    auto* settings = UserSettings::getInstance();
    const bool wasOn = settings->getFlagByte (LFOSelectableClass::highlightControlledPluginsFlag);

    struct Case { bool option, lfoSelected, outlined; };
    const Case cases[] = { { true, true, true }, { true, false, false }, { false, true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.option) + (c.lfoSelected ? " selected" : ""));
        settings->setFlagByte (LFOSelectableClass::highlightControlledPluginsFlag, c.option);

        if (c.lfoSelected)
            owner.selection.selectOnly (lfo);
        else
            owner.selection.deselectAll();

        EXPECT_EQ (isGreen(), c.outlined);
    }

    settings->setFlagByte (LFOSelectableClass::highlightControlledPluginsFlag, wasOn);
}
