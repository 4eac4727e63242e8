/*
 * Checks the property panels of plug-ins: which rows a selection gets, what value each row shows,
 * and how a change spreads over several selected plug-ins. The first fixture opens an Edit from
 * short XML strings and talks to the panel classes directly through createPropertySet(),
 * getProperty() and setProperty(), without building a panel on screen. The later tests drive a
 * rotary knob and the slider of a mapped parameter with simulated mouse events. The plug-in types,
 * the clipboard and the MIDI learn mode are shared by the whole process, so the first fixture
 * resets them around each test.
 */
#include "../../../fervaline_engine/model/automation/fervaline_ControllerMappingTestSupport.h"
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/AudioFilterBaseSelectableClass.h"
#include "ui/propertypanels/CircularKnob.h"
#include "ui/propertypanels/MappedParamPropertyComp.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/TextFilterSelectableClass.h"
#include "ui/propertypanels/VcaFilterSelectableClass.h"
#include "ui/propertypanels/VolumeAndPanFilterSelectableClass.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** A track of "mappable" plug-ins (three parameters each unless numParams says) named as given. */
    juce::String trackOf (const juce::String& name, juce::StringArray plugins, const juce::String& extra = {})
    {
        // An entry that begins with '<' is inserted as ready XML, and anything else is taken as
        // the name of a mappable plug-in: "one" becomes <FILTER type="mappable" name="one"/>.
        // Nothing is escaped, so names must be plain text. The track's mediaId is made from its
        // name, so different names give different ids.
        juce::String s = "<TRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\">";

        for (auto& p : plugins)
            s << (p.startsWithChar ('<') ? p : "<FILTER type=\"mappable\" name=\"" + p + "\"/>");

        return s + extra + "</TRACK>";
    }

    // The volume attribute holds a fader position and not decibels, so the level is converted
    // first. Six decimals leave a tiny rounding error, which is why later checks round or allow a
    // tolerance.
    juce::String volumeAt (float dB)
    {
        return "<FILTER type=\"volume\" volume=\"" + juce::String (decibelsToFaderPosition (dB), 6) + "\"/>";
    }

    /** The rows of a set as "key@x,y,w,h#section", in order. */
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

    // The keys keep the order of the rows in the set, so a test that joins them into one string
    // checks the order too.
    juce::StringArray keysOf (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
            keys.add (set.getComponent (i)->getPropertyId().getText());

        return keys;
    }
}

//==============================================================================
/** The program's panel classes, "mappable" test plug-ins, an Edit and a selection manager. */
class PluginPanelTest  : public WindowTest
{
protected:
    // The "mappable" type has to be registered before a test opens an Edit that uses it. The reset
    // comes first so that each test starts from a fresh list of types.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        FilterManager::resetForTests();
        FilterManager::getInstance()->addBuiltInType (std::make_unique<MappableFilterType>());
        registerPropertyPanelClasses (registrations);
    }

    void TearDown() override
    {
        // The manager exists only after open(), hence the check. It is emptied and destroyed
        // before the base fixture tears down, because open() gave it pointers to the Edit and its
        // view state.
        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        // The learn mode and the clipboard live in singletons that outlast the fixture. Without
        // this, a test that leaves them set would change the start of the next one.
        MidiLearn::getInstance()->setActive (false);
        Clipboard::getInstance()->clear();
        WindowTest::TearDown();
        FilterManager::resetForTests();
    }

    // The selection manager is created anew for each Edit, so a test may call this a second time.
    // named(), plugin() and trackNamed() look things up through the current Edit, and references
    // taken from an earlier one should not be used after the call.
    Edit& open (const juce::String& tracksXml)
    {
        auto& e = openEditFromXml ("<EDIT>" + tracksXml + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);
        return e;
    }

    Track& trackNamed (const juce::String& name) const
    {
        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == name)
                return *t;

        // The helpers that return references throw when nothing matches, since GoogleTest's ASSERT
        // macros cannot be used in a function that returns a value.
        throw std::runtime_error (("no track " + name).toStdString());
    }

    AudioFilter& plugin (const juce::String& track, int index) const
    {
        auto* f = trackNamed (track).getPluginList().getFilters()[index];

        if (f == nullptr)
            throw std::runtime_error (("no plug-in " + juce::String (index) + " on " + track).toStdString());

        return *f;
    }

    /** The mappable plug-in of that name anywhere on the Edit's tracks. */
    AudioFilter& named (const juce::String& name) const
    {
        for (auto* t : collectAllTracks (*edit))
            for (auto* f : t->getPluginList().getFilters())
                if (f->getName() == name)
                    return *f;

        throw std::runtime_error (("no plug-in " + name).toStdString());
    }

    // Replaces the selection. The plug-ins are added in the order given, and the first one is the
    // one that relative edits follow.
    void select (std::initializer_list<AudioFilter*> filters)
    {
        manager->deselectAll();

        for (auto* f : filters)
            manager->addToSelection (f);
    }

    // Selected objects that are not plug-ins are left out. The names come in selection order, so
    // an expected "b2,a2" also says that b2 was selected first.
    juce::String describeSelection() const
    {
        juce::StringArray names;

        for (auto* s : manager->getSelectedObjects())
            if (auto* f = dynamic_cast<AudioFilter*> (s))
                names.add (f->getName());

        return names.joinIntoString (",");
    }

    juce::String chainOf (const juce::String& track) const
    {
        juce::StringArray names;

        for (auto* f : trackNamed (track).getPluginList().getFilters())
            names.add (f->getName());

        return names.joinIntoString (",");
    }

    // The class is looked up by the object's type and must be one that has a property panel.
    // Anything else ends the test with an exception.
    SelectableClassWithPropertyPanel& classFor (Selectable& s) const
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&s));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    // The class of the first selected object answers for the whole list. The order of a selection
    // therefore matters, and the list must not be empty, because its first entry is dereferenced.
    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return classFor (*selection.getFirst()).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    // Buttons go through here as well: pressing "Delete" or "Save As Preset" is a set with an
    // empty value.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        classFor (*selection.getFirst()).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    PropertyCompSet rowsFor (const SelectableList& selection)
    {
        return classFor (*selection.getFirst()).createPropertySet (selection);
    }

    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (PluginPanelTest, SharedRowsFollowTheSelection)
{
    open (trackOf ("A", { "one", "two", "<FILTER type=\"mappable\" name=\"bare\" numParams=\"0\"/>",
                          "<FILTER type=\"mappable\" name=\"bare2\" numParams=\"0\"/>" })
          + trackOf ("B", { "<FILTER type=\"text\"/>", "<FILTER type=\"vca\"/>" }));

    struct Case
    {
        const char* what;
        juce::StringArray selected;
        juce::String expectedRows, deleteCaption;
    };

    // The shared rows are 8 wide from column 24, so they end at the grid's edge at 32, and they
    // stack up from the bottom: Delete in row 7, Enabled in 6, the preset button in 5 and the
    // remap switch in 4. A single plug-in has no preset button, and row 5 then stays free without
    // the remap switch moving down.
    const Case cases[] =
    {
        { "one plug-in", { "one" },
          "Delete@24,7,8,1#0 Enabled@24,6,8,1#0 Remap on Tempo Change@24,4,8,1#0", "Delete Plugin" },
        { "two plug-ins: preset row, no mappings tab", { "one", "two" },
          "Delete@24,7,8,1#0 Enabled@24,6,8,1#0 Remap on Tempo Change@24,4,8,1#0 Save As Preset@24,5,8,1#0", "Delete Plugins" },
        { "no parameters: no remap row, no tab", { "bare" }, "Delete@24,7,8,1#0 Enabled@24,6,8,1#0", "Delete Plugin" },
        { "two without parameters", { "bare", "bare2" }, "Delete@24,7,8,1#0 Enabled@24,6,8,1#0 Save As Preset@24,5,8,1#0", "Delete Plugins" },
        { "one with parameters is enough for the remap row", { "bare", "one" },
          "Delete@24,7,8,1#0 Enabled@24,6,8,1#0 Remap on Tempo Change@24,4,8,1#0 Save As Preset@24,5,8,1#0", "Delete Plugins" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SelectableList selection;

        for (auto& n : c.selected)
            selection.add (&named (n));

        EXPECT_EQ (describeRows (rowsFor (selection)), c.expectedRows);
        EXPECT_EQ (get (selection, "Delete").toString(), c.deleteCaption);
    }

    // A text and a VCA together are of two types: the shared rows (the VCA's parameter gives the remap row).
    SelectableList mixed { &plugin ("B", 0), &plugin ("B", 1) };
    EXPECT_EQ (describeRows (rowsFor (mixed)),
               "Delete@24,7,8,1#0 Enabled@24,6,8,1#0 Remap on Tempo Change@24,4,8,1#0 Save As Preset@24,5,8,1#0");

    // The caption can be asked for even though a single plug-in gets no such row: reading a
    // property does not depend on the rows that were created.
    EXPECT_EQ (get ({ &named ("one") }, "Save As Preset").toString(), "Save As Preset...");
    EXPECT_TRUE (get ({ &named ("one") }, "noMappedParamsProp").toString().startsWith ("This plugin currently has no parameters mapped"));
}

TEST_F (PluginPanelTest, APluginInsideAClipEffectGetsNoSharedRows)
{
    open (trackOf ("A", { "one" }));

    // The plug-in's state is a child of an EFFECT node, which is what marks it as part of a clip
    // effect. The parent stays in a local variable because a ValueTree child does not keep its
    // parent alive.
    juce::ValueTree effect (IDs::EFFECT);
    effect.appendChild (juce::ValueTree::fromXml ("<FILTER type=\"mappable\" name=\"inClip\"/>"), nullptr);
    auto inClip = edit->getPluginCache().getOrCreateFilterFor (effect.getChild (0));
    ASSERT_NE (inClip, nullptr);

    EXPECT_EQ (rowsFor ({ inClip.get() }).getNumComponents(), 0);
    EXPECT_EQ (rowsFor ({ inClip.get(), &named ("one") }).getNumComponents(), 0) << "the first plug-in decides";
    EXPECT_GT (rowsFor ({ &named ("one"), inClip.get() }).getNumComponents(), 0) << "control: a track plug-in first";
}

TEST_F (PluginPanelTest, EnabledShowsTheMajorityWithTiesOnAndSetsEveryPlugin)
{
    open (trackOf ("A", { "a", "b", "c", "d", "gone" }));
    auto& a = named ("a"); auto& b = named ("b"); auto& c = named ("c"); auto& d = named ("d");
    c.setEnabled (false);
    d.setEnabled (false);

    // A deleted plug-in still in the list is skipped; so is an object that is no plug-in.
    AudioFilter::Ptr gone (&named ("gone"));
    // The plug-in is switched off before it is removed. If it were still counted, the later check
    // would see two on and three off and the tie would turn into "off". The Ptr keeps the object
    // valid after it has left the chain.
    gone->setEnabled (false);
    gone->removeFilter();

    EXPECT_TRUE ((bool) get ({ &a, &b, &c, &d }, "Enabled")) << "two on, two off: a tie shows on";
    EXPECT_TRUE ((bool) get ({ &a, &b, &c, &d, gone.get() }, "Enabled")) << "the deleted one does not count";
    // One of three is on, which is less than half, so the row shows off.
    EXPECT_FALSE ((bool) get ({ &a, &c, &d }, "Enabled"));

    // The track is in the list to show that an object without an enabled state is passed over
    // while the four plug-ins are all set.
    set ({ &a, &b, &c, &d, &trackNamed ("A") }, "Enabled", false);
    EXPECT_FALSE (a.isEnabled() || b.isEnabled() || c.isEnabled() || d.isEnabled());
    set ({ &a, &c }, "Enabled", true);
    EXPECT_TRUE (a.isEnabled() && c.isEnabled());
    EXPECT_FALSE (b.isEnabled());

    // The remap switch, the same way.
    a.remapOnTempoChange = true;
    b.remapOnTempoChange = false;
    EXPECT_TRUE ((bool) get ({ &a, &b }, "Remap on Tempo Change"));
    // The order differs from the line above and one more plug-in is off, so a is the only one of
    // three with the switch on.
    EXPECT_FALSE ((bool) get ({ &b, &c, &a }, "Remap on Tempo Change"));
    set ({ &b, &c }, "Remap on Tempo Change", true);
    EXPECT_TRUE (b.remapOnTempoChange.get() && c.remapOnTempoChange.get());
    EXPECT_FALSE (d.remapOnTempoChange.get());
}

TEST_F (PluginPanelTest, MappedParametersFillFourColumnsAGridRow)
{
    open (trackOf ("A", { "<FILTER type=\"mappable\" name=\"six\" numParams=\"6\"/>" }));
    auto& six = named ("six");

    // Five of six mapped (parameter 2 is not): the rows skip it and wrap after the fourth.
    for (int i : { 0, 1, 3, 4, 5 })
        edit->getParameterControlMappings().addMapping (0x10001 + i, 1, *six.getAutomatableParameter (i));

    // The cast to a reference throws std::bad_cast if the panel class is of another kind. The
    // class belongs to the registrations and not to the Edit, so it can still be used after the
    // second open() below.
    auto& base = dynamic_cast<AudioFilterBaseSelectableClass&> (classFor (six));
    // This local variable hides the fixture's set() function for the rest of the test.
    PropertyCompSet set (SelectableList { &six });
    base.addMidiControllerMappingRows (set, { &six }, nullptr);
    // The set starts with one tab, so the mappings go into a second one. Its index is 1, which is
    // the "#1" at the end of each row below.
    EXPECT_EQ (set.getNumTabs(), 2);
    EXPECT_EQ (set.getSectionName (1), "MIDI Controller Mappings");

    juce::StringArray mapped;

    for (int i = 0; i < set.getNumComponents(); ++i)
        if (auto* row = dynamic_cast<MappedParamPropertyComp*> (set.getComponent (i).get()))
            mapped.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY)
                        + "," + juce::String (row->gridWidth) + "#" + juce::String (row->section));

    // A row's place follows from its rank among the mapped parameters and not from its parameter
    // number: x is the rank modulo 4, times 8, and y is the rank divided by 4. Param 3 has rank 2
    // and sits at x = 16, and Param 5 has rank 4 and wraps to 0,1.
    EXPECT_EQ (mapped.joinIntoString (" "), "Param 0@0,0,8#1 Param 1@8,0,8#1 Param 3@16,0,8#1 Param 4@24,0,8#1 Param 5@0,1,8#1");
    EXPECT_FALSE (keysOf (set).contains ("noMappedParamsProp"));

    // Without a mapping: the text row alone; with two selected, or no parameters: no tab at all.
    open (trackOf ("A", { "one", "two", "<FILTER type=\"mappable\" name=\"bare\" numParams=\"0\"/>" }));
    // Gives the number of tabs, a colon and then the rows. "1:" means that the call left the set
    // as it was, with its first tab and no rows.
    auto tabFor = [&] (const SelectableList& selection)
    {
        PropertyCompSet s (selection);
        base.addMidiControllerMappingRows (s, selection, nullptr);
        return juce::String (s.getNumTabs()) + ":" + describeRows (s);
    };

    EXPECT_EQ (tabFor ({ &named ("one") }), "2:noMappedParamsProp@0,0,32,8#1");
    EXPECT_EQ (tabFor ({ &named ("one"), &named ("two") }), "1:");
    EXPECT_EQ (tabFor ({ &named ("bare") }), "1:");
    EXPECT_EQ (tabFor ({ &trackNamed ("A") }), "1:") << "not a plug-in";

    // An extra component goes at the tab's top right; one that is not used is deleted.
    PropertyCompSet withExtra (SelectableList { &named ("one") });
    // The raw pointer is handed over with the call, which either puts the component into the set
    // or deletes it. Here it takes the single cell at column 31 of row 0, where the text row's
    // full width also reaches.
    base.addMidiControllerMappingRows (withExtra, { &named ("one") }, new PropertyComp ("extra", {}, {}));
    EXPECT_EQ (describeRows (withExtra), "extra@31,0,1,1#1 noMappedParamsProp@0,0,32,8#1");
    PropertyCompSet unused (SelectableList { &named ("two"), &named ("one") });
    base.addMidiControllerMappingRows (unused, unused.getSelection(), new PropertyComp ("extra", {}, {}));
    EXPECT_EQ (unused.getNumComponents(), 0);
}

//==============================================================================
TEST_F (PluginPanelTest, CopiesRunFromTheLastPluginInTrackOrderAndPasteBackInChainOrder)
{
    open (trackOf ("T1", { "a1", "a2", "a3" }) + trackOf ("T2", { "b1" }) + trackOf ("T3", {}));
    Clipboard::getInstance()->clear();

    // Lists the clipboard's entries in their stored order, by the name attribute of each plug-in's
    // XML.
    auto copiedNames = [this]
    {
        juce::StringArray names;

        for (int i = 0; i < Clipboard::getInstance()->getNumEntries(); ++i)
            names.add (Clipboard::getInstance()->getEntry (i)->getStringAttribute ("name"));

        return names.joinIntoString (",");
    };

    struct Case { const char* what; juce::StringArray selected; const char* expected; };

    // The track order is a1, a2, a3 and then b1. Read backwards, a2 and b1 give "b1,a2" whichever
    // of them was selected first, and the three of one chain give "a3,a2,a1".
    const Case cases[] =
    {
        { "track 1 then track 2", { "a2", "b1" }, "b1,a2" },
        { "track 2 then track 1", { "b1", "a2" }, "b1,a2" },
        { "one chain, out of order", { "a3", "a1", "a2" }, "a3,a2,a1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager->deselectAll();

        for (auto& n : c.selected)
            manager->addToSelection (&named (n));

        // The clipboard is not cleared between the cases, so the exact comparison also shows that
        // a copy replaces what was there.
        ASSERT_TRUE (manager->copySelected());
        EXPECT_EQ (copiedNames(), c.expected);
    }

    // Pasted onto an empty chain, the reversed entries come back in their chain order.
    manager->selectOnly (&trackNamed ("T3"));
    // The clipboard still holds "a3,a2,a1" from the last case of the table, so this check depends
    // on that case staying last.
    edit->paste (edit->getViewState(), false, true, false, 0, false, false);
    EXPECT_EQ (chainOf ("T3"), "a1,a2,a3");
}

// A paste with a plug-in inside a rack selected goes into that rack, through its editor; with a
// plug-in of a track's chain selected the panel leaves the paste to the default handling.
TEST_F (PluginPanelTest, APasteOnAPluginInARackGoesIntoTheRack)
{
    open (trackOf ("T1", { "a1" }));
    auto rack = edit->getRackList().addNewRack();
    // The plug-in is made from a state of its own that belongs to no track, and is then added to
    // the rack. The owner check makes sure the rack has really taken it before a paste is tried.
    juce::ValueTree state (IDs::FILTER);
    state.setProperty (IDs::type, "mappable", nullptr);
    auto inRack = edit->getPluginCache().getOrCreateFilterFor (state);
    ASSERT_NE (inRack, nullptr);
    rack->addFilter (inRack, false, 0.1f, 0.1f);
    ASSERT_EQ (inRack->findOwnerRackType(), rack.get());

    SelectionManager editorSelection;
    editorSelection.selectOnly (rack.get());
    // The paste reaches a rack through the selection manager of its editor. No editor is open
    // here, so the lookup answers with a local manager for this one rack and with null for any
    // other.
    RackFilterType::setRackEditorLookup ([&] (RackFilterType& r) { return &r == rack.get() ? &editorSelection : nullptr; });

    struct Case { const char* what; AudioFilter* selected; bool pasted; int inRackAfter; };
    // Both cases use the same rack, so the counts build on each other: the refused paste leaves
    // the one plug-in, and the accepted one makes it two.
    const Case cases[] = {
        { "a track's plug-in", &plugin ("T1", 0), false, 1 },
        { "a rack's plug-in",  inRack.get(),      true,  2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Clipboard::getInstance()->clear();
        Clipboard::getInstance()->addEntry (*plugin ("T1", 0).state.createXml());

        auto* panel = SelectableClass::findClassFor (c.selected);
        ASSERT_NE (panel, nullptr);
        SelectableList selected;
        selected.add (c.selected);
        // A result of false tells the caller that the panel did not take the paste.
        EXPECT_EQ (panel->pasteClipboard (selected, &edit->getViewState()), c.pasted);
        EXPECT_EQ (rack->getFilters().size(), c.inRackAfter);
    }

    // The lookup refers to the local rack and selection manager, so it is cleared before they are
    // destroyed at the end of the test.
    RackFilterType::setRackEditorLookup ({});
}

TEST_F (PluginPanelTest, SaveAsPresetStoresTheSelectedPluginsFromTheLastSelected)
{
    open (trackOf ("A", { "one", "two" }));
    juce::SharedResourcePointer<PresetLibrary> presets;
    // The presets load in the background. The count is taken after waiting for that, since
    // otherwise presets that arrive late would be mistaken for the saved one.
    ASSERT_TRUE (pumpUntil ([&] { return presets->isLoaded(); }));
    const auto before = presets->getState().getNumChildren();

    juce::String shownName;
    // This answers in place of a dialog: it records the suggested name and returns true to go on
    // with saving.
    presets->setDetailsQuestion ([&] (PresetLibrary::Details& d) { shownName = d.name; return true; });

    set ({ &named ("one"), &trackNamed ("A"), &named ("two") }, "Save As Preset", {});
    ASSERT_EQ (presets->getState().getNumChildren(), before + 1);
    // A new preset is appended, so its index equals the number of presets there were before.
    auto saved = presets->getState().getChild (before);
    EXPECT_EQ (shownName, "Plugins: two, one");
    EXPECT_EQ (saved["tags"].toString(), "Plugin");
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ (saved.getChild (0)["name"].toString(), "two");
    EXPECT_EQ (saved.getChild (1)["name"].toString(), "one");

    // Nothing but a track selected: nothing to save, no question.
    shownName = {};
    // The call is made on the class of a plug-in directly, because the fixture's set() would pick
    // the class of the first object, which is a track here.
    classFor (named ("one")).setProperty ({ { &trackNamed ("A") }, "Save As Preset", {}, {} });
    EXPECT_EQ (presets->getState().getNumChildren(), before + 1);
    EXPECT_TRUE (shownName.isEmpty());
    // The handler writes to a local string, while the library is a shared resource that may live
    // longer than this test. The handler is therefore taken out again.
    presets->setDetailsQuestion ({});
}

TEST_F (PluginPanelTest, DeletingRemovesThePluginsAndACutLeavesAVcaAlone)
{
    open ("<FOLDERTRACK name=\"F\" mediaId=\"1234/F\"><FILTER type=\"vca\"/>"
          + trackOf ("A", { "a1", "a2", "a3" }) + "</FOLDERTRACK>");

    // The "Delete" row deletes every selected plug-in.
    set ({ &named ("a1"), &named ("a3") }, "Delete", {});
    EXPECT_EQ (chainOf ("A"), "a2");

    auto& vca = plugin ("F", 0);
    ASSERT_NE (dynamic_cast<VcaFilter*> (&vca), nullptr);
    Clipboard::getInstance()->clear();

    manager->selectOnly (&vca);
    // The cut reports false and must leave both sides untouched: the VCA stays on its folder track
    // and the clipboard stays empty.
    EXPECT_FALSE (manager->cutSelected());
    EXPECT_EQ (trackNamed ("F").getPluginList().size(), 1);
    EXPECT_EQ (Clipboard::getInstance()->getNumEntries(), 0) << "a cut copies nothing either";

    // Control: the same cut takes an ordinary plug-in.
    manager->selectOnly (&named ("a2"));
    // This shows that the refusal above comes from the VCA and not from the selection or the Edit.
    EXPECT_TRUE (manager->cutSelected());
    EXPECT_EQ (chainOf ("A"), "");

    manager->selectOnly (&vca);
    manager->deleteSelected();
    EXPECT_EQ (trackNamed ("F").getPluginList().size(), 0) << "a plain delete still takes it";
}

TEST_F (PluginPanelTest, TheKeyboardMovesTheSelectionAcrossTracksAndChains)
{
    open (trackOf ("T1", { "a1", "a2", "a3" }) + trackOf ("T2", { "b1", "b2", "b3", "b4", "b5", "b6" })
          + trackOf ("T3", { "c1" }) + trackOf ("T4", {}));

    // In this table, relationship 0 is up, 1 down, 2 left, 3 right and 6 the whole chain, while 4
    // changes nothing for plug-ins.
    struct Case
    {
        const char* what;
        juce::StringArray start;
        int relationship;
        bool add;
        const char* expected;
    };

    // Moving between tracks keeps the position in the chain and limits it to the new chain's
    // length. From b6 at index 5, up reaches a track with three plug-ins, so the index becomes 2
    // and a3 is selected. From b2 at index 1, down reaches a track with one, so c1 is selected.
    // For the whole chain b2 stays first, because it was already selected, and the others follow
    // in chain order.
    const Case cases[] =
    {
        { "up from position 5 onto three plug-ins", { "b6" }, 0, false, "a3" },
        { "down, clamped to the one plug-in", { "b2" }, 1, false, "c1" },
        { "down onto an empty chain selects nothing", { "c1" }, 1, false, "" },
        { "down goes below the bottommost of two", { "a1", "b2" }, 1, false, "c1" },
        { "left", { "b3" }, 2, false, "b2" },
        { "left at the start: nothing", { "b1" }, 2, false, "b1" },
        { "right", { "b2" }, 3, false, "b3" },
        { "right at the end: nothing", { "b6" }, 3, false, "b6" },
        { "right from two tracks uses the topmost one", { "c1", "b2" }, 3, false, "b3" },
        { "adding to the selection", { "b2" }, 0, true, "b2,a2" },
        { "all of the chain", { "b2" }, 6, false, "b2,b1,b3,b4,b5,b6" },
        { "top and bottom are not the plug-ins'", { "b2" }, 4, false, "b2" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager->deselectAll();

        for (auto& n : c.start)
            manager->addToSelection (&named (n));

        SelectableClass::SelectOtherObjectsParams params;
        params.selectionManager = manager.get();
        params.items = manager->getSelectedObjects();
        params.relationship = c.relationship;
        params.addToSelection = c.add;
        // The class is that of the first selected plug-in, but the starting point of the move is
        // worked out from all items: with c1 before b2, "right" still starts from b2 on the upper
        // track.
        classFor (*params.items.getFirst()).selectOtherObjects (params);

        EXPECT_EQ (describeSelection(), c.expected);
    }
}

//==============================================================================
TEST_F (PluginPanelTest, VolumeAndPanEditTheSelectionRelativelyAndClamp)
{
    open (trackOf ("A", { volumeAt (-6.0f) }) + trackOf ("B", { volumeAt (0.0f) }) + trackOf ("C", { volumeAt (-20.0f) }));
    auto& a = dynamic_cast<VolumeAndPanFilter&> (plugin ("A", 0));
    auto& b = dynamic_cast<VolumeAndPanFilter&> (plugin ("B", 0));
    auto& c = dynamic_cast<VolumeAndPanFilter&> (plugin ("C", 0));
    // Rounding to hundredths hides the error left by the six-decimal fader positions. A level of
    // -0.001 would round to minus zero, and adding 0.0f turns that into plain zero.
    auto show = [] (float dB) { return juce::String (std::round (dB * 100.0f) / 100.0f + 0.0f, 2); };   // no "-0.00"
    // The third plug-in is always shown too, so that a change that reaches beyond the selection
    // becomes visible.
    auto levels = [&] { return show (a.getVolumeDb()) + "/" + show (b.getVolumeDb()) + "/" + show (c.getVolumeDb()); };
    auto pans = [&] { return juce::String (a.getPan(), 3) + "/" + juce::String (b.getPan(), 3); };

    select ({ &a, &b });
    const SelectableList ab { &a, &b };

    // The typed level applies to the first plug-in, and the others move by the same amount. From
    // -6 to 0 is 6 dB up, so the second goes from 0 to 6.
    set (ab, "Volume", 0.0);
    EXPECT_EQ (levels(), "0.00/6.00/-20.00") << "the second keeps its 6 dB above the first";

    // A second change of the same selection still measures from where the edit began.
    set (ab, "Volume", -3.0);
    // The edit began at -6 and 0. Typing -3 is 3 dB above the first one's start, so the second
    // goes to 0 + 3 = 3.
    EXPECT_EQ (levels(), "-3.00/3.00/-20.00");

    // A new gesture measures from the levels as they are: one changed in between is kept.
    edit->getUndoManager().beginNewTransaction();
    // The direct change has a transaction boundary on both sides, so it counts as neither part of
    // the old gesture nor part of the next. The new gesture starts from -3 and -10: typing 0 adds
    // 3 and gives -7, and typing -3 then returns both to their start.
    b.setVolumeDb (-10.0f);
    edit->getUndoManager().beginNewTransaction();
    set (ab, "Volume", 0.0);
    EXPECT_EQ (levels(), "0.00/-7.00/-20.00");
    set (ab, "Volume", -3.0);
    EXPECT_EQ (levels(), "-3.00/-10.00/-20.00");

    struct Case { const char* what; double typed; const char* expected; };

    // The fader runs from -100 to 6 dB. The cases share one gesture and run in order, so the last
    // one expects the levels that the case before it left behind.
    const Case clamps[] =
    {
        { "huge: the fader's top", 1.0e30, "6.00/6.00/-20.00" },   // the same gesture still
        { "minus huge: silence", -1.0e30, "-100.00/-100.00/-20.00" },
        { "not a number: no change", std::nan (""), "-100.00/-100.00/-20.00" },
    };

    for (auto& k : clamps)
    {
        SCOPED_TRACE (k.what);
        set (ab, "Volume", k.typed);
        EXPECT_EQ (levels(), k.expected);
    }

    EXPECT_EQ (get (ab, "Mute/Unmute").toString(), "Unmute") << "at -100 dB";

    select ({ &a, &b, &c });
    // The button sets each plug-in to 0 and does not keep offsets. A relative move from -100 to 0
    // would have pushed the third one from -20 up to the limit of 6.
    set ({ &a, &b, &c }, "Reset Volume to 0 dB", {});
    EXPECT_EQ (levels(), "0.00/0.00/0.00");
    EXPECT_TRUE (get (ab, "Volume").toString().contains ("0.00 dB")) << get (ab, "Volume").toString();
    EXPECT_EQ (get (ab, "Mute/Unmute").toString(), "Mute");

    // Pan: the same relative rule, then the snap to the centre and the limits.
    select ({ &a, &b });
    // The first plug-in is still in the centre, so the offset between the two is 0.2.
    b.setPan (0.2f);
    // The second plug-in moves by the amount typed and not by the snapped one: 0.004 snaps the
    // first to 0, while the second goes to 0.2 + 0.004 = 0.204. At 1.3 the second would reach 1.5,
    // and both stop at 1.
    const Case panCases[] =
    {
        { "the second keeps its offset", 0.5, "0.500/0.700" },
        { "near the centre snaps", 0.004, "0.000/0.204" },
        { "beyond the right end", 1.3, "1.000/1.000" },
        { "not a number", std::nan (""), "1.000/1.000" },
    };

    for (auto& k : panCases)
    {
        SCOPED_TRACE (k.what);
        set (ab, "Pan", k.typed);
        EXPECT_EQ (pans(), k.expected);
    }

    // The cases left both at 1.000, yet the second returns to 0.200. The offset is still measured
    // from where the gesture began, so hitting the limit has not lost it.
    set (ab, "Centre Panning", {});
    EXPECT_EQ (pans(), "0.000/0.200") << "the first is centred, the second keeps its offset";
    EXPECT_TRUE (get (ab, "Pan").toString().endsWith ("\"Centre\"")) << get (ab, "Pan").toString();
}

TEST_F (PluginPanelTest, TheMuteCaptionTurnsAtMinus90Decibels)
{
    open (trackOf ("A", { volumeAt (-89.0f), volumeAt (-90.0f), volumeAt (-100.0f) }));

    // The limit itself counts as muted: -89 dB still offers "Mute", while -90 and -100 offer
    // "Unmute".
    EXPECT_EQ (get ({ &plugin ("A", 0) }, "Mute/Unmute").toString(), "Mute");
    EXPECT_EQ (get ({ &plugin ("A", 1) }, "Mute/Unmute").toString(), "Unmute");
    EXPECT_EQ (get ({ &plugin ("A", 2) }, "Mute/Unmute").toString(), "Unmute");

    set ({ &plugin ("A", 0) }, "Mute/Unmute", {});
    // Muting moves the fader to the bottom of its range, so the level itself shows the muted
    // state.
    EXPECT_LE (dynamic_cast<VolumeAndPanFilter&> (plugin ("A", 0)).getVolumeDb(), -100.0f);
}

TEST_F (PluginPanelTest, VolumePanelRowsDependOnTypeAndFolder)
{
    // One volume plug-in sits on a plain track, and another on a track inside a folder that
    // carries a VCA. The row for ignoring a VCA appears for the second one.
    open (trackOf ("Top", { volumeAt (0.0f) })
          + "<FOLDERTRACK name=\"F\" mediaId=\"1234/F\"><FILTER type=\"vca\"/>" + trackOf ("In", { volumeAt (0.0f) }) + "</FOLDERTRACK>"
          + trackOf ("Notes", { "<FILTER type=\"text\" title=\"Intro\" body=\"Slow\"/>" }));

    auto& top = plugin ("Top", 0);
    auto& inside = plugin ("In", 0);
    auto& vca = plugin ("F", 0);
    auto& text = plugin ("Notes", 0);

    // The volume panel's own rows come first and the shared ones after them. The last key is the
    // text shown when a single plug-in with parameters has no controller mapped.
    EXPECT_EQ (keysOf (rowsFor ({ &top })).joinIntoString (","),
               "Volume,Reset Volume to 0 dB,Mute/Unmute,Pan,Centre Panning,Pan Law,Apply to MIDI Velocities,"
               "Enabled,Delete,Remap on Tempo Change,noMappedParamsProp");
    EXPECT_TRUE (keysOf (rowsFor ({ &inside })).contains ("Ignore VCA"));
    EXPECT_TRUE (keysOf (rowsFor ({ &top, &inside })).contains ("Ignore VCA")) << "the last plug-in on a track decides";
    EXPECT_FALSE (keysOf (rowsFor ({ &inside, &top })).contains ("Ignore VCA"));

    // A VCA has neither the pan rows nor a Delete button, and a text plug-in has its two text rows
    // and Delete but none of the other shared rows.
    EXPECT_EQ (keysOf (rowsFor ({ &vca })).joinIntoString (","),
               "Volume,Reset Volume to 0 dB,Mute/Unmute,Enabled,Remap on Tempo Change,noMappedParamsProp");
    EXPECT_EQ (keysOf (rowsFor ({ &text })).joinIntoString (","), "Name,Description,Delete");

    // Mixed types: the shared rows alone, whichever class comes first.
    EXPECT_EQ (keysOf (rowsFor ({ &top, &vca })).joinIntoString (","), "Delete,Enabled,Remap on Tempo Change,Save As Preset");
    // Both orders are checked because the class of the first plug-in builds the rows, and either
    // class has to step back to the shared ones.
    EXPECT_EQ (keysOf (rowsFor ({ &vca, &top })).joinIntoString (","), "Delete,Enabled,Remap on Tempo Change,Save As Preset");

    // Switches, pan law and the text rows, with the Edit's undo.
    set ({ &inside }, "Ignore VCA", true);
    EXPECT_TRUE (dynamic_cast<VolumeAndPanFilter&> (inside).isIgnoringVca());
    EXPECT_TRUE ((bool) get ({ &inside }, "Ignore VCA"));

    // The stored number is one less than the index in the list: entry 0, the default, is stored as
    // -1, and entry 1 as 0.
    const auto laws = getPanLawChoices (true);
    EXPECT_EQ (get ({ &top }, "Pan Law").toString(), laws[1]) << "stored 0";
    set ({ &top }, "Pan Law", laws[0]);
    EXPECT_EQ ((int) top.state[IDs::panLaw], -1) << "the default entry";
    // A text that is not in the list must leave the stored law as it was.
    set ({ &top }, "Pan Law", "no such law");
    EXPECT_EQ ((int) top.state[IDs::panLaw], -1);

    EXPECT_EQ (get ({ &text }, "Name").toString(), "Intro");
    EXPECT_EQ (get ({ &text }, "Description").toString(), "Slow");
    // The new transaction separates the rename from the changes before it, so one undo brings back
    // the old title alone.
    edit->getUndoManager().beginNewTransaction();
    set ({ &text }, "Name", "Verse");
    EXPECT_EQ (text.getName(), "Verse");
    edit->getUndoManager().undo();
    EXPECT_EQ (text.getName(), "Intro");
}

TEST_F (PluginPanelTest, TheEngineVolumeCommandsReachThePanels)
{
    open (trackOf ("A", { volumeAt (-6.0f) }) + "<FOLDERTRACK name=\"F\" mediaId=\"1234/F\"><FILTER type=\"vca\" volume=\""
          + juce::String (decibelsToFaderPosition (-12.0f), 6) + "\"/>" + trackOf ("In", {}) + "</FOLDERTRACK>");

    auto& vol = plugin ("A", 0);
    auto& vca = plugin ("F", 0);

    // Volume and pan are separate interfaces that a panel class may implement, and a cast finds
    // out which it has. The VCA's class has the volume one but, as checked further down, not the
    // pan one.
    auto* withVolume = dynamic_cast<SelectableClassWithVolume*> (SelectableClass::findClassFor (&vca));
    ASSERT_NE (withVolume, nullptr);
    EXPECT_NEAR (withVolume->getVolumeDb ({ &vca }), -12.0f, 0.01f);
    // The plug-in stands at -6 dB, but the VCA's class passes over a plug-in of another type and
    // answers with 0.
    EXPECT_EQ (withVolume->getVolumeDb ({ &vol }), 0.0f) << "not a VCA";
    withVolume->setVolumeDb ({ &vca }, 3.0f, nullptr);
    EXPECT_NEAR (dynamic_cast<VcaFilter&> (vca).getVolumeDb(), 3.0f, 0.01f);

    auto* withPan = dynamic_cast<SelectableClassWithPan*> (SelectableClass::findClassFor (&vol));
    ASSERT_NE (withPan, nullptr);
    EXPECT_EQ (dynamic_cast<SelectableClassWithPan*> (SelectableClass::findClassFor (&vca)), nullptr);
    withPan->setPan ({ &vol }, -0.5f, nullptr);
    EXPECT_FLOAT_EQ (withPan->getPan ({ &vol }), -0.5f);
    withPan->centrePan ({ &vol });
    EXPECT_FLOAT_EQ (withPan->getPan ({ &vol }), 0.0f);
}

//==============================================================================
TEST (CircularKnob, PointsAtTheMouseOverA252DegreeTrack)
{
    CircularKnob knob (0.0f, 1.0f, "tip");
    knob.setBounds (0, 0, 100, 100);   // centre (50, 50), radius 44

    struct Case { const char* what; juce::Point<float> at; float expected; };

    // The track covers 1.4 pi, from 0.8 pi to 2.2 pi, measured clockwise from 3 o'clock. 12
    // o'clock is at 1.5 pi, so its value is (1.5 - 0.8) / 1.4 = 0.5. 3 o'clock counts as 2 pi and
    // gives 1.2 / 1.4, and 9 o'clock is at pi and gives 0.2 / 1.4. In the gap at the bottom the
    // nearer end of the track wins.
    const Case cases[] =
    {
        { "12 o'clock", { 50, 10 }, 0.5f },
        { "3 o'clock", { 95, 50 }, 1.2f / 1.4f },
        { "9 o'clock", { 5, 50 }, 0.2f / 1.4f },
        { "the gap, left of the bottom", { 45, 95 }, 0.0f },
        { "the gap, right of the bottom", { 55, 95 }, 1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // None of the cases expects 0.3, so a drag that did nothing would fail in each of them.
        knob.setValue (0.3f);
        MouseDriver (knob).dragFromTo ({ 70, 70 }, c.at, 1);
        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-5f);
    }

    knob.setValue (0.5f);
    EXPECT_EQ (knob.getValueText(), "0.50");

    // Within 4 pixels of the centre nothing changes; just beyond, it does.
    MouseDriver (knob).dragFromTo ({ 50, 50 }, { 53, 52 }, 1);
    // The point (53, 52) is about 3.6 pixels from the centre, where a small movement would swing
    // the angle wildly.
    EXPECT_EQ (knob.getValue(), 0.5f);
    MouseDriver (knob).dragFromTo ({ 50, 50 }, { 50, 45 }, 1);
    // Five pixels straight up points at 12 o'clock, whose value is the 0.5 the knob already had.
    // The next drag, to the right, is the one that shows a change.
    EXPECT_NEAR (knob.getValue(), 0.5f, 1.0e-5f);
    MouseDriver (knob).dragFromTo ({ 50, 50 }, { 55, 50 }, 1);
    EXPECT_NEAR (knob.getValue(), 1.2f / 1.4f, 1.0e-5f) << "control: 5 pixels out it turns";

    // The pointer's angle from the positive x axis, clockwise.
    constexpr float pi = juce::MathConstants<float>::pi;
    // The angle is 0.8 pi + 1.4 pi times the value's share of the range: 0 gives 0.8 pi, 0.5 gives
    // 1.5 pi and 1 gives 2.2 pi.
    const std::pair<float, float> angles[] = { { 0.0f, 0.8f * pi }, { 0.5f, 1.5f * pi }, { 1.0f, 2.2f * pi } };

    for (auto [v, angle] : angles)
    {
        knob.setValue (v);
        EXPECT_NEAR (knob.getPointerAngle(), angle, 1.0e-5f) << v;
    }
}

TEST (CircularKnob, DoubleClickGivesZeroWithinTheRangeAndAnEmptyRangeStaysFinite)
{
    CircularKnob oneToTen (1.0f, 10.0f, {});
    oneToTen.setBounds (0, 0, 60, 60);
    oneToTen.setValue (7.0f);
    oneToTen.mouseDoubleClick (MouseDriver (oneToTen).makeEvent ({ 30, 10 }));
    // Zero lies outside 1 to 10, so the double click gives the nearest value in the range, which
    // is 1.
    EXPECT_EQ (oneToTen.getValue(), 1.0f);

    CircularKnob bipolar (-24.0f, 24.0f, {});
    // This knob is given no bounds, because the reset does not depend on its size or on the place
    // of the click.
    bipolar.setValue (12.0f);
    bipolar.mouseDoubleClick (MouseDriver (bipolar).makeEvent ({ 0, 0 }));
    EXPECT_EQ (bipolar.getValue(), 0.0f);

    bipolar.setValue (std::nanf (""));
    EXPECT_EQ (bipolar.getValue(), 0.0f) << "not a number is ignored";

    // With both ends at 3, turning a value into a share of the range would divide by zero. The
    // value has to stay at 3 and the angle has to stay finite, whatever is set or dragged.
    CircularKnob empty (3.0f, 3.0f, {});
    empty.setBounds (0, 0, 60, 60);
    empty.setValue (5.0f);
    EXPECT_EQ (empty.getValue(), 3.0f);
    EXPECT_TRUE (std::isfinite (empty.getPointerAngle()));
    MouseDriver (empty).dragFromTo ({ 40, 40 }, { 30, 5 }, 1);
    EXPECT_EQ (empty.getValue(), 3.0f);
}

TEST (CircularKnob, ThePointerIsDrawnAtTwelveOClockForTheMiddleValue)
{
    applyColourScheme (ColourScheme());
    CircularKnob knob (0.0f, 1.0f, {});
    knob.setBounds (0, 0, 100, 100);

    // On the line above the centre the pointer crosses the track; 8 pixels aside only the track is.
    auto pointerShows = [&] (float value)
    {
        knob.setValue (value);
        auto probe = PixelProbe::ofComponent (knob, containerBackground);
        // The centre is at (50, 50), so both points lie 25 pixels above it and nearly the same
        // distance from it. The knob's round shape looks alike at both, and a difference in
        // brightness of more than 0.1 can come from the pointer.
        const auto onLine = probe.getPixel (50, 25), aside = probe.getPixel (58, 25);
        return std::abs (onLine.getPerceivedBrightness() - aside.getPerceivedBrightness()) > 0.1f;
    };

    EXPECT_TRUE (pointerShows (0.5f));
    EXPECT_FALSE (pointerShows (0.0f)) << "control: the pointer elsewhere";
}

//==============================================================================
class MappedParamSliderTest  : public ControllerMappingTest
{
protected:
    // The single track carries one mappable plug-in with its default parameters, which the tests
    // reach as mappables()[0].
    void SetUp() override
    {
        ControllerMappingTest::SetUp();
        open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\"><FILTER type=\"mappable\" name=\"Synth\"/></TRACK></EDIT>");
        services.setActiveEdit (edit.get());
    }
};

TEST_F (MappedParamSliderTest, FineDragsCancelsAndRanges)
{
    auto* level = mappables()[0]->param (1);   // 0..1
    auto* pan = mappables()[0]->param (0);     // -1..1

    struct Case
    {
        const char* what;
        AutomatableParameter* parameter;
        float startValue;
        juce::ModifierKeys modifiers;
        std::vector<juce::Point<float>> path;   // the press, then the drags
        float expected;
    };

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // The bar is 200 pixels wide, so a plain drag to x = 150 gives 150 / 200 = 0.75. A fine drag
    // of one pixel moves 0.5 / 40000 of the range, and a jump of ten pixels moves 98 times that,
    // so the movement grows faster than the distance. The press is at y = 10: at y = 90 the drag
    // still follows the mouse with 152 / 200 = 0.76, and at y = 91 it is cancelled. The pan range
    // is 2 wide, which doubles its step.
    const Case cases[] =
    {
        { "fine: one pixel", level, 0.5f, shift, { { 100, 10 }, { 101, 10 } }, 0.5f + 0.5f / 40000.0f },
        { "fine: a ten-pixel jump", level, 0.5f, ctrl, { { 100, 10 }, { 110, 10 } }, 0.5f + 98.0f * 0.5f / 40000.0f },
        { "fine: to the left", level, 0.5f, shift, { { 100, 10 }, { 99, 10 } }, 0.5f - 0.5f / 40000.0f },
        { "plain: the mouse's share", level, 0.5f, {}, { { 100, 10 }, { 150, 10 } }, 0.75f },
        { "plain: limited to the bar", level, 0.5f, {}, { { 100, 10 }, { 260, 10 } }, 1.0f },
        { "80 pixels below: still dragging", level, 0.25f, {}, { { 50, 10 }, { 150, 10 }, { 152, 90 } }, 0.76f },
        { "81 pixels below: the value at the press", level, 0.25f, {}, { { 50, 10 }, { 150, 10 }, { 152, 91 } }, 0.25f },
        { "pan, fine from the centre: just right of it", pan, 0.0f, shift, { { 100, 10 }, { 101, 10 } }, 2.0f * 0.5f / 40000.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The start value is set before the slider is built and pressed, since a cancelled drag
        // has to return to it.
        c.parameter->applyNewValue (c.startValue, false);
        MappedParamPropertyComp::MappedParamSlider slider (c.parameter);
        slider.setBounds (0, 0, 200, 20);

        MouseDriver mouse (slider);
        mouse.down (c.path.front(), c.modifiers);

        for (size_t i = 1; i < c.path.size(); ++i)
            mouse.drag (c.path[i]);

        mouse.up (c.path.back());
        // The tolerance is well below the smallest step tested, 0.5 / 40000 = 0.0000125, so a fine
        // drag that did nothing would still fail.
        EXPECT_NEAR (c.parameter->getCurrentValue(), c.expected, 2.0e-6f);
    }

    // The last case moved the pan by only 0.000025. It has to stay off the centre, so a fine drag
    // is not pulled back to 0.
    EXPECT_GT (pan->getCurrentValue(), 0.0f);
    EXPECT_TRUE (MappedParamPropertyComp::MappedParamSlider (level).getText().startsWith ("Param 1: "));
}

TEST_F (MappedParamSliderTest, AnEmptyRangeNeverDividesByZero)
{
    AutomatableParameter::Ptr flat (new AutomatableParameter ("flat", "Flat", *mappables()[0], { 2.0f, 2.0f }));
    MappedParamPropertyComp::MappedParamSlider slider (flat);
    slider.setBounds (0, 0, 200, 20);

    // The value's share of the range would be 0 / 0 here, and the slider has to answer with 0. The
    // drag below then has to leave the parameter at the only value in its range.
    EXPECT_EQ (slider.getProportion(), 0.0f);
    MouseDriver (slider).dragFromTo ({ 10, 10 }, { 150, 10 }, 2);
    EXPECT_EQ (flat->getCurrentValue(), 2.0f);
    EXPECT_TRUE (std::isfinite (slider.getShownProportion()));
}

TEST_F (MappedParamSliderTest, ShiftClickingAnAssignmentRemovesItWhileLearning)
{
    auto* param = mappables()[0]->param (1);
    mappings().addMapping (0x10007, 1, *param);

    MappedParamPropertyComp row ("Param 1", {}, {}, param);
    row.setBounds (0, 0, 300, 24);
    ASSERT_NE (row.getMidiLearnControl(), nullptr);
    // The box is worked out by the control's own layout function for a row with one assignment, so
    // the click follows the layout if it changes.
    const auto box = MidiLearnControl::getBoxes (row.getLocalBounds(), 1)[0].getCentre().toFloat();

    // The lookup writes the found channel and controller into these. The test uses just its
    // result, which tells whether a mapping exists.
    int channel = 0, controller = 0;
    MouseDriver (row).click (box, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (mappings().getParameterMapping (*param, channel, controller)) << "not learning: nothing is drawn to click";

    MidiLearn::getInstance()->setActive (true);
    MouseDriver (row).click (box);
    EXPECT_TRUE (mappings().getParameterMapping (*param, channel, controller)) << "control: a plain click keeps it";

    // Removal needs both the learn mode and the shift key. The two clicks before this one each
    // lacked one of them.
    MouseDriver (row).click (box, juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (mappings().getParameterMapping (*param, channel, controller));

    MappedParamPropertyComp withoutParameter ("None", {}, {}, nullptr);
    EXPECT_EQ (withoutParameter.getMidiLearnControl(), nullptr);
    // A row without a parameter has no learn control, and the click has nothing to act on. The
    // check is that it passes without a crash.
    MouseDriver (withoutParameter).click ({ 5, 5 }, juce::ModifierKeys::shiftModifier);
}

} // namespace fervaline_test
