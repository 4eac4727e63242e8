/*
 * Tests the insert's property panel from the grid cells of its rows to what its buttons, menus and
 * fields do to the selected inserts. Each test loads a track of inserts through open(), wraps some
 * of them in a selection with listOf(), and then either asks the panel class directly through
 * panelFor(), get() and set(), or builds a DeviceComp row or a whole details pane. The inserts
 * refer to devices by name, so the device list that SetUp() fills must be in place before an Edit
 * is loaded. Names missing from that list are used on purpose to get inserts without a device.
 */
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/InsertDeviceComp.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/propertypanels/InsertFilterSelectableClass.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;
using DeviceComp = InsertFilterSelectableClass::DeviceComp;
using Icon = DeviceComp::DeviceNameComp::Icon;

//==============================================================================
/** Insert panels over a device list of the test's own: wave outputs "Out 1/2" and "Out 3/4",
    a MIDI output "Synth", a wave input "In 1/2" and a MIDI input "Keys" (all enabled). */
class InsertPanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A default colour scheme, so that the colours tested at the end don't depend on what an
        // earlier test applied.
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
        // A fresh manager: one that an earlier test opened on a server rescans its lists.
        DeviceManager::resetForTests();
        devices = DeviceManager::getInstance();
        // Emptied first, so that the menu items and their ids follow from the devices added here
        // and no others.
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");
        devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Out 1/2", "JACK", 0, 1, true));
        devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Out 3/4", "JACK", 2, 3, true));
        // The MIDI devices are given a pointer to the fixture's midiPorts, which therefore has to
        // outlive them.
        devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth", 0, &midiPorts))->setEnabled (true);
        devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("in12", "In 1/2", InputDevice::waveDevice, 0, 1))->setEnabled (true);
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &midiPorts))->setEnabled (true);
    }

    void TearDown() override
    {
        // The manager may have inserts or devices selected, so the selection is dropped while they
        // still exist. It is null if the test never got as far as open().
        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        // Removes the devices while midiPorts, which the MIDI ones point to, is still there.
        devices->clearAllDevices();
        WindowTest::TearDown();
    }

    /** One track of inserts, each "out|in", plus a text plug-in at the end. */
    juce::Array<InsertFilter*> open (const juce::StringArray& inserts)
    {
        // Each entry is split at its first bar: "Out 1/2|In 1/2" names both devices, "|In 1/2"
        // leaves the send empty and "Gone|" the return.
        juce::String xml ("<EDIT><TRACK mediaId=\"1/1\">");

        for (auto& i : inserts)
            xml << "<FILTER type=\"insert\" outputDevice=\"" << i.upToFirstOccurrenceOf ("|", false, false)
                << "\" inputDevice=\"" << i.fromFirstOccurrenceOf ("|", false, false) << "\"/>";

        auto& e = openEditFromXml (xml + "<FILTER type=\"text\"/></TRACK></EDIT>");
        // The manager is tied to this Edit's view state, so each call makes a new one.
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);

        juce::Array<InsertFilter*> result;

        // Filters that aren't inserts, such as the text plug-in, are skipped; the result therefore
        // has the order and indices of the strings passed in.
        for (auto* f : collectAudioTracks (e).getFirst()->getPluginList().getFilters())
            if (auto* insert = dynamic_cast<InsertFilter*> (f))
                result.add (insert);

        return result;
    }

    static SelectableList listOf (const juce::Array<InsertFilter*>& inserts)
    {
        SelectableList list;

        for (auto* i : inserts)
            list.add (i);

        return list;
    }

    PropertyCompSet panelFor (const SelectableList& selection)
    {
        return panelClass.createPropertySet (selection);
    }

    static juce::String describeRows (const PropertyCompSet& set, int firstRow)
    {
        juce::StringArray rows;

        for (int i = firstRow; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            rows.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                      + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return rows.joinIntoString (" ");
    }

    juce::var get (const SelectableList& selection, const juce::String& id)
    {
        GetPropertyRequest r { selection, PropertyId (id), {} };
        return panelClass.getProperty (r);
    }

    // Buttons go through here as well: a press is a set with an empty value.
    void set (const SelectableList& selection, const juce::String& id, const juce::var& value)
    {
        SetPropertyRequest r { selection, PropertyId (id), value, {} };
        panelClass.setProperty (r);
    }

    SelectableClass::Registrations registrations;
    InsertFilterSelectableClass panelClass;
    DeviceManager* devices = nullptr;
    // The names in the two lists, inputs first, are those the MIDI devices in SetUp() are created
    // with.
    LoopbackMidiPortBackend midiPorts { { "Keys" }, { "Synth" } };
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (InsertPanelTest, TheRowsSitOnTheirCellsAndTheWarningShowsOnlyWithoutASendDevice)
{
    const auto inserts = open ({ "Out 1/2|In 1/2", "|In 1/2" });
    // The rows every plug-in panel shares come first. Their number is asked of the base class, so
    // that a change there doesn't upset the layout checked here.
    const auto sharedRows = AudioFilterBaseSelectableClass().createPropertySet (listOf ({ inserts[0] })).getNumComponents();
    ASSERT_GT (sharedRows, 0);

    // The send side fills columns 0 to 15 and the return side 16 to 31. Time Adjust and
    // Auto-Detect share the send half, 10 and 6 cells wide.
    const juce::String rows = "Name@0,0,16,1 Refresh Devices@16,0,8,1 Send Device@0,2,16,2 outputProps@0,4,8,1 "
                              "Return Device@16,2,16,2 inputProps@16,4,8,1 Time Adjust@0,6,10,1 Auto-Detect...@10,6,6,1";

    struct Case { const char* name; int insert; juce::String expected; };
    const Case cases[] = {
        { "with a send device", 0, rows },
        { "without",            1, rows + " warning@1,7,24,1 info@0,7,1,1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto selection = listOf ({ inserts[c.insert] });
        const auto set = panelFor (selection);
        EXPECT_EQ (describeRows (set, sharedRows), c.expected);
        EXPECT_EQ (set.getNumTabs(), 1) << "no tab of controller mappings";
    }

    EXPECT_EQ (get (listOf ({ inserts[1] }), "warning").toString(), "You must select an output device to use an insert plugin");
    EXPECT_EQ (get (listOf ({ inserts[0] }), "outputProps").toString(), "Show Device Properties");

    // With another kind of plug-in in the selection only the shared rows remain.
    auto mixed = listOf ({ inserts[0] });
    // The text plug-in that open() puts at the end of the track.
    mixed.add (collectAudioTracks (*edit).getFirst()->getPluginList().getFilters().getLast());
    EXPECT_EQ (panelFor (mixed).getNumComponents(), AudioFilterBaseSelectableClass().createPropertySet (mixed).getNumComponents());
}

// The registration: an insert selected shows its own panel in the details pane; the send
// device chosen there takes the warning away when the pane rebuilds.
TEST_F (InsertPanelTest, ASelectedInsertShowsItsPanelInTheDetailsPane)
{
    const auto inserts = open ({ "|In 1/2" });
    DetailComponentHolder holder (*manager);
    holder.setBounds (0, 0, 1100, 260);

    // Asks the holder for its panel on each call, because the pane rebuilds and a kept pointer
    // could refer to a panel that is gone. With no panel the list is empty.
    auto shownKeys = [&]
    {
        juce::StringArray keys;

        if (auto* panel = holder.getPanel())
            for (int i = 0; i < panel->getPropertySet().getNumComponents(); ++i)
                keys.add (panel->getPropertySet().getComponent (i)->getPropertyId().getText());

        return keys;
    };

    EXPECT_FALSE (shownKeys().contains ("Send Device")) << "control: nothing selected";
    manager->selectOnly (inserts[0]);
    // The pane follows the selection by way of the message loop, so the rows have to be waited
    // for.
    ASSERT_TRUE (pumpUntil ([&] { return shownKeys().contains ("Send Device"); }));
    EXPECT_TRUE (shownKeys().contains ("warning"));

    // Set on the insert itself and not through the panel: the pane has to notice the change on its
    // own.
    inserts[0]->outputDevice = "Out 1/2";
    // Both conditions are needed, since a pane that is empty in the middle of a rebuild shows no
    // warning either.
    EXPECT_TRUE (pumpUntil ([&] { return shownKeys().contains ("Send Device") && ! shownKeys().contains ("warning"); }));
}

TEST_F (InsertPanelTest, TimeAdjustReadsEarlyOrLateAndStoresOnlyFiniteNumbersInRange)
{
    const auto inserts = open ({ "Out 1/2|In 1/2", "Out 3/4|In 1/2" });
    const auto both = listOf (inserts);

    struct Case { juce::var typed; double stored; const char* text; };
    // The cases build on each other. 1000 is limited to 300, and the two inputs after it, which
    // aren't finite numbers, must leave that 300 in place.
    const Case cases[] = {
        { -12.5,  -12.5,  "-12.50 ms (Early)" },
        { 3.0,    3.0,    "+3.00 ms (Late)" },
        { 0.0,    0.0,    "0.00 ms" },
        { "7.25", 7.25,   "+7.25 ms (Late)" },
        { 1000.0, 300.0,  "+300.00 ms (Late)" },
        { "abc",  300.0,  "+300.00 ms (Late)" },       // no number: nothing stored
        { std::numeric_limits<double>::quiet_NaN(), 300.0, "+300.00 ms (Late)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toString());
        set (both, "Time Adjust", c.typed);

        for (auto* i : inserts)
            EXPECT_DOUBLE_EQ (i->manualAdjustMs.get(), c.stored);

        // The property's text is the plain number followed by the display text in quotes. For 3 ms
        // the part between the quotes is "+3.00 ms (Late)", and getDoubleValue() reads the 3 in
        // front.
        const auto value = get (both, "Time Adjust").toString();
        EXPECT_EQ (value.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false), c.text);
        EXPECT_DOUBLE_EQ (value.getDoubleValue(), c.stored);
    }

    // One gesture, one undo step.
    edit->getUndoManager().beginNewTransaction();
    // The new transaction separates this change from those of the loop, so a single undo has to
    // bring both inserts back to 300.
    set (both, "Time Adjust", 5.0);
    edit->getUndoManager().undo();
    EXPECT_DOUBLE_EQ (inserts[0]->manualAdjustMs.get(), 300.0);
    EXPECT_DOUBLE_EQ (inserts[1]->manualAdjustMs.get(), 300.0);
}

// What a device row shows for the selected inserts.
TEST_F (InsertPanelTest, ADeviceRowShowsTheSharedDeviceMultipleOrNone)
{
    // "Gone" is in no device list, so insert 3 has a name but no device, while insert 4 has no
    // name either.
    const auto inserts = open ({ "Out 1/2|In 1/2", "Out 3/4|In 1/2", "Synth|Keys", "Gone|", "|" });

    struct Case { const char* name; juce::Array<int> selected; DeviceComp::Side side; const char* text; Icon icon; };
    // Inserts without a listed device don't count when the row looks for a shared one: 3 and 1
    // together show "Out 3/4", not the text for several. When no device is left, the wording
    // follows the number of inserts selected, as in "<No output>" for 3 alone and "<No outputs>"
    // for 3 and 4.
    const Case cases[] = {
        { "one audio output",         { 0 },       DeviceComp::Side::output, "Out 1/2",             Icon::audio },
        { "a MIDI output",            { 2 },       DeviceComp::Side::output, "Synth",               Icon::midi },
        { "two outputs",              { 0, 1 },    DeviceComp::Side::output, "<Multiple outputs>",  Icon::none },
        { "one input shared",         { 0, 1 },    DeviceComp::Side::input,  "In 1/2",              Icon::audio },
        { "inputs differ",            { 0, 2 },    DeviceComp::Side::input,  "<Multiple outputs>",  Icon::none },
        { "a listed and a gone one",  { 3, 1 },    DeviceComp::Side::output, "Out 3/4",             Icon::audio },
        { "a gone device",            { 3 },       DeviceComp::Side::output, "<No output>",         Icon::none },
        { "none of several",          { 3, 4 },    DeviceComp::Side::output, "<No outputs>",        Icon::none },
        { "no input",                 { 4 },       DeviceComp::Side::input,  "<No input>",          Icon::none },
        { "no inputs",                { 3, 4 },    DeviceComp::Side::input,  "<No inputs>",         Icon::none },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Array<InsertFilter*> chosen;

        for (auto i : c.selected)
            chosen.add (inserts[i]);

        DeviceComp row (listOf (chosen), c.side);
        EXPECT_EQ (row.getNameComp().getName(), c.text);
        EXPECT_EQ (row.getNameComp().getIcon(), c.icon);
    }
}

TEST_F (InsertPanelTest, TheDeviceMenuTicksTheSharedDeviceAndItsLastItemClearsEveryInsert)
{
    const auto inserts = open ({ "Out 1/2|In 1/2", "Out 1/2|Keys", "Out 3/4|In 1/2" });
    const auto list = DeviceComp::DeviceList::fetch (DeviceComp::Side::output);
    // Wave outputs come before MIDI outputs. The menu numbers its items from 1 in this order, so
    // "Synth" is item 3 below.
    ASSERT_EQ (list.names, juce::StringArray ({ "Out 1/2", "Out 3/4", "Synth" }));

    // Lists the item ids in menu order, with a star after a ticked one.
    auto ticked = [&] (const juce::Array<InsertFilter*>& chosen)
    {
        juce::StringArray items;
        const auto menu = DeviceComp::createDeviceMenu (chosen, list, DeviceComp::Side::output);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "*" : ""));

        return items.joinIntoString (" ");
    };

    // Both inserts send to "Out 1/2", so item 1 is ticked; the next pair differs and gets no tick
    // at all.
    EXPECT_EQ (ticked ({ inserts[0], inserts[1] }), "1* 2 3 16777215");
    EXPECT_EQ (ticked ({ inserts[0], inserts[2] }), "1 2 3 16777215");

    // Through the row: a press opens the menu; dismissing it changes nothing, a choice sets
    // every selected insert, the last item clears them.
    DeviceComp row (listOf ({ inserts[0], inserts[2] }), DeviceComp::Side::output);
    // The field needs a size before it can be clicked. Of the 48 pixels of height it gets the
    // lower 24, less 2 at top and bottom and 4 at each side, which makes 4, 26, 392, 20.
    row.setBounds (0, 0, 400, 48);
    auto& field = row.getNameComp();

    struct Case { int answer; const char* first; const char* second; };
    // Run in order on the same inserts: the dismissed menu must leave the two different devices as
    // loaded, item 3 then gives both "Synth", and the last item empties both names.
    const Case cases[] = { { 0, "Out 1/2", "Out 3/4" }, { 3, "Synth", "Synth" }, { DeviceComp::noDeviceItemId, "", "" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Queued before the click, because the menu takes its answer while the click is being
        // handled.
        services.addAnswer (c.answer);
        MouseDriver (field, &services).click ({ 10.0f, 5.0f });
        EXPECT_EQ (inserts[0]->outputDevice.get(), c.first);
        EXPECT_EQ (inserts[2]->outputDevice.get(), c.second);
        EXPECT_EQ (inserts[1]->outputDevice.get(), "Out 1/2") << "not selected";
    }

    // The field sits in the bottom half of the row, inset.
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (4, 26, 392, 20));
}

TEST_F (InsertPanelTest, ShowDevicePropertiesSelectsTheDeviceOfThatSide)
{
    const auto inserts = open ({ "Out 3/4|Keys", "Nowhere|" });

    struct Case { const char* row; int insert; const char* selected; };
    // The last case names a device that isn't in the list, so there is nothing to select.
    const Case cases[] = { { "outputProps", 0, "Out 3/4" }, { "inputProps", 0, "Keys" }, { "outputProps", 1, "" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        manager->selectOnly (inserts[c.insert]);
        // Uses the manager's own list and not listOf(), since the press is expected to change what
        // that manager has selected.
        set (manager->getSelectedObjects(), c.row, {});
        auto* first = manager->getSelectedObjects().getFirst();
        // Output and input devices are tried separately. If the selected object is neither, the
        // name stays empty, which is what the last case expects.
        auto* device = dynamic_cast<OutputDevice*> (first);
        auto* input = dynamic_cast<InputDevice*> (first);
        const juce::String name = device != nullptr ? device->getName() : input != nullptr ? input->getName() : juce::String();
        EXPECT_EQ (name, c.selected);

        // An empty name alone would also fit an empty selection, so the insert itself is checked
        // too.
        if (juce::String (c.selected).isEmpty())
        {
            EXPECT_EQ (first, inserts[c.insert]) << "nothing found: the insert stays selected";
        }
    }
}

// Names are compared as they stand: a device that appears (or is renamed) after the panel was
// made shows as none until "Refresh Devices".
TEST_F (InsertPanelTest, ADeviceThatAppearsAfterLoadingShowsOnlyAfterRefreshDevices)
{
    const auto inserts = open ({ "Late Out|In 1/2" });
    const auto selection = listOf (inserts);
    // The name is kept from the Edit, but no such device existed at loading, so the type is
    // settled as none.
    ASSERT_EQ (inserts[0]->getSendDeviceType(), InsertFilter::noDevice);

    DeviceComp before (selection, DeviceComp::Side::output);
    devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Late Out", "JACK", 4, 5, true));
    // Refreshing the row only reads the insert again; it doesn't make the insert look for its
    // device anew.
    before.refresh();
    EXPECT_EQ (before.getNameComp().getName(), "<No output>");
    EXPECT_EQ (inserts[0]->getSendDeviceType(), InsertFilter::noDevice);
    EXPECT_NE (panelFor (selection).findComponent ("warning"), nullptr);

    set (selection, "Refresh Devices", {});
    EXPECT_EQ (inserts[0]->getSendDeviceType(), InsertFilter::audioDevice);
    // A new set is made because the warning row is decided when the set is created.
    const auto after = panelFor (selection);
    EXPECT_EQ (after.findComponent ("warning"), nullptr);
    auto* row = dynamic_cast<DeviceComp*> (after.findComponent ("Send Device"));
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getNameComp().getName(), "Late Out");
}

// The field's shade is the contrasting colour of the container background at 0.15 (0.3 under
// the mouse), its text that colour in full.
TEST_F (InsertPanelTest, TheNameFieldIsAShadeOfTheContrastingColour)
{
    const auto inserts = open ({ "|" });
    DeviceComp row (listOf (inserts), DeviceComp::Side::output);
    // Gives the field 292 by 20 pixels, so the point probed below is 289, 18.
    row.setBounds (0, 0, 300, 48);
    auto& field = row.getNameComp();

    const auto shade = DeviceComp::DeviceNameComp::getContrastingColour();
    // A background of brightness 0.5 or more gets black, a darker one white.
    EXPECT_EQ (shade, containerBackground.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white);

    const auto probe = PixelProbe::ofComponent (field, containerBackground);
    // The point near the bottom right corner keeps clear of the name at the other end. The mouse
    // isn't over the field, so the weaker shade of 0.15 applies.
    EXPECT_TRUE (probe.hasColourAt (field.getWidth() - 3, field.getHeight() - 2, containerBackground.overlaidWith (shade.withAlpha (0.15f))));
}

} // namespace fervaline_test
