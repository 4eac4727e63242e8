/*
 * Exercises the panel classes of MIDI and wave devices: it builds their rows, sets values by
 * property name and reads the result back from the device, the row text or the saved settings. The
 * fixture registers the program's own panel classes, empties the shared DeviceManager around each
 * test and adds devices under fresh names. Its get(), set() and rowsFor() look the class up from
 * the object, so a test names a device and never the class behind it. Menus and questions are
 * answered ahead of time: services.addAnswer() must come before the set() that opens the menu, and
 * services.getShownItems() tells afterwards what was shown.
 */
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"
#include "ui/propertypanels/BigInputLevelComp.h"
#include "ui/propertypanels/MidiInputDeviceSelectableClass.h"
#include "ui/propertypanels/MidiOutputDeviceSelectableClass.h"
#include "ui/propertypanels/MidiProgramManagerDialog.h"
#include "ui/propertypanels/MidiSoftKeyboardComp.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/WaveInputDeviceSelectableClass.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Each row as key@x,y,w,h, the channel ticks "1" to "16" left out (channelRowOf checks them). */
    juce::String layoutOf (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            const auto& text = row->getPropertyId().getText();

            // containsOnly is true for an empty string, so without the second test a row with an
            // empty id would be dropped along with the channel ticks. The keyboard row is such a
            // row and appears in the layouts as "@0,6,32,2".
            if (text.containsOnly ("0123456789") && text.isNotEmpty())
                continue;

            // The numbers are column, row, width and height in grid cells: "Alias@0,0,19,1" starts
            // at the top left and is nineteen columns wide and one row high.
            keys.add (text + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                      + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return keys.joinIntoString (" ");
    }

    /** The grid row the sixteen channel ticks share when tick n sits at column n + 2, one cell
        each and in order; -1 otherwise. */
    int channelRowOf (const PropertyCompSet& set)
    {
        // next is the tick being looked for and row the grid row the first tick fixed; row stays
        // -1 until tick 1 is found.
        int row = -1, next = 1;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto r = set.getComponent (i);

            // Rows other than the expected tick are passed over. A tick that comes too early is
            // passed over too, so next gets stuck at the missing number and the result is -1.
            if (r->getPropertyId().getText() != juce::String (next))
                continue;

            // Tick 1 belongs in column 3 and tick 16 in column 18. The row is compared from the
            // second tick on, since the first one decides it.
            if (r->gridX != next + 2 || r->gridWidth != 1 || r->gridHeight != 1 || (row >= 0 && r->gridY != row))
                return -1;

            row = r->gridY;
            ++next;
        }

        // next reaches 17 only when ticks 1 to 16 were all met in order.
        return next == 17 ? row : -1;
    }

    /** The item ids and texts of a menu and its sub-menus, depth first. */
    void collectItems (const juce::PopupMenu& menu, std::vector<std::pair<int, juce::String>>& items)
    {
        // The iterator stays on one level of the menu, so sub-menus are entered by recursion. An
        // entry that opens a sub-menu adds its children and not itself, and entries with id 0,
        // such as separators and headings, are left out because they cannot be chosen.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.subMenu != nullptr)
                collectItems (*item.subMenu, items);
            else if (item.itemID != 0)
                items.emplace_back (item.itemID, item.text);
        }
    }

    /** A virtual input that keeps every message its pipeline is handed. */
    struct ListeningMidiInput  : public VirtualMidiInputDevice
    {
        using VirtualMidiInputDevice::VirtualMidiInputDevice;

        void handleIncomingMidiMessage (const juce::MidiMessage& m) override
        {
            // Recorded first and then passed on, so the device still handles the message as a
            // plain virtual input does.
            received.add (m);
            VirtualMidiInputDevice::handleIncomingMidiMessage (m);
        }

        juce::Array<juce::MidiMessage> received;
    };

    /** A name no earlier test used: devices read the settings saved under their names. */
    juce::String freshName (const juce::String& stem)
    {
        // The time keeps names apart from those of earlier runs, whose settings may still be
        // stored; the counter keeps apart two names made within the same millisecond.
        static int counter = 0;
        return stem + " " + juce::String (juce::Time::currentTimeMillis()) + "-" + juce::String (++counter);
    }
}

//==============================================================================
/** The program's panel classes over devices of the process's device manager. */
class DevicePanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
        devices = DeviceManager::getInstance();
        // The device manager is shared by the whole process, so a device left by an earlier test
        // would shift the indexes and counts used here.
        devices->clearAllDevices();
    }

    void TearDown() override
    {
        // Deletes the devices while the fixture's members still live: the physical inputs were
        // given the address of ports and must not outlast it.
        devices->clearAllDevices();
        WindowTest::TearDown();
    }

    // Finds the registered class through the same lookup for each kind of device. It returns a
    // reference, so a missing class is thrown as an exception, which fails the test at once.
    SelectableClassWithPropertyPanel& classFor (Selectable& s) const
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&s));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    juce::var get (Selectable& s, const PropertyId& id)
    {
        return classFor (s).getProperty ({ { &s }, id, {} });
    }

    // The class is looked up from the first object, but the request carries the whole selection,
    // so a test can change several devices in one call. The selection must not be empty, as its
    // first object is dereferenced.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        classFor (*selection.getFirst()).setProperty ({ selection, id, value, {} });
    }

    void set (Selectable& s, const PropertyId& id, const juce::var& value)     { set (SelectableList { &s }, id, value); }

    PropertyCompSet rowsFor (Selectable& s)
    {
        return classFor (s).createPropertySet ({ &s });
    }

    /** The text a value shows: the quoted part of a number row's value, else the value. */
    static juce::String shownText (const juce::var& v)
    {
        // Cuts from the first quote to the last, so quotes inside the shown text survive:
        // -5"release" gives release. A value without quotes is returned as it is.
        const auto text = v.toString();
        return text.containsChar ('"') ? text.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false) : text;
    }

    PhysicalMidiInputDevice& addPort (const juce::String& stem = "Keys")
    {
        // Alternates between the two loopback ports: with no MIDI input yet the index is 0, with
        // one it is 1, with two it is 0 again.
        const auto index = devices->getNumMidiInputDevices() % 2;
        // The manager owns the device and hands back a plain pointer, so the returned reference is
        // good until the device is removed or the list is cleared.
        auto* d = devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> (freshName (stem), index, &ports));
        return *dynamic_cast<PhysicalMidiInputDevice*> (d);
    }

    VirtualMidiInputDevice& addVirtual()
    {
        auto* d = devices->addMidiInputDevice (std::make_unique<VirtualMidiInputDevice> (freshName ("Merge"), InputDevice::virtualMidiDevice));
        return *dynamic_cast<VirtualMidiInputDevice*> (d);
    }

    WaveInputDevice& addWaveInput (const juce::String& format, int bits)
    {
        const auto name = freshName ("Mic");
        auto* d = devices->addWaveInputDevice (std::make_unique<WaveInputDevice> (name, name, InputDevice::waveDevice, 0, 1));
        // The format goes first because changing it can change the bit depth: a 32-bit input
        // switched to FLAC drops to 24. Set the other way round, the requested depth might not
        // last.
        d->setRecordFormat (format);
        d->setBitDepth (bits);
        return *d;
    }

    // Opens an Edit with a single track in the fixture's edit. The track and its input devices
    // belong to that Edit, so the reference lasts no longer than the Edit does.
    AudioTrack& openOneTrack()
    {
        openEditFromXml ("<EDIT><TRACK mediaId=\"1234/1\"/></EDIT>");
        return *collectAudioTracks (*edit).getFirst();
    }

    SelectableClass::Registrations registrations;
    LoopbackMidiPortBackend ports { { "Port A", "Port B" }, {} };
    DeviceManager* devices = nullptr;
};

//==============================================================================
TEST_F (DevicePanelTest, MidiInputRowsSitWhereEachKindOfInputNeedsThem)
{
    auto& port = addPort();
    auto& merge = addVirtual();
    auto& trackInput = openOneTrack().getMidiInputDevice();

    // The right half starts at column 20 and is 12 wide, which fills the 32 columns of the grid.
    // These three rows are the same for each kind of input; what follows them differs.
    const juce::String right = "Quantise@20,0,12,1 Set All Incoming Note Velocities to Full@20,1,12,1 Time Adjust@20,2,12,1 ";
    const juce::String keyboard = "@0,6,32,2";

    struct Case { const char* name; Selectable& device; juce::String layout; int channelRow; };
    // The channel ticks share the row of "MIDI Filter": columns 3 to 18 lie inside its width of
    // 19. That row is 2 below an alias and 1 without one, which is why channelRow changes together
    // with the layout.
    const Case cases[] =
    {
        { "physical", port,
          "Alias@0,0,19,1 Action@0,1,19,1 MIDI Filter@0,2,19,1 Channel@0,3,19,1 Program@0,4,14,1 Set Program<p>@14,4,5,1 "
          "Record to Note Automation@0,5,9,1 " + right + "Allow MIDI Controller Remapping@20,3,12,1 Enable Input Monitoring@20,4,12,1 " + keyboard, 2 },
        { "virtual", merge,
          "Alias@0,0,10,1 Select MIDI Inputs<p>@10,0,9,1 Action@0,1,19,1 MIDI Filter@0,2,19,1 Channel@0,3,19,1 Program@0,4,14,1 "
          "Set Program<p>@14,4,5,1 Record to Note Automation@0,5,9,1 " + right + "Enable Input Monitoring@20,4,12,1 Delete@24,5,8,1 " + keyboard, 2 },
        // A track's own input: no alias, no sources, no delete; the left column moves up a row.
        { "track input", trackInput,
          "Action@0,0,19,1 MIDI Filter@0,1,19,1 Channel@0,2,19,1 Program@0,3,14,1 Set Program<p>@14,3,5,1 "
          "Record to Note Automation@0,4,9,1 " + right + "Enable Input Monitoring@20,4,12,1 " + keyboard, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rows = rowsFor (c.device);
        EXPECT_EQ (layoutOf (rows), c.layout);
        EXPECT_EQ (channelRowOf (rows), c.channelRow);
    }

    EXPECT_EQ (get (merge, "Delete").toString(), "Delete Virtual Device");
    // A physical port has no "Delete" row, and asking for the value anyway gives void, not a text.
    EXPECT_TRUE (get (port, "Delete").isVoid());
}

TEST_F (DevicePanelTest, TheActionRowSetsTheThreeRecordFlagsAndReadsThemBack)
{
    auto& port = addPort();
    const auto names = PhysicalMidiInputDeviceSelectableClass::getMidiRecordActionNames();
    ASSERT_EQ (names.size(), 4);

    struct Case { int item; bool rec, merge, replace; };
    // Item 3 runs last and leaves recording off. The unknown text after the loop relies on this:
    // if it were taken for one of the recording items, the flag would turn on and the check would
    // fail.
    const Case cases[] = { { 0, true, true, false }, { 2, true, false, true }, { 1, true, false, false }, { 3, false, false, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (names[c.item]);

        // From the opposite flags, so that each one must be written.
        port.setRecordingEnabled (! c.rec);
        port.setMergingRecordings (! c.merge);
        port.setReplacingExistingClips (! c.replace);

        set (port, "Action", names[c.item]);
        EXPECT_EQ (port.isRecordingEnabled(), c.rec);
        EXPECT_EQ (port.isMergingRecordings(), c.merge);
        EXPECT_EQ (port.isReplacingExistingClips(), c.replace);
        EXPECT_EQ (get (port, "Action").toString(), names[c.item]);
    }

    // A text that is none of them changes nothing.
    set (port, "Action", "Record everything twice");
    EXPECT_FALSE (port.isRecordingEnabled());
}

TEST_F (DevicePanelTest, ChannelTicksClearAndSetTheirOwnBitOfTheSavedMask)
{
    auto& port = addPort();

    // Reads the mask from the stored settings and not from the device, so a tick that changed the
    // device without saving would be noticed. "(none)" tells a missing entry from an empty mask.
    auto savedMask = [&]
    {
        auto xml = GlobalFunctions::getXmlSettingValue (port.getSettingsKey());
        return xml != nullptr ? xml->getStringAttribute ("disallowedChannels") : juce::String ("(none)");
    };

    struct Case { int channel; juce::String mask; };
    // The mask is saved as binary text in which channel n is bit n - 1 and a set bit means the
    // channel is blocked. The cases add up: blocking 5 gives 10000, then 1 gives 10001, then 16
    // sets the sixteenth digit.
    const Case cases[] = { { 5, "10000" }, { 1, "10001" }, { 16, "1000000000010001" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        set (port, juce::String (c.channel), false);
        EXPECT_EQ (savedMask(), c.mask);
        EXPECT_FALSE ((bool) get (port, juce::String (c.channel)));
        // A neighbouring channel must still be allowed, which shows that one bit was changed and
        // not a range. Channel 16 has no upper neighbour, so 15 is looked at instead.
        EXPECT_TRUE ((bool) get (port, juce::String (c.channel == 16 ? 15 : c.channel + 1)));
    }

    // Ticking 5 again clears bit 4 and leaves the bits of channels 1 and 16 as they were.
    set (port, "5", true);
    EXPECT_EQ (savedMask(), "1000000000000001");
    EXPECT_TRUE ((bool) get (port, "5"));
}

TEST_F (DevicePanelTest, ProgramAndChannelRowsLimitWhatIsTypedAndNameTheProgram)
{
    auto& port = addPort();
    port.setChannelToUse (1);

    EXPECT_EQ (shownText (get (port, "Program")), "None");

    struct Case { juce::var typed; int stored; };
    // The range is 0 to 128, where 0 stands for no program. Text without a number keeps the stored
    // value, so "abc" and the empty text depend on the 10 typed just before them. In the last case
    // the number in front of the quoted part counts, and -5 is raised to 0.
    const Case cases[] = { { "200", 128 }, { "1e99", 128 }, { "-0", 0 }, { "10", 10 }, { "abc", 10 }, { "", 10 }, { "-5\"release\"", 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toString());
        set (port, "Program", c.typed);
        EXPECT_EQ (port.getProgramToSelect(), c.stored);
    }

    // Without a track the General MIDI names speak: program 10 is the glockenspiel.
    set (port, "Program", 10);
    const auto bankName = MidiProgramManager::getInstance()->getBankName (0, 0);
    EXPECT_EQ (shownText (get (port, "Program")), bankName + ": 10 (Glockenspiel)");

    struct Shift { juce::String typed; juce::String shown; };
    // The shift is held within 100 ms, so 500 becomes 100. A positive value is shown with a plus
    // sign and "Late", a negative one with "Early", and zero has neither.
    const Shift shifts[] = { { "12.5", "+12.50 ms (Late)" }, { "-3", "-3.00 ms (Early)" }, { "0", "0.00 ms" }, { "500", "+100.00 ms (Late)" } };

    for (auto& c : shifts)
    {
        SCOPED_TRACE (c.typed);
        set (port, "Time Adjust", c.typed);
        EXPECT_EQ (shownText (get (port, "Time Adjust")), c.shown);
    }

    // 0 is a valid choice that means no channel, while a number above the range is lowered to 16.
    set (port, "Channel", "0");
    EXPECT_EQ (shownText (get (port, "Channel")), "None");
    set (port, "Channel", "99");
    EXPECT_EQ (port.getChannelToUse(), 16);
    EXPECT_EQ (get (port, "Channel").toString(), "16");
}

TEST_F (DevicePanelTest, AProgramWithoutAChannelIsNotSentAndABubbleSaysWhy)
{
    auto& input = *dynamic_cast<ListeningMidiInput*> (devices->addMidiInputDevice (
                      std::make_unique<ListeningMidiInput> (freshName ("Listening"), InputDevice::virtualMidiDevice)));

    auto bubbles = [&]
    {
        int n = 0;

        // The conditional operator binds more loosely than &&, so both conditions together decide
        // between 1 and 0.
        for (auto& item : services.getShownItems())
            n += item.kind == "bubble" && item.text.contains ("no MIDI channel is selected") ? 1 : 0;

        return n;
    };

    // The control: with a channel the program change enters the input and nothing is said.
    input.setChannelToUse (3);
    set (input, "Program", 12);
    ASSERT_FALSE (input.received.isEmpty());
    EXPECT_TRUE (input.received.getLast().isProgramChange());
    // Programs count from 1 in the panel and from 0 in a MIDI message, so the typed 12 is sent as
    // 11.
    EXPECT_EQ (input.received.getLast().getProgramChangeNumber(), 11);
    EXPECT_EQ (bubbles(), 0);

    // Forgets the program change of the control case; otherwise the check for an empty list below
    // could not tell whether the second change was sent.
    input.received.clear();
    input.setChannelToUse (0);
    set (input, "Program", 20);
    // The choice is stored on the device even though nothing was sent.
    EXPECT_EQ (input.getProgramToSelect(), 20);
    EXPECT_TRUE (input.received.isEmpty());
    EXPECT_EQ (bubbles(), 1);
}

TEST_F (DevicePanelTest, TheProgramMenuNumbersItsItemsByBankAndProgram)
{
    auto& port = addPort();
    port.setChannelToUse (1);
    // This setting belongs to the whole process and decides how many banks the menu lists, so the
    // test sets it back to 1 at its end.
    GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, 2);

    std::vector<std::pair<int, juce::String>> items;
    collectItems (PhysicalMidiInputDeviceSelectableClass::createProgramMenu (port, nullptr), items);

    // Two banks of 128, then the 16 bank counts.
    ASSERT_EQ (items.size(), (size_t) (2 * 128 + 16));
    // An item's id is 65536 + 256 * bank + program, with the bank counted from 0 and the program
    // from 1. List entry 128 + 9 is thus the tenth program of the second bank: 65536 + 256 + 10.
    EXPECT_EQ (items[0].first, 65536 + 1);
    EXPECT_EQ (items[0].second, "1.  Acoustic Grand Piano");
    EXPECT_EQ (items[128 + 9].first, 65536 + 256 + 10);
    // The ids 50 to 65 choose how many banks there are, from 1 to 16, so the count is the id less
    // 49. The answer 53 below therefore asks for 4 banks.
    EXPECT_EQ (items[2 * 128].first, 50);
    EXPECT_EQ (items.back().first, 65);

    // Bank 2, program 10 is bank 1 and program 10 on the device.
    services.addAnswer (65536 + 256 + 10);
    set (port, "Set Program<p>", "Set Program");
    EXPECT_EQ (port.getBankToSelect(), 1);
    EXPECT_EQ (port.getProgramToSelect(), 10);

    services.addAnswer (53);
    set (port, "Set Program<p>", "Set Program");
    EXPECT_EQ ((int) GlobalFunctions::getSettingValue (SettingKeys::numberOfMidiBanks), 4);
    // Choosing a number of banks leaves the program chosen before untouched.
    EXPECT_EQ (port.getProgramToSelect(), 10);

    // Dismissed: nothing.
    services.addAnswer (0);
    set (port, "Set Program<p>", "Set Program");
    // An answer of 0 is what a menu gives when it is closed without a choice; the bank picked
    // earlier must remain.
    EXPECT_EQ (port.getBankToSelect(), 1);
    GlobalFunctions::setSettingValue (SettingKeys::numberOfMidiBanks, 1);
}

TEST_F (DevicePanelTest, TheSourceMenuOffersEnabledPortsAndTogglesTheChosenOne)
{
    auto& off = addPort ("Off");
    auto& on = addPort ("On");
    on.setEnabled (true);
    auto& merge = addVirtual();

    std::vector<std::pair<int, juce::String>> items;
    collectItems (PhysicalMidiInputDeviceSelectableClass::createSourceMenu (merge), items);
    // The two ports differ in that one is enabled; the disabled port must not be offered, nor the
    // virtual input itself.
    ASSERT_EQ (items.size(), (size_t) 1);
    EXPECT_EQ (items[0].second, on.getName());
    const auto onItem = items[0].first;
    // An item's id is the device's index plus 1, which keeps 0 free for a dismissed menu. The id
    // is fetched from the menu because the index depends on which devices were added before.
    EXPECT_EQ (devices->getMidiInputDevice (onItem - 1), &on);
    juce::ignoreUnused (off);

    services.addAnswer (onItem);
    set (merge, "Select MIDI Inputs<p>", {});
    EXPECT_EQ (merge.getInputDeviceNames(), juce::StringArray (on.getName()));

    // The same item chosen again takes the port out, so one menu entry both adds and removes a
    // source.
    services.addAnswer (onItem);
    set (merge, "Select MIDI Inputs<p>", {});
    EXPECT_TRUE (merge.getInputDeviceNames().isEmpty());

    // A track's own input has no sources to choose: no menu at all.
    auto& trackInput = openOneTrack().getMidiInputDevice();
    // Drops the menus shown above, so an empty list afterwards means that this call showed none.
    services.clearShownItems();
    set (trackInput, "Select MIDI Inputs<p>", {});
    EXPECT_TRUE (services.getShownItems().empty());
}

TEST_F (DevicePanelTest, DeleteRemovesOnlyAUsersVirtualInput)
{
    auto& merge = addVirtual();
    auto& trackInput = openOneTrack().getMidiInputDevice();
    SelectionManager manager;
    // The input is selected so that the test can also see it leave the selection when it is
    // deleted.
    manager.selectOnly (&merge);

    // Counted after the Edit was opened, so that devices which come with a track do not disturb
    // the comparison.
    const auto before = devices->getNumMidiInputDevices();
    set (trackInput, "Delete", {});
    EXPECT_EQ (devices->getNumMidiInputDevices(), before);
    EXPECT_TRUE (Selectable::isSelectableValid (&trackInput));

    set (merge, "Delete", {});
    EXPECT_EQ (devices->getNumMidiInputDevices(), before - 1);
    EXPECT_EQ (manager.getNumObjectsSelected(), 0);
}

TEST_F (DevicePanelTest, TheSoftKeyboardPlaysIntoTheDeviceAndGoesBeforeIt)
{
    // Owned by the test and not by the device manager, so the test can delete it while the
    // keyboard is still showing.
    auto input = std::make_unique<ListeningMidiInput> (freshName ("Keyboard"), InputDevice::virtualMidiDevice);
    input->setChannelToUse (2);
    MidiSoftKeyboardCompHolder holder (SelectableList { input.get() });
    holder.setBounds (0, 0, 900, 48);
    holder.addToDesktop (0);      // the keys answer only where a hit test reaches them
    holder.setVisible (true);

    auto* keyboard = holder.getKeyboard();
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getBounds(), holder.getLocalBounds());
    EXPECT_EQ (keyboard->getKeyWidth(), 12.0f);

    // Low on the keys, where only white keys are.
    juce::Point<float> middleC;

    // Walks along the keys until one answers for note 60. The first x that does so is at the key's
    // left edge, and 3 more pixels lie well inside a key 12 wide. The point also serves as the
    // stop flag: it is the origin until a key is found and can't be afterwards, since its y is 40.
    for (float x = 0; x < (float) keyboard->getWidth() && middleC.isOrigin(); x += 1.0f)
        if (keyboard->getNoteAndVelocityAtPosition ({ x, 40.0f }).note == 60)
            middleC = { x + 3.0f, 40.0f };

    ASSERT_FALSE (middleC.isOrigin()) << "middle C in view";
    MouseDriver mouse (*keyboard, &services);
    mouse.click (middleC);

    int noteOns = 0;

    for (auto& m : input->received)
        if (m.isNoteOn() && m.getNoteNumber() == 60)
            ++noteOns;

    // Exactly one, so a click is neither lost nor played twice on its way through the device.
    EXPECT_EQ (noteOns, 1);

    // The device goes: the keyboard, which holds its keyboard state, went first.
    input = nullptr;
    EXPECT_EQ (holder.getKeyboard(), nullptr);
    EXPECT_TRUE (holder.getSelection().isEmpty());
}

TEST_F (DevicePanelTest, InputAliasesAreCutCleanedAndKeptInTheSettings)
{
    auto& port = addPort();

    // The line break and the tab each become a space, so the alias stays on one line.
    set (port, "Alias", "Left\nhand\tkeys");
    EXPECT_EQ (port.getAlias(), "Left hand keys");
    EXPECT_EQ (GlobalFunctions::getSettingValue (port.getAliasPropertyName()).toString(), "Left hand keys");

    // An alias is cut to 20 characters before it is stored, so the device and the settings hold
    // the same short text.
    set (port, "Alias", juce::String::repeatedString ("x", 10000));
    EXPECT_EQ (port.getAlias(), juce::String::repeatedString ("x", 20));
    EXPECT_EQ (GlobalFunctions::getSettingValue (port.getAliasPropertyName()).toString().length(), 20);

    // Cleared: the default name again, and no setting left behind.
    set (port, "Alias", "");
    EXPECT_EQ (port.getAlias(), port.getDefaultShortName());
    EXPECT_TRUE (GlobalFunctions::getSettingValue (port.getAliasPropertyName()).toString().isEmpty());
}

//==============================================================================
TEST_F (DevicePanelTest, MidiOutputRowsShowPreDelayAndFlipTimecodeWhateverTheRowSends)
{
    auto* out = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> (freshName ("Synth")));

    struct Case { int ms; juce::String text; };
    // A positive delay is called late and a negative one early, while zero is shown as a bare
    // number without a unit.
    const Case cases[] = { { -20, "-20 ms (Early)" }, { 15, "15 ms (Late)" }, { 0, "0" }, { 1, "1 ms (Late)" }, { -1, "-1 ms (Early)" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        set (*out, "Pre-Delay", juce::String (c.ms));
        EXPECT_EQ (out->getPreDelayMs(), c.ms);
        EXPECT_EQ (shownText (get (*out, "Pre-Delay")), c.text);
    }

    // 250 is the upper limit. The unreadable text that follows must leave it there, and not fall
    // back to 0.
    set (*out, "Pre-Delay", "1e99");
    EXPECT_EQ (out->getPreDelayMs(), 250);
    set (*out, "Pre-Delay", "abc");
    EXPECT_EQ (out->getPreDelayMs(), 250);

    // The same value twice flips twice: the row's state is not what counts.
    const bool was = out->isSendingTimecode();
    set (*out, "Send MIDI Timecode", ! was);
    EXPECT_EQ (out->isSendingTimecode(), ! was);
    set (*out, "Send MIDI Timecode", ! was);
    EXPECT_EQ (out->isSendingTimecode(), was);

    set (*out, "Alias", "Synth\nrack " + juce::String::repeatedString ("y", 10000));
    // "Synth rack " has 11 characters once the line break has become a space, which leaves room
    // for nine of the y's within the limit of 20.
    EXPECT_EQ (out->getAlias(), "Synth rack yyyyyyyyy");
}

TEST_F (DevicePanelTest, ProgramSetsAreAddedDeletedAndOnlyUserSetsOfferEditAndDelete)
{
    auto& programs = *MidiProgramManager::getInstance();
    auto* out = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> (freshName ("Synth")));
    out->setProgramNameSet ("General MIDI");

    // Lists the keys of the rows that start at column 20 or beyond, where the program set rows are
    // placed. It builds the rows afresh on each call, so it shows which of them the current set
    // offers.
    auto setRows = [&]
    {
        juce::StringArray keys;
        auto rows = rowsFor (*out);

        for (int i = 0; i < rows.getNumComponents(); ++i)
            if (rows.getComponent (i)->gridX >= 20)
                keys.add (rows.getComponent (i)->getPropertyId().getText());

        return keys.joinIntoString (",");
    };

    EXPECT_EQ (setRows(), "Program Names,Add");

    const auto first = freshName ("First set"), second = freshName ("Second set");
    programs.addNewProgramSet (first);
    programs.addNewProgramSet (second);
    // Chooses a set made by the user, which is what brings up the "Edit" and "Delete" rows; the
    // General MIDI set before it offered neither.
    set (*out, "Program Names", second);
    EXPECT_EQ (setRows(), "Program Names,Add,Edit,Delete");

    // Cancelled: the set stays.
    services.addAnswer (0);
    set (*out, "Delete", "Delete");
    // The manager gives 0 for a name it does not know, so an index above 0 means that the set
    // still exists.
    EXPECT_GT (programs.getProgramSetIndex (second), 0);

    // The answer 1 confirms the question, where 0 above cancelled it.
    services.addAnswer (1);
    set (*out, "Delete", "Delete");
    EXPECT_EQ (programs.getProgramSetIndex (second), 0);
    EXPECT_EQ (out->getProgramSetName(), first) << "the set before the deleted one";

    // The first user set goes: General MIDI... unless other user sets stand before it.
    const auto firstIndex = programs.getProgramSetIndex (first);
    services.addAnswer (1);
    set (*out, "Delete", "Delete");
    EXPECT_EQ (programs.getProgramSetIndex (first), 0);
    EXPECT_EQ (out->getProgramSetName(), programs.getProgramSetNames()[firstIndex - 1]);

    // A name the manager does not hold is not taken.
    set (*out, "Program Names", "No such set");
    EXPECT_NE (out->getProgramSetName(), "No such set");
}

TEST_F (DevicePanelTest, TheNewSetDialogFillsThePresetsNameUntilTheUserTypesOne)
{
    auto& programs = *MidiProgramManager::getInstance();
    const auto presets = programs.getZipProgramSetNames();
    ASSERT_GE (presets.size(), 2) << "the embedded preset archive";

    auto* out = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> (freshName ("Synth")));
    // Declared before the window and lent to it by reference, so the box is still there for as
    // long as the window uses it.
    juce::ComboBox box;
    auto window = MidiOutputDeviceSelectableClass::createNewProgramSetWindow (box);
    MidiOutputDeviceSelectableClass::ComboBoxListenerEx listener (box, *window);
    box.addListener (&listener);
    auto* name = window->getTextEditor ("setName");
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (box.getItemText (0), "<None>");

    // The window's own first choice, "<None>", arrives later and names nothing.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (name->getText(), "");

    // Id 1 is "<None>" and the presets follow from 2, so an id is the preset's index plus 2. The
    // synchronous notification runs the listener within the call, and no messages need delivering
    // before the name is checked.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (name->getText(), presets[0]);
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (name->getText(), presets[1]) << "a name the listener filled follows the preset";

    // Sets the text without a change message, so the listener has to recognise a typed name by
    // comparing the text when the next preset is chosen.
    name->setText ("My rack synth", false);
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (name->getText(), "My rack synth") << "a typed name stays";

    // OK with a preset: a set of the typed name with the preset's programs, chosen on the device.
    MidiOutputDeviceSelectableClass::addProgramSetFromWindow (*out, *window, box);
    const auto index = programs.getProgramSetIndex ("My rack synth");
    ASSERT_GT (index, 0);
    EXPECT_EQ (out->getProgramSetName(), "My rack synth");

    // Emptied name, no preset: "<Unnamed>", with no programs of its own.
    name->setText ("   ", false);
    // A name of nothing but spaces counts as empty. Id 1 goes back to "<None>", so no preset is
    // read.
    box.setSelectedId (1, juce::sendNotificationSync);
    MidiOutputDeviceSelectableClass::addProgramSetFromWindow (*out, *window, box);
    EXPECT_EQ (out->getProgramSetName(), "<Unnamed>");

    // A preset whose names cannot be read makes no set, and says so.
    const auto setsBefore = programs.getProgramSetNames().size();
    // An entry the preset archive does not hold, under an id well away from the real ones. It is
    // selected without a notification so that the listener does not run.
    box.addItem ("No such synthesiser", 999);
    box.setSelectedId (999, juce::dontSendNotification);
    name->setText ("Broken", false);
    services.clearShownItems();
    MidiOutputDeviceSelectableClass::addProgramSetFromWindow (*out, *window, box);
    // The number of sets and the device's choice must both stay: a failed preset may not leave an
    // empty set behind or take the device off the set it had.
    EXPECT_EQ (programs.getProgramSetNames().size(), setsBefore);
    EXPECT_EQ (out->getProgramSetName(), "<Unnamed>");
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().kind, "bubble");

    box.removeListener (&listener);
    // The box is a local that the window does not own, so it is taken out of the window before the
    // window is destroyed.
    window->removeCustomComponent (0);
    window = nullptr;

    // The program manager outlives the test, so the sets made here are removed. Each index is
    // looked up anew, because deleting one set can move those behind it.
    for (auto n : { juce::String ("My rack synth"), juce::String ("<Unnamed>") })
        programs.deleteProgramSet (programs.getProgramSetIndex (n));
}

TEST_F (DevicePanelTest, TheProgramNameEditorSetsBankNumbersOfTheBankChosen)
{
    auto& programs = *MidiProgramManager::getInstance();
    const auto setName = freshName ("Edited set");
    programs.addNewProgramSet (setName);
    const auto index = programs.getProgramSetIndex (setName);

    {
        // The inner block ends the dialog's life before the set it edits is deleted.
        MidiProgramManagerDialog dialog (index);
        dialog.setProperty ("MSB", "3");
        dialog.setProperty ("LSB", "256");      // a data byte: clamped to 127
        // A bank number holds the MSB above the low eight bits: 3 and 127 give 3 * 256 + 127 =
        // 895, and with an LSB of 5 it is 773. Setting one half must keep the other.
        EXPECT_EQ (programs.getBankNumber (index, 0), (3 << 8) | 127);
        dialog.setProperty ("LSB", "5");
        EXPECT_EQ (programs.getBankNumber (index, 0), (3 << 8) | 5);
        EXPECT_EQ (dialog.getProperty ("MSB").toString(), "3");

        ASSERT_NE (dialog.getBankComboBox(), nullptr);
        // The box counts banks from 1 and the manager from 0, so id 3 is bank index 2. Its LSB was
        // never set, so its number is 7 * 256 = 1792.
        dialog.getBankComboBox()->setSelectedId (3, juce::sendNotificationSync);
        dialog.setProperty ("MSB", "7");
        EXPECT_EQ (programs.getBankNumber (index, 2), 7 << 8);
        EXPECT_EQ (programs.getBankNumber (index, 0), (3 << 8) | 5) << "bank 1 kept its numbers";
    }

    programs.deleteProgramSet (index);
}

// The output panel's "Edit" opens the editor on the device's own set; a program named in its
// list is what the device then calls that program.
TEST_F (DevicePanelTest, TheEditRowOpensTheProgramListOfTheDevicesSet)
{
    // The editor opens as a window on the desktop, which can't be done without a display.
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    auto& programs = *MidiProgramManager::getInstance();
    auto* out = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> (freshName ("Synth")));
    // Two sets, so that the test can tell whether the editor opened on the device's own set and
    // whether a rename stayed within it.
    const auto other = freshName ("Other set"), own = freshName ("Own set");
    programs.addNewProgramSet (other);
    programs.addNewProgramSet (own);
    set (*out, "Program Names", own);

    // Looks for the dialog among the desktop's windows, since the "Edit" row returns nothing to
    // hold it by. Null means that none is open, which is also how the test learns that it has
    // closed.
    auto findDialog = []() -> MidiProgramManagerDialog*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* d = dynamic_cast<MidiProgramManagerDialog*> (juce::Desktop::getInstance().getComponent (i)))
                return d;

        return nullptr;
    };

    set (*out, "Edit", "Edit");
    auto* dialog = findDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getProgramSetIndex(), programs.getProgramSetIndex (own));
    ASSERT_NE (dialog->getProgramList(), nullptr);

    auto& list = dialog->getProgramList()->getListBox();
    EXPECT_EQ (list.getNumRows(), 128);
    // A list box keeps components just for the rows in view, so the row has to be scrolled into
    // sight before its component can be asked for.
    list.scrollToEnsureRowIsOnscreen (9);
    auto* row = dynamic_cast<ProgramNameListBoxRowComponent*> (list.getComponentForRowNumber (9));
    ASSERT_NE (row, nullptr);

    row->getLabel().showEditor();
    ASSERT_NE (row->getLabel().getCurrentTextEditor(), nullptr);
    row->getLabel().getCurrentTextEditor()->setText ("Warm strings", true);
    // Stores the text as finishing the edit does; until then it is merely in the label's editor.
    row->commitEdit();

    // The device takes program and then bank, the manager takes set, bank and then program. Both
    // count from 0, so 9 is the tenth program, the row edited above.
    EXPECT_EQ (out->getProgramName (9, 0), "Warm strings");
    EXPECT_NE (programs.getProgramName (programs.getProgramSetIndex (other), 0, 9), "Warm strings");

    dialog->closeButtonPressed();
    // The window may go a little after the button is pressed, so its absence is waited for and not
    // checked at once.
    EXPECT_TRUE (pumpUntil ([&] { return findDialog() == nullptr; }, 10000));

    for (auto n : { own, other })
        programs.deleteProgramSet (programs.getProgramSetIndex (n));
}

//==============================================================================
TEST_F (DevicePanelTest, WaveInputRowsLimitWhatIsTyped)
{
    auto& mic = addWaveInput ("WAV file", 24);

    // read is a function because the values have different getters, and the gain and trigger come
    // as floats that are widened for one common comparison.
    struct Case { PropertyId id; juce::var typed; std::function<double()> read; double stored; };
    // The cases run in order on one device, so "abc" must keep what the line before it stored. The
    // limits seen here are 12 dB at the top for the gain, -51 dB at the bottom for the trigger and
    // -500 ms for the time; "12 ms" shows that a unit after the number is allowed.
    const Case cases[] =
    {
        { "Input Gain",    "20",      [&] { return (double) mic.getGainDb(); },        12.0 },
        { "Input Gain",    "-3.5",    [&] { return (double) mic.getGainDb(); },        -3.5 },
        { "Input Gain",    "abc",     [&] { return (double) mic.getGainDb(); },        -3.5 },
        { "Input Gain",    "1e99",    [&] { return (double) mic.getGainDb(); },        12.0 },
        { "Trigger Level", "-90",     [&] { return (double) mic.getTriggerDb(); },     -51.0 },
        { "Time Adjust",   "12 ms",   [&] { return mic.getRecordAdjustmentMs(); },     12.0 },
        { "Time Adjust",   "-800",    [&] { return mic.getRecordAdjustmentMs(); },     -500.0 },
        { "Time Adjust",   "abc",     [&] { return mic.getRecordAdjustmentMs(); },     -500.0 },
        { "Time Adjust",   "-0",      [&] { return mic.getRecordAdjustmentMs(); },     0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id.getText() + " <- " + c.typed.toString());
        set (mic, c.id, c.typed);
        EXPECT_DOUBLE_EQ (c.read(), c.stored);
    }

    // The comparison above treats -0 and 0 as equal, so it is the text that shows the minus sign
    // is gone.
    EXPECT_EQ (get (mic, "Time Adjust").toString(), "0.000 ms");
    EXPECT_EQ (get (mic, "Bit Depth").toString(), "24-bit");
}

TEST_F (DevicePanelTest, AudioDeviceRowsSitInTheirCellsAndTheOutputsSwitchesSave)
{
    auto& mic = addWaveInput ("WAV file", 24);
    EXPECT_EQ (layoutOf (rowsFor (mic)),
               "Treat as Stereo Channel Pair@0,0,8,1 Live Input Monitoring@8,0,8,1 Input Gain@0,1,16,1 Trigger Level@0,2,16,1 "
               "Time Adjust@0,3,11,1 Auto-Detect...@11,3,5,1 Alias@0,4,16,1 Record Mode@16,0,16,1 Filename@16,1,16,1 "
               "File Format@16,2,8,1 Reset Filename@26,2,6,1 Bit Depth@16,3,8,1 Use the Same Properties for All Devices@16,4,16,1 "
               "Input Level@0,6,32,2");

    const auto name = freshName ("Speakers");
    auto* out = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> (name, "Fake", 0, 1));
    EXPECT_EQ (layoutOf (rowsFor (*out)),
               "Treat as Stereo Channel Pair@0,0,10,1 Dithering Enabled@0,1,10,1 Left/Right Reversed@0,2,10,1 Alias@0,3,10,1");

    // Reads an attribute from the output's stored settings. No entry at all counts as false, which
    // is the state before the first switch is changed.
    auto saved = [&] (const char* attribute)
    {
        auto xml = GlobalFunctions::getXmlSettingValue (SettingKeys::waveOutputDevice (name));
        return xml != nullptr && xml->getBoolAttribute (attribute);
    };

    ASSERT_FALSE (saved ("dithering"));
    set (*out, "Dithering Enabled", true);
    set (*out, "Left/Right Reversed", true);
    EXPECT_TRUE (out->isDitheringEnabled());
    EXPECT_TRUE (saved ("dithering"));
    EXPECT_TRUE (saved ("reversed"));
    EXPECT_TRUE ((bool) get (*out, "Left/Right Reversed"));
    set (*out, "Dithering Enabled", false);
    // Turning the switch off must be saved as well, not just turning it on.
    EXPECT_FALSE (saved ("dithering"));
}

TEST_F (DevicePanelTest, LinkedInputsShareTheirRecordingRowsButNotGainTriggerTimeOrAlias)
{
    auto& a = addWaveInput ("WAV file", 24);
    auto& b = addWaveInput ("FLAC file", 24);
    auto& c = addWaveInput ("WAV file", 16);
    GlobalFunctions::setSettingValue ({ "linkAllInputDevs", true }, true);

    // The rest of the test depends on this difference: WAV offers 32 bits and FLAC does not, so a
    // linked change to 32 bits can reach c but not b.
    ASSERT_TRUE (WaveInputDeviceSelectableClass::getBitDepthNames (a).contains ("32-bit"));
    ASSERT_FALSE (WaveInputDeviceSelectableClass::getBitDepthNames (b).contains ("32-bit"));

    set (a, "Bit Depth", "32-bit");
    EXPECT_EQ (a.getBitDepth(), 32);
    EXPECT_EQ (c.getBitDepth(), 32) << "offered by its format";
    EXPECT_EQ (b.getBitDepth(), 24) << "its format has no 32 bits";

    set (a, "Record Mode", WaveInputDevice::getRecordModeNames()[1]);
    EXPECT_EQ (b.getRecordMode(), 1);
    EXPECT_EQ (c.getRecordMode(), 1);

    // Gives both followers values that differ from those set on a below, so a value copied by
    // mistake would show.
    for (auto* d : { &b, &c })
    {
        d->setGainDb (-2.0f);
        d->setTriggerDb (-30.0f);
        d->setRecordAdjustmentMs (5.0);
    }

    const auto bAlias = b.getAlias();
    set (a, "Input Gain", "6");
    set (a, "Trigger Level", "-10");
    set (a, "Time Adjust", "40");
    set (a, "Alias", "Vocal mic");

    for (auto* d : { &b, &c })
    {
        EXPECT_EQ (d->getGainDb(), -2.0f);
        EXPECT_EQ (d->getTriggerDb(), -30.0f);
        EXPECT_EQ (d->getRecordAdjustmentMs(), 5.0);
    }

    EXPECT_EQ (b.getAlias(), bAlias);
    EXPECT_EQ (a.getAlias(), "Vocal mic");

    // Turned off: nothing is copied.
    set (a, "Use the Same Properties for All Devices", false);
    EXPECT_FALSE (WaveInputDeviceSelectableClass::isLinkAllInputDevsOn());
    set (a, "Record Mode", WaveInputDevice::getRecordModeNames()[0]);
    EXPECT_EQ (b.getRecordMode(), 1);

    // Turned on again with "copy": the listed rows go over, the time adjustment among them.
    services.addAnswer (1);
    // The answer 1 copies a's rows to the others. The format has to be among them for b to reach
    // 32 bits, since its own FLAC format does not offer that depth; the gain stays at -2 even now.
    set (a, "Use the Same Properties for All Devices", true);
    EXPECT_EQ (b.getRecordMode(), 0);
    EXPECT_EQ (b.getRecordAdjustmentMs(), 40.0);
    EXPECT_EQ (b.getRecordFormatName(), "WAV file");
    EXPECT_EQ (b.getBitDepth(), 32);
    EXPECT_EQ (b.getGainDb(), -2.0f);

    // With "leave": only the setting.
    set (a, "Use the Same Properties for All Devices", false);
    // The answer 2 turns the link on without copying anything.
    services.addAnswer (2);
    set (a, "Use the Same Properties for All Devices", true);
    set (c, "Input Gain", "1");
    EXPECT_TRUE (WaveInputDeviceSelectableClass::isLinkAllInputDevsOn());
}

TEST_F (DevicePanelTest, AFormatChangeRebuildsTheBitDepthRowAndATrackInputHasNoAlias)
{
    auto& mic = addWaveInput ("WAV file", 32);

    EXPECT_EQ (WaveInputDeviceSelectableClass::getBitDepthNames (mic), juce::StringArray ({ "16-bit", "24-bit", "32-bit" }));

    SelectionManager manager;
    // The input is selected so that a request to rebuild its panel reaches this manager and,
    // through it, the counter.
    manager.selectOnly (&mic);
    int refreshes = 0;
    struct Counter  : public juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (refreshes);
    manager.addChangeListener (&counter);

    // The row reads the device's format: it follows a change and stays on a refused one.
    EXPECT_EQ (get (mic, "File Format").toString(), "WAV file");
    set (mic, "File Format", "FLAC file");
    EXPECT_EQ (get (mic, "File Format").toString(), "FLAC file");
    manager.dispatchPendingMessages();
    EXPECT_GE (refreshes, 1) << "the panel showing the device is built again";
    // FLAC offers no 32 bits, so the depth drops to 24 with the change of format, and the list of
    // depths gets shorter to match.
    EXPECT_EQ (mic.getBitDepth(), 24);
    EXPECT_EQ (WaveInputDeviceSelectableClass::getBitDepthNames (mic), juce::StringArray ({ "16-bit", "24-bit" }));
    // The counter is destroyed before the manager, as it was declared later, so it must be off the
    // manager's list by then.
    manager.removeChangeListener (&counter);

    // A format that is not on offer is refused: the device keeps FLAC, and the row shows what the
    // device has and not what was asked for.
    set (mic, "File Format", "MP3 file");
    EXPECT_EQ (mic.getRecordFormatName(), "FLAC file");
    EXPECT_EQ (get (mic, "File Format").toString(), "FLAC file");

    auto& trackInput = openOneTrack().getWaveInputDevice();
    EXPECT_EQ (rowsFor (trackInput).findComponent ("Alias"), nullptr);
    EXPECT_NE (rowsFor (mic).findComponent ("Alias"), nullptr);
}

TEST_F (DevicePanelTest, TheBigInputMeterBarIsLongAtMinusSixAndEmptyAtMinusSixty)
{
    auto& mic = addWaveInput ("WAV file", 24);

    // Gives the length in pixels of the green bar after one short peak of the given gain. Both
    // runs use the same input, so its measurer is cleared first; otherwise the loud peak could
    // still show in the quiet run.
    auto barLength = [&] (float gain)
    {
        mic.getLevelMeasurer().clear();
        auto* meter = new BigInputLevelComp (mic);
        BigHorizontalLevelMeterHolder holder (meter, false);
        holder.setBounds (0, 0, 400, 40);

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        // A single sample per channel is enough, because the bar follows the peak of the block.
        // The block must pass through the measurer before updateLevels reads it.
        buffer.setSample (0, 10, gain);
        buffer.setSample (1, 10, gain);
        mic.getLevelMeasurer().processBuffer (buffer, 0, 64);
        meter->updateLevels();

        // Green bar pixels along the middle of the first channel's bar.
        auto image = paintToImage (*meter);
        // The meter stacks two channels, so a quarter of its height is the middle of the first
        // one.
        const int y = meter->getHeight() / 4;
        int length = 0;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = image.getPixelAt (x, y);
            // A pixel counts when its green is more than 40 above both red and blue, so grey
            // background and yellow or red parts of the bar are left out.
            length += (c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40) ? 1 : 0;
        }

        return length;
    };

    // A gain of 0.5 is 20 * log10 (0.5) = -6.02 dB, and 0.001 is exactly -60 dB.
    const auto loud = barLength (0.5f);                 // -6 dB
    const auto quiet = barLength (0.001f);              // -60 dB

    EXPECT_GT (loud, 150);
    EXPECT_EQ (quiet, 0);
    EXPECT_EQ (BigInputLevelComp (mic).getTooltip(), "Input levels (right-click for options)$waveinputlevels");
}

//==============================================================================
// Splitting or joining pairs rebuilds the device list, which deletes every device of the kind:
// with two selected, both change (the second is not lost to the first's rebuild), and both
// leave every selection first, as an input does, so no panel is left over a deleted device.
TEST_F (DevicePanelTest, SplittingOrJoiningSelectedPairsChangesEachAndLeavesNoSelectionOverThem)
{
    ScopedFakeAudioCard card (4, 4);
    ASSERT_TRUE (deliverPendingMessages());

    // Writes each device as left/right channel, with -1 on the right for a device of one channel.
    // Four channels read "0/1 2/3" as pairs and "0/-1 1/-1 2/-1 3/-1" when split.
    auto describe = [&] (bool output)
    {
        juce::StringArray pairs;

        if (output)
            for (int i = 0; i < devices->getNumWaveOutputDevices(); ++i)
                pairs.add (juce::String (devices->getWaveOutputDevice (i)->getLeftChannel()) + "/" + juce::String (devices->getWaveOutputDevice (i)->getRightChannel()));
        else
            for (int i = 0; i < devices->getNumWaveInputDevices(); ++i)
                pairs.add (juce::String (devices->getWaveInputDevice (i)->getLeftChannel()) + "/" + juce::String (devices->getWaveInputDevice (i)->getRightChannel()));

        return pairs.joinIntoString (" ");
    };

    struct Case { bool output; juce::String before, after; };
    // The outputs start as pairs and are split, the inputs start as single channels and are
    // joined, so the two cases cover both directions.
    const Case cases[] = { { true, "0/1 2/3", "0/-1 1/-1 2/-1 3/-1" }, { false, "0/-1 1/-1 2/-1 3/-1", "0/1 2/3" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.output ? "outputs" : "inputs");
        ASSERT_EQ (describe (c.output), c.before);

        // The first device and the one on channel 2.
        SelectableList selection;

        for (int i = 0; i < (c.output ? devices->getNumWaveOutputDevices() : devices->getNumWaveInputDevices()); ++i)
        {
            // One side is cast to Selectable because the two pointer types have no common type for
            // the conditional operator to settle on.
            Selectable* d = c.output ? static_cast<Selectable*> (devices->getWaveOutputDevice (i)) : devices->getWaveInputDevice (i);
            const auto left = c.output ? devices->getWaveOutputDevice (i)->getLeftChannel() : devices->getWaveInputDevice (i)->getLeftChannel();

            // For pairs, left channels 0 and 2 are both of the devices; for single channels they
            // are the first half of each pair to be made. So the same test picks two devices that
            // both have to change.
            if (left == 0 || left == 2)
                selection.add (d);
        }

        ASSERT_EQ (selection.size(), 2);
        SelectionManager manager;
        manager.select (selection.getFirst(), false);
        // The second argument keeps what is already selected, so the manager ends up with both
        // devices.
        manager.select (selection.getLast(), true);

        auto rows = classFor (*selection.getFirst()).createPropertySet (selection);
        auto* stereo = rows.findComponent ("Treat as Stereo Channel Pair");
        ASSERT_NE (stereo, nullptr);
        const bool wasStereo = stereo->getValue();
        EXPECT_EQ (wasStereo, c.output);

        // These become null when their device is deleted. The plain pointers can't tell that, so
        // the checks after the rebuild go through these.
        const SafeSelectable<Selectable> first (selection.getFirst()), second (selection.getLast());
        stereo->setValue (! wasStereo);
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (describe (c.output), c.after);
        EXPECT_EQ (first.get(), nullptr) << "the rebuild made new devices";
        EXPECT_EQ (second.get(), nullptr);
        EXPECT_EQ (manager.getNumObjectsSelected(), 0);
        // The row outlives the devices it was made for. Its selection has to be empty by then, and
        // its value void, so that nothing reads from a deleted device.
        EXPECT_TRUE (stereo->getSelection().isEmpty());
        EXPECT_TRUE (stereo->getValue().isVoid());
    }
}

} // namespace fervaline_test
