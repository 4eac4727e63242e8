/*
 * Checks the panel rows, the program selector and the mirror drop target of hosted plug-ins, with
 * an Edit opened from XML text. The fixture registers the panel classes and two plug-in
 * descriptions before it opens that Edit. The row tests then look up the class that serves a
 * selected plug-in and build, read and write its rows through that class, while the program and
 * drop tests construct their component directly on a plug-in. The plug-in manager is one shared
 * instance, so it is reset both before and after a test.
 */
#include "../support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/plugins/FilterDragSource.h"
#include "ui/propertypanels/MasterPluginDropTarget.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/VSTPluginSelectableClass.h"
#include "ui/propertypanels/VSTProgramComponent.h"
#include "ui/propertypanels/VSTProgramHolder.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    juce::String describeRows (const PropertyCompSet& set)
    {
        juce::StringArray rows;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            rows.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                      + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight) + "#" + juce::String (row->section));
        }

        return rows.joinIntoString (" ");
    }

    /** A plug-in block's drag as FilterComponent::DragSource makes it: with a modifier held the
        block hands a new copy to targets that allow one. */
    struct BlockDrag  : public FilterDragSource
    {
        BlockDrag (AudioFilter& f, bool modifierHeld)  : filter (&f), copying (modifierHeld) {}

        AudioFilter::Ptr getFilter (Edit& edit, int, bool allowCopy) override
        {
            // Both conditions are needed for a copy: a target that passes allowCopy as false gets
            // the dragged filter itself even while the modifier is held.
            if (! allowCopy || ! copying)
                return filter;

            // The state is duplicated and given new IDs before the cache is asked for a filter, so
            // the request is for a plug-in of its own and not for the dragged one.
            auto copy = filter->state.createCopy();
            FilterManager::assignNewIDsToFilterTree (copy, nullptr);
            return edit.getPluginCache().getOrCreateFilterFor (copy);
        }

        bool isCopying() override   { return copying; }

        AudioFilter::Ptr filter;
        bool copying;
    };
}

//==============================================================================
/** Two tracks each holding the real test gain (VST3, four programs), one of them also a module
    that is known but cannot load here (format "VST"), and the panel classes. */
class VSTPluginPanelTest  : public WindowTest
{
protected:
    // The order matters: the manager is reset and initialised before its known list is filled, and
    // the Edit that uses both descriptions is opened last. A failed assertion here keeps the test
    // body from running.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        FilterManager::resetForTests();
        FilterManager::getInstance()->initialise();
        registerPropertyPanelClasses (registrations);

        gain = TestPluginBundles::describe (TestPluginBundles::gain());
        ASSERT_EQ (gain.name, "FvTest Gain");
        juce::PluginDescription unloadable;
        unloadable.name = "Fake Synth";
        unloadable.pluginFormatName = "VST";
        unloadable.fileOrIdentifier = "/nowhere/Fake Synth.so";
        unloadable.uniqueId = 0x1234;

        auto& known = FilterManager::getInstance()->getKnownPluginList();
        known.addType (gain);
        known.addType (unloadable);

        // The XML header is left out because this text is pasted inside a TRACK element, where an
        // XML declaration is not allowed.
        auto xml = [] (const juce::PluginDescription& d)
        {
            return VSTPlugin::createState (d).toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        };

        openEditFromXml ("<EDIT><TRACK mediaId=\"1/1\" name=\"A\">" + xml (gain) + xml (unloadable) + "</TRACK>"
                         "<TRACK mediaId=\"1/2\" name=\"B\">" + xml (gain) + "</TRACK></EDIT>");
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        FilterManager::resetForTests();
    }

    // The index counts within the named track's plug-in list: on "A", 0 is the gain and 1 the
    // module that cannot load; on "B" there is just 0. The cast is to a reference, so a filter of
    // another type throws instead of giving null.
    VSTPlugin& plugin (const juce::String& track, int index) const
    {
        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == track)
                return dynamic_cast<VSTPlugin&> (*t->getPluginList().getFilters()[index]);

        throw std::runtime_error ("no track");
    }

    SelectableClassWithPropertyPanel& classFor (Selectable& s) const
    {
        return dynamic_cast<SelectableClassWithPropertyPanel&> (*SelectableClass::findClassFor (&s));
    }

    // The first selected object decides which class builds the rows, but the class receives the
    // whole selection. The selection must therefore not be empty.
    PropertyCompSet rowsFor (const SelectableList& selection)
    {
        return classFor (*selection.getFirst()).createPropertySet (selection);
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return classFor (*selection.getFirst()).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    // Passes the whole selection on, so one call can change several plug-ins, as the "Wet" check
    // with two gains does.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        classFor (*selection.getFirst()).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    SelectableClass::Registrations registrations;
    // Kept after SetUp because tests also build new plug-in states and the expected preset title
    // from it.
    juce::PluginDescription gain;
};

//==============================================================================
TEST_F (VSTPluginPanelTest, TheRowsFollowThePluginsState)
{
    auto& a = plugin ("A", 0);
    auto& b = plugin ("B", 0);
    auto& unloadable = plugin ("A", 1);
    ASSERT_NE (a.getInstanceWrapper(), nullptr);
    ASSERT_EQ (a.getNumPrograms(), 4);
    ASSERT_EQ (unloadable.getInstanceWrapper(), nullptr);
    ASSERT_TRUE (a.acceptsSidechain());     // its side-chain bus starts off

    const juce::String loaded = "PW@31,0,1,1#0 Program@0,0,16,1#0 Preset@0,1,8,1#0 M@0,6,8,2#0 Wet@20,0,12,1#0 Dry@20,1,12,1#0 "
                                "Sidechain Source@24,4,7,1#0 Sidechain Routing@31,4,1,1#0 "
                                "Remap on Tempo Change@24,5,8,1#0 Enabled@24,6,8,1#0 Delete@24,7,8,1#0";

    // Grid positions start again in section 1, and the id PW occurs once in each section.
    EXPECT_EQ (describeRows (rowsFor ({ &a })), loaded + " PW@31,0,1,1#1 noMappedParamsProp@0,0,32,8#1");

    // The source row switches the module's side-chain bus on with the choice, and off again.
    EXPECT_EQ (get ({ &a }, "Sidechain Source").toString(), "<none>");
    // The value set is the numbered choice, "2. B", while the value read back is the bare track
    // name, "B". With the source chosen the module reports 4 input channels, and 2 once it is
    // cleared.
    set ({ &a }, "Sidechain Source", "2. B");
    EXPECT_EQ (get ({ &a }, "Sidechain Source").toString(), "B");
    EXPECT_EQ (a.getInputChannelNames().size(), 4);
    set ({ &a }, "Sidechain Source", "<none>");
    EXPECT_EQ (a.getInputChannelNames().size(), 2);
    EXPECT_EQ (describeRows (rowsFor ({ &unloadable })), "error_@0,1,32,3#0 Delete@0,6,8,1#0");
    EXPECT_EQ (get ({ &unloadable }, "error_").toString(), "ERROR! - This plugin couldn't be loaded!");
    EXPECT_EQ (describeRows (rowsFor ({ &a, &b })), "Delete@24,7,8,1#0 Enabled@24,6,8,1#0 Remap on Tempo Change@24,4,8,1#0 "
                                                     "Save As Preset@24,5,8,1#0") << "two: the shared rows";

    // Mirroring another gain adds the row that ends it, and the row ends it.
    ASSERT_TRUE (a.setMirroredFilter (&b));
    EXPECT_TRUE (describeRows (rowsFor ({ &a })).contains ("Stop Mirroring@0,7,8,1#0"));
    // This row acts as a button: an empty value is enough to trigger it.
    set ({ &a }, "Stop Mirroring", {});
    EXPECT_EQ (a.getMirroredFilter(), nullptr);
    EXPECT_FALSE (describeRows (rowsFor ({ &a })).contains ("Stop Mirroring"));

    // The preset row is titled after the module.
    auto rows = rowsFor ({ &a });
    EXPECT_EQ (VSTPluginSelectableClass::getPresetRowTitle (a), "PLUGIN_ID_" + gain.createIdentifierString());

    // Wet and dry: the gain with its level in dB; one setter for every selected gain.
    set ({ &a, &b }, "Wet", 0.5f);
    EXPECT_FLOAT_EQ (a.getWetLevelParameter()->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ (b.getWetLevelParameter()->getCurrentValue(), 0.5f);
    // The text joins the gain and its level: 20 * log10 (0.5) is about -6.02 dB.
    EXPECT_EQ (get ({ &a }, "Wet").toString(), "0.5\"-6.02 dB\"");
    set ({ &a }, "Enabled", false);
    EXPECT_FALSE (a.isEnabled());
    EXPECT_FALSE ((bool) get ({ &a }, "Enabled"));
}

TEST_F (VSTPluginPanelTest, InAClipEffectTheChainRowsGo)
{
    // The parent's type is what sets this plug-in apart from one on a track. A ValueTree child
    // does not keep its parent alive, so this variable has to last until the rows have been built.
    juce::ValueTree effect (IDs::EFFECT);
    effect.appendChild (VSTPlugin::createState (gain), nullptr);
    auto inClip = edit->getPluginCache().getOrCreateFilterFor (effect.getChild (0));
    ASSERT_NE (inClip, nullptr);
    ASSERT_NE (dynamic_cast<VSTPlugin&> (*inClip).getInstanceWrapper(), nullptr);

    // Compared with the gain on a track, M, both side-chain rows, "Remap on Tempo Change",
    // "Enabled" and "Delete" are missing.
    EXPECT_EQ (describeRows (rowsFor ({ inClip.get() })),
               "PW@31,0,1,1#0 Program@0,0,16,1#0 Preset@0,1,8,1#0 Wet@20,0,12,1#0 Dry@20,1,12,1#0 "
               "PW@31,0,1,1#1 noMappedParamsProp@0,0,32,8#1");
}

TEST_F (VSTPluginPanelTest, ProgramKeysAndMenu)
{
    auto& a = plugin ("A", 0);
    VSTProgramComponent programs (a);

    struct Case { const char* what; int from; juce::KeyPress key; int expected; bool consumed; };
    const Case cases[] =
    {
        { "down",                1, juce::KeyPress (juce::KeyPress::downKey), 2, true },
        { "up",                  2, juce::KeyPress (juce::KeyPress::upKey),   1, true },
        { "up from the first",   0, juce::KeyPress (juce::KeyPress::upKey),   0, true },
        { "home",                3, juce::KeyPress (juce::KeyPress::homeKey), 0, true },
        { "end: the last",       0, juce::KeyPress (juce::KeyPress::endKey),  3, true },
        { "other keys pass",     2, juce::KeyPress ('a'),                     2, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Sets the starting program afresh, so a case does not depend on where the one before it
        // ended. Programs count from 0, so the four run from 0 to 3.
        a.setCurrentProgram (c.from, false);
        EXPECT_EQ (programs.keyPressed (c.key), c.consumed);
        EXPECT_EQ (a.getCurrentProgram(), c.expected);
    }

    // The key function does not know the number of programs: End gives 99999 here, yet the End
    // case above lands on 3, so the limit is applied after it.
    EXPECT_EQ (VSTProgramComponent::getProgramForKey (juce::KeyPress (juce::KeyPress::endKey), 0), 99999);
    programs.refresh();
    // The last case left program index 2 selected, and the shown text counts from 1, hence "3".
    EXPECT_EQ (programs.getShownText(), "3 - Minus 12");

    juce::StringArray items;
    const auto menu = programs.createMenu();

    // The iterator walks the items of the menu it is given, so the menu is held in a variable for
    // the whole loop.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? juce::String ("---")
                                            : juce::String (it.getItem().itemID) + ":" + it.getItem().text + (it.getItem().isTicked ? "*" : ""));

    EXPECT_EQ (items.joinIntoString (" | "), "99999:Rename Current Program... | --- | 1:1 - Unity | 2:2 - Minus 6 | 3:3 - Minus 12* | 4:4 - Plus 6");

    // Item IDs are the program index plus one, because a popup menu returns 0 when it is
    // dismissed. Item 2 therefore selects program 1.
    programs.handleMenuResult (2);
    EXPECT_EQ (a.getCurrentProgram(), 1);
    programs.handleMenuResult (0);
    EXPECT_EQ (a.getCurrentProgram(), 1) << "dismissed";

    // The answer is queued first, since handling the rename item is what brings up the text box.
    services.addTextAnswer ("   ");
    programs.handleMenuResult (VSTProgramComponent::renameItemID);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "textEntry");
    EXPECT_EQ (services.getShownItems().back().title, "Rename VST Program");
}

TEST_F (VSTPluginPanelTest, ADroppedBlockIsMirroredItselfWithOrWithoutAModifier)
{
    auto& a = plugin ("A", 0);
    auto& b = plugin ("B", 0);
    auto& unloadable = plugin ("A", 1);
    MasterPluginDropTarget target (a);
    EXPECT_EQ (target.getText(), "Drag-and-drop a plugin here to make this plugin mirror its parameters");

    struct Case { const char* what; AudioFilter* dragged; bool modifier; bool mirrors; };
    const Case cases[] =
    {
        { "plain drag",                  &b,          false, true },
        { "modifier held: still itself", &b,          true,  true },
        { "another kind is refused",     &unloadable, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Two cases in a row drag the same plug-in, so without this reset the second could pass on
        // the first one's mirror.
        a.setMirroredFilter (nullptr);
        BlockDrag drag (*c.dragged, c.modifier);

        // With the modifier held, BlockDrag would hand over a copy if the target allowed one. The
        // pointer check below passes in that case only if the target asked for the filter without
        // allowing a copy.
        EXPECT_EQ (target.mirrorDropped (drag), c.mirrors);
        EXPECT_EQ (a.getMirroredFilter(), c.mirrors ? c.dragged : nullptr) << "never a copy that dies with the drop";
    }

    // Control: a drop allowed to copy would take a new plug-in, not b.
    BlockDrag copying (b, true);
    // Uses the same kind of drag as the modifier case, but with allowCopy true, to show that
    // BlockDrag really can produce a different plug-in.
    auto copy = copying.getFilter (a.edit, 0, true);
    EXPECT_NE (copy.get(), &b);

    a.setMirroredFilter (&b);
    EXPECT_TRUE (target.getText().startsWith ("This plugin is currently mirroring:\r\n"));
}

} // namespace fervaline_test
