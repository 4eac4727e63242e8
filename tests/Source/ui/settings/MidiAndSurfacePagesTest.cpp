#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include <optional>

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/StandardButton.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/PropertyComp.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/settings/DevicesListBox.h"
#include "ui/settings/ExternalControllerSettingsPanel.h"
#include "ui/settings/MidiSettingsPanel.h"
#include "ui/settings/MidiSettingsPanelSelectableSelectableClass.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** A device manager with MIDI ports "Keys" and "Pads" in, "Synth" out, beside a wave output
    and a wave input of the same names as MIDI ones (audio devices must stay off the MIDI page). */
class MidiAndSurfacePagesTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        SettingsPanel::registerSelectableClasses (registrations);
        devices = DeviceManager::getInstance();
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");
        GlobalFunctions::removeSettingValue (SettingKeys::virtualMidiDevices);

        auto ports = std::make_unique<LoopbackMidiPortBackend> (juce::StringArray { "Keys", "Pads" }, juce::StringArray { "Synth" });
        loopback = ports.get();
        devices->setMidiPortBackend (std::move (ports));
        devices->initialiseMidi();

        devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Synth", "JACK", 0, 1, true));
        devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("Keys", "Mic", InputDevice::waveDevice, 0, 1))->setEnabled (true);
    }

    void TearDown() override
    {
        // The octave and the timing switch are kept process-wide: later tests expect the defaults.
        GlobalFunctions::setMiddleCOctave (4);
        GlobalFunctions::setAlternateTiming (true);
        GlobalFunctions::rereadCachedSettings();

        ExternalControllerManager::deleteInstance();
        devices->clearAllDevices();
        devices->setMidiPortBackend (nullptr);
        GlobalFunctions::removeSettingValue (SettingKeys::virtualMidiDevices);
        WindowTest::TearDown();
    }

    static PropertyComp* row (MidiSettingsPanel& page, const juce::String& name)
    {
        auto* panel = page.getPropertyPanel();
        return panel != nullptr ? panel->getPropertySet().findComponent (name) : nullptr;
    }

    /** The page's list as "out:<name>" and "in:<name>" entries. */
    static juce::StringArray listed (MidiSettingsPanel& page)
    {
        juce::StringArray names;

        for (auto& n : page.getDeviceList().outputNames)   names.add ("out:" + n);
        for (auto& n : page.getDeviceList().inputNames)    names.add ("in:" + n);

        return names;
    }

    void setMidiEnabled (const juce::String& name, bool enabled)
    {
        for (int i = 0; i < devices->getNumMidiInputDevices(); ++i)
            if (devices->getMidiInputDevice (i)->getName() == name)
                devices->getMidiInputDevice (i)->setEnabled (enabled);

        for (int i = 0; i < devices->getNumMidiOutputDevices(); ++i)
            if (devices->getMidiOutputDevice (i)->getName() == name)
                devices->getMidiOutputDevice (i)->setEnabled (enabled);
    }

    SelectableClass::Registrations registrations;
    DeviceManager* devices = nullptr;
    LoopbackMidiPortBackend* loopback = nullptr;
};

//==============================================================================
// The list holds MIDI devices only; "Only Show Enabled Devices" narrows it after the device
// manager's change message, down to nothing when none is on, and lists all of them again off.
TEST_F (MidiAndSurfacePagesTest, TheListShowsMidiDevicesOnlyAndFollowsTheEnabledFilter)
{
    for (auto* name : { "Keys", "Pads", "Synth" })
        setMidiEnabled (name, false);

    setMidiEnabled ("Pads", true);

    MidiSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    const juce::StringArray all { "out:Synth", "in:Keys", "in:Pads" };
    EXPECT_EQ (listed (page), all) << "no audio device of the same names";
    EXPECT_EQ (page.getDeviceList().getListBox().getModel()->getNumRows(), 3);
    EXPECT_FALSE (page.getDeviceList().isAudioList());

    auto* onlyEnabled = row (page, "Only Show Enabled Devices");
    ASSERT_NE (onlyEnabled, nullptr);
    onlyEnabled->setValue (true);
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (MidiSettingsPanel::showOnlyEnabledSetting));
    deliverPendingMessages();
    EXPECT_EQ (listed (page), juce::StringArray { "in:Pads" });

    setMidiEnabled ("Pads", false);
    page.refreshDeviceList (false);
    EXPECT_TRUE (listed (page).isEmpty());

    onlyEnabled->setValue (false);
    deliverPendingMessages();
    EXPECT_EQ (listed (page), all);

    // A port that comes along is listed at the forced rescan of "Refresh MIDI Device List".
    loopback->addPort ("Drums", true);
    row (page, "Refresh MIDI Device List")->setValue (true);
    EXPECT_TRUE (listed (page).contains ("in:Drums"));
}

TEST_F (MidiAndSurfacePagesTest, PreferenceRowsShowAndStoreTheirSettings)
{
    MidiSettingsPanel page;
    auto& s = page.getSettingsSelectable();

    // Middle-C: the stored octave names a choice; one outside 3 .. 5 names none.
    struct OctaveCase { const char* stored; int choice; };

    for (auto& c : { OctaveCase { "3", 0 }, OctaveCase { "5", 2 }, OctaveCase { "7", -1 } })
    {
        SCOPED_TRACE (c.stored);
        GlobalFunctions::setUserSetting (SettingKeys::middleC_Octave, c.stored);
        GlobalFunctions::rereadCachedSettings();
        EXPECT_EQ (row (page, "Middle-C")->getValue().toString(), c.choice >= 0 ? s.middleCChoices[c.choice] : juce::String());
    }

    row (page, "Middle-C")->setValue (juce::String ("Use \"C5\" to represent middle-C"));
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::middleC_Octave).toString(), "5");
    EXPECT_EQ (GlobalFunctions::getMiddleCOctave(), 5);

    // The pop-up's side: only the first choice means the track.
    row (page, "MIDI Popup")->setValue (s.midiPopupChoices[1]);
    EXPECT_FALSE ((bool) GlobalFunctions::getUserSetting (SettingKeys::midiPopupOnLeft));
    EXPECT_EQ (row (page, "MIDI Popup")->getValue().toString(), s.midiPopupChoices[1]);
    row (page, "MIDI Popup")->setValue (s.midiPopupChoices[0]);
    EXPECT_TRUE ((bool) GlobalFunctions::getUserSetting (SettingKeys::midiPopupOnLeft));

    auto* controllerOff = row (page, "Send the 'All-Controllers-Off' MIDI Message When Playing Stops");
    controllerOff->setValue (false);
    EXPECT_FALSE (DeviceManager::isSendingControllerOffMessages());
    EXPECT_FALSE ((bool) GlobalFunctions::getUserSetting (SettingKeys::sendControllerOffMessages));
    controllerOff->setValue (true);
    EXPECT_TRUE (DeviceManager::isSendingControllerOffMessages());

    // The driver-timing switch is stored inverted.
    auto* timing = row (page, "Use MIDI Driver for MIDI Timing");
    timing->setValue (false);
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (SettingKeys::alternateTiming));
    EXPECT_FALSE ((bool) timing->getValue());
    timing->setValue (true);
    EXPECT_FALSE ((bool) GlobalFunctions::getSettingValue (SettingKeys::alternateTiming));
    EXPECT_TRUE ((bool) timing->getValue());

    // The class answers nothing for another object, and an unknown row changes nothing.
    MidiSettingsPanelSelectableSelectableClass panelClass;
    EXPECT_EQ (panelClass.createPropertySet ({}).getNumComponents(), 0);
    EXPECT_TRUE (panelClass.getProperty ({ {}, PropertyId ("Middle-C"), {} }).isVoid());
    EXPECT_EQ (panelClass.createPropertySet ({ &s }).getNumComponents(), 7);
}

// The virtual-input window: Cancel makes nothing; a name the device manager refuses shows its
// reason in an "Error" box; an accepted one is made, enabled and listed as a virtual input.
TEST_F (MidiAndSurfacePagesTest, TheVirtualInputWindowPassesTheNameToTheDeviceManager)
{
    MidiSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    auto* button = row (page, "Create New Virtual MIDI Input...");
    ASSERT_NE (button, nullptr);

    struct Case { const char* what; std::optional<juce::String> typed; const char* error; };
    const Case cases[] = {
        { "cancelled",          std::nullopt,                       nullptr },
        { "empty",              juce::String(),                     "Please enter a name for the virtual MIDI device" },
        { "blank",              juce::String ("   "),               "Please enter a name for the virtual MIDI device" },
        { "list separator",     juce::String ("Keys;Pads"),         "A virtual MIDI device's name can't contain a semicolon" },
        { "a slash",            juce::String ("Left/Right"),        nullptr },
        { "500 characters",     juce::String::repeatedString ("k", 500), nullptr },
        { "taken",              juce::String ("Left/Right"),        "Name is already in use!" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.clearShownItems();
        const int inputsBefore = devices->getNumMidiInputDevices();

        if (c.typed.has_value())
            services.addTextAnswer (*c.typed);

        button->setValue (true);
        deliverPendingMessages();

        juce::StringArray errors;

        for (auto& item : services.getShownItems())
            if (item.kind == "warning")
                errors.add (item.title + ": " + item.text);

        ASSERT_FALSE (services.getShownItems().empty());
        EXPECT_EQ (services.getShownItems().front().title, "Virtual MIDI device");
        EXPECT_TRUE (services.getShownItems().front().text.startsWith ("Enter a name for the virtual MIDI device:\n"));

        const bool made = c.typed.has_value() && c.error == nullptr;
        EXPECT_EQ (devices->getNumMidiInputDevices(), inputsBefore + (made ? 1 : 0));
        EXPECT_EQ (errors, c.error != nullptr ? juce::StringArray ("Error: " + juce::String (c.error)) : juce::StringArray());

        if (made)
        {
            EXPECT_TRUE (page.getDeviceList().inputNames.contains (*c.typed));
            auto* made = devices->getMidiInputDevice (devices->getNumMidiInputDevices() - 1);
            EXPECT_TRUE (made->isEnabled());
            EXPECT_NE (dynamic_cast<VirtualMidiInputDevice*> (made), nullptr);
        }
    }

    // What was made comes back from the saved list as it was named.
    EXPECT_EQ (DeviceManager::parseVirtualMidiDeviceNames (GlobalFunctions::getSettingValue (SettingKeys::virtualMidiDevices).toString()),
               (juce::StringArray { "Left/Right", juce::String::repeatedString ("k", 500) }));
}

// A picked row puts its device in the page's selection (the holder shows its panel);
// "deselectAllRows" (a click on the list's background) clears both.
TEST_F (MidiAndSurfacePagesTest, ARowSelectsItsDeviceAndDeselectAllRowsClearsListAndSelection)
{
    MidiSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    auto& list = page.getDeviceList().getListBox();

    list.selectRow (1);
    ASSERT_EQ (page.getSelectionManager()->getNumObjectsSelected(), 1);
    EXPECT_EQ (dynamic_cast<InputDevice*> (page.getSelectionManager()->getSelectedObject (0))->getName(), "Keys");
    EXPECT_TRUE (dynamic_cast<InputDevice*> (page.getSelectionManager()->getSelectedObject (0))->isMidi());
    EXPECT_EQ (page.getContentComponent(), static_cast<juce::Component*> (&page.getDetailHolder()));

    page.getDeviceList().sendDeselectAllRows();
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_EQ (page.getSelectionManager()->getNumObjectsSelected(), 0);

    // Other messages are not for the page.
    list.selectRow (0);
    page.actionListenerCallback ("somethingElse");
    EXPECT_EQ (list.getNumSelectedRows(), 1);
}

TEST_F (MidiAndSurfacePagesTest, TheScreenShowsTheMidiPageWithItsHelpText)
{
    SettingsPanel screen;
    screen.setBounds (0, 0, 1200, 800);
    screen.showPage ("MIDI Devices");

    ASSERT_NE (dynamic_cast<MidiSettingsPanel*> (screen.getCurrentPage()), nullptr);
    EXPECT_EQ (screen.getHelpLabel().getText(),
               "MIDI Devices:\r\n\r\n"
               "Enable your attached MIDI devices from the input list. These could be things like keyboards or pads.\r\n\r\n"
               "If required, also enable any MIDI devices in the output list. These could be external hardware synths or similar devices.");

    auto& page = *screen.getCurrentPage();
    auto* midi = dynamic_cast<MidiSettingsPanel*> (&page);
    EXPECT_EQ (midi->getDetailHolder().getHeight(), 200);
    EXPECT_EQ (midi->getDeviceList().getBounds(), juce::Rectangle<int> (6, 6, 800, 388));
    EXPECT_EQ (midi->getPropertyPanel()->getBottom(), 594);
}

//==============================================================================
/** Records what a Delete key asks of the surfaces' class. */
struct RecordingSurfaceClass  : public SelectableClass
{
    void deleteSelected (const SelectableList& items, bool) override    { deleted += items.size(); }
    static inline int deleted = 0;
};

// A surface whose ports are not set shows "<No Device Selected>" in both port columns and is
// drawn at 0.6 alpha; one on an available input port is drawn at full strength.
TEST_F (MidiAndSurfacePagesTest, SurfaceRowsShowTheirPortsAndAnUnusedOneIsDimmed)
{
    auto* manager = ExternalControllerManager::getInstance();
    setMidiEnabled ("Keys", true);
    setMidiEnabled ("Synth", true);
    ASSERT_TRUE (manager->createCustomController ("Faders"));
    ASSERT_TRUE (manager->createCustomController ("Knobs"));
    manager->getControllers()[1]->setMidiInputDevice ("Keys");
    manager->getControllers()[1]->setBackChannelDevice ("Synth");

    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);

    const auto none = "<" + juce::String ("No Device Selected") + ">";
    EXPECT_EQ (page.getRowTexts (0), (juce::StringArray { "Faders", none, none }));
    EXPECT_EQ (page.getRowTexts (1), (juce::StringArray { "Knobs", "Keys", "Synth" }));
    EXPECT_FALSE (page.isRowActive (0));
    EXPECT_TRUE (page.isRowActive (1));

    // The row's text pixels: the plain text colour on the active row, its 0.6 blend on the other.
    const auto schemeText = textColour;
    textColour = juce::Colour (0xffffff00);
    auto paintRow = [&] (int r)
    {
        return PixelProbe (600, 20, background).paint ([&] (juce::Graphics& g) { page.paintListBoxItem (r, g, 600, 20, false); });
    };
    auto dimmed = paintRow (0), active = paintRow (1);
    textColour = schemeText;

    auto countNear = [] (const PixelProbe& probe, juce::Colour colour)
    {
        int n = 0;

        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 600; ++x)
                n += probe.hasColourAt (x, y, colour, 12) ? 1 : 0;

        return n;
    };

    const auto full = juce::Colour (0xffffff00), blended = background.interpolatedWith (full, 0.6f);
    EXPECT_GT (countNear (active, full), 10);
    EXPECT_EQ (countNear (dimmed, full), 0);
    EXPECT_GT (countNear (dimmed, blended), 10);
}

// The selection follows the list through the manager's changes by name; a removed controller
// leaves no row selected and nothing in the holder. The Delete key asks the surface's class.
TEST_F (MidiAndSurfacePagesTest, TheSurfaceSelectionIsKeptByNameAndDeleteGoesToTheSurfacesClass)
{
    registrations.add<RecordingSurfaceClass, ControlSurface>();
    RecordingSurfaceClass::deleted = 0;

    auto* manager = ExternalControllerManager::getInstance();
    ASSERT_TRUE (manager->createCustomController ("Faders"));
    ASSERT_TRUE (manager->createCustomController ("Knobs"));

    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    auto& list = page.getSurfaceList();
    auto* selection = page.getSelectionManager();

    list.selectRow (1);
    ASSERT_EQ (selection->getNumObjectsSelected(), 1);
    EXPECT_EQ (selection->getSelectedObject (0), manager->getControllers()[1]->getSurface());

    page.deleteKeyPressed (1);
    EXPECT_EQ (RecordingSurfaceClass::deleted, 1);

    // "Faders" goes: "Knobs" moves up a row and stays selected.
    manager->deleteController (manager->getControllers()[0]);
    deliverPendingMessages();
    EXPECT_EQ (page.getControllerNames(), juce::StringArray { "Knobs" });
    EXPECT_TRUE (list.isRowSelected (0));
    EXPECT_EQ (selection->getSelectedObject (0), manager->getControllers()[0]->getSurface());

    // Another takes its row while "Knobs" goes: nothing stays selected.
    manager->deleteController (manager->getControllers()[0]);
    ASSERT_TRUE (manager->createCustomController ("Pads"));
    deliverPendingMessages();
    EXPECT_EQ (page.getControllerNames(), juce::StringArray { "Pads" });
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
}

// "Refresh MIDI Device List" makes the MIDI devices afresh: a surface on one of the inputs is
// still attached to it afterwards, and so still drawn as in use.
TEST_F (MidiAndSurfacePagesTest, ASurfaceKeepsItsInputThroughARescanOfTheMidiDevices)
{
    auto* manager = ExternalControllerManager::getInstance();
    setMidiEnabled ("Keys", true);
    ASSERT_TRUE (manager->createCustomController ("Knobs"));
    auto* controller = manager->getControllers()[0];
    controller->setMidiInputDevice ("Keys");

    auto keysDevice = [&]() -> PhysicalMidiInputDevice*
    {
        for (int i = 0; i < devices->getNumMidiInputDevices(); ++i)
            if (auto* d = dynamic_cast<PhysicalMidiInputDevice*> (devices->getMidiInputDevice (i)); d != nullptr && d->getName() == "Keys")
                return d;

        return nullptr;
    };

    ASSERT_NE (keysDevice(), nullptr);
    ASSERT_EQ (keysDevice()->getExternalController(), controller);

    MidiSettingsPanel midiPage;
    ExternalControllerSettingsPanel surfacePage;
    row (midiPage, "Refresh MIDI Device List")->setValue (true);
    deliverPendingMessages();

    ASSERT_NE (keysDevice(), nullptr);
    EXPECT_EQ (keysDevice()->getExternalController(), controller);
    EXPECT_TRUE (surfacePage.isRowActive (0));
    EXPECT_EQ (surfacePage.getRowTexts (0)[1], "Keys");
}

TEST_F (MidiAndSurfacePagesTest, TheCreateWindowMakesANamedSurfaceAndSelectsIt)
{
    auto* manager = ExternalControllerManager::getInstance();
    ASSERT_TRUE (manager->createCustomController ("Faders"));

    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    EXPECT_EQ (page.getCreateButton().getButtonText(), "Create New Custom Control Surface...");
    EXPECT_EQ (page.getCreateButton().getBounds(), juce::Rectangle<int> (6, 491, 300, 24));

    struct Case { const char* what; std::optional<juce::String> typed; juce::StringArray names; };
    const Case cases[] = {
        { "cancelled",  std::nullopt,           { "Faders" } },
        { "empty",      juce::String(),         { "Faders" } },
        { "named",      juce::String ("Pads"),  { "Faders", "Pads" } },
        { "taken",      juce::String ("Faders"), { "Faders", "Pads" } },     // the manager refuses a second
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.clearShownItems();
        page.getSurfaceList().selectRow (0);

        if (c.typed.has_value())
            services.addTextAnswer (*c.typed);

        page.getCreateButton().triggerClick();
        deliverPendingMessages();

        ASSERT_FALSE (services.getShownItems().empty());
        EXPECT_EQ (services.getShownItems().front().title, "New Custom Control Surface");
        EXPECT_EQ (manager->getAllControllerNames(), c.names);
        EXPECT_EQ (page.getControllerNames(), c.names);

        const bool made = juce::String (c.what) == "named";
        EXPECT_EQ (page.getSurfaceList().getSelectedRow(), made ? 1 : 0);

        // A taken name is refused with a word why; an empty one is taken as a cancel.
        const auto shown = services.getShownItems();
        const auto& last = shown.back();
        const bool warned = last.kind == "warning" && last.text.contains ("already exists");
        EXPECT_EQ (warned, juce::String (c.what) == "taken");

        if (made)
        {
            EXPECT_EQ (page.getSelectionManager()->getSelectedObject (0), manager->getControllers()[1]->getSurface());
        }
    }
}

} // namespace fervaline_test
