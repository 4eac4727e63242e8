/*
 * Checks the property panels of control surfaces, the settings page that hosts them and the dialog
 * for the order of the extenders. The fixture builds the controller manager anew for each test
 * over two loopback ports, so choosing a port in a panel really connects the controller and its
 * outgoing messages can be read back. Panels are compared as text by layoutOf(), while get() and
 * set() act as a row would. The manager, the devices and the settings are singletons shared by the
 * whole process, so the order in which they are made and deleted matters. CustomSurfacePanelTest
 * adds a surface made by the user, with its files and its mappings editor.
 */
#include "../support/WindowTest.h"

#include "ui/propertypanels/ControlSurfaceSelectableClass.h"
#include "ui/propertypanels/CustomControlSurfaceMappingsEditor.h"
#include "ui/propertypanels/PropertyId.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/MCUOrderDialog.h"
#include "ui/ColourScheme.h"
#include "ui/StandardButton.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/settings/ExternalControllerSettingsPanel.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieC4.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationRemoteSl.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieXT.h>
#include <fervaline_engine/control_surfaces/types/fervaline_AlphaTrack.h>
#include <fervaline_engine/control_surfaces/types/fervaline_Tranzport.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationAutomap.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

namespace fervaline_test
{

using namespace fervaline_engine;

/** The program's panel classes over the controller manager with the Mackie types, as the
    Control Surfaces settings page shows them, on the loopback ports "Keys" and "Lights". */
class ControlSurfacePanelTest  : public WindowTest
{
protected:
    // Starts from empty singletons, so that ports, counts and flags stored by an earlier test are
    // not read here. The devices are added before the manager starts, and the Mackie types are
    // handed over before initialise(), which leaves the MCU as controller 0.
    void SetUp() override
    {
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ExternalControllerManager::deleteInstance();

        devices = DeviceManager::getInstance();
        devices->clearAllDevices();
        // Both devices keep a pointer to ports, so they have to be cleared before the fixture is
        // destroyed.
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &ports))->setEnabled (true);
        devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Lights", 0, &ports))->setEnabled (true);

        manager = ExternalControllerManager::getInstance();
        manager->setMackieTypes (MackieMCU::createTypes (*manager));
        manager->initialise();
    }

    // The manager goes first, because its controllers refer to the devices and a surface may still
    // write settings as it goes. The devices follow while ports is alive, and then the settings.
    void TearDown() override
    {
        ExternalControllerManager::deleteInstance();
        devices->clearAllDevices();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        WindowTest::TearDown();
    }

    // The cast gives null both for an object without a registered class and for a class without a
    // panel, so either case throws.
    SelectableClassWithPropertyPanel& classFor (Selectable& s) const
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&s));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    // Writes the rows in panel order as key@x,y,width,height in grid units: "Colour@8,2,5,1"
    // starts at column 8 of row 2 and is 5 wide and 1 high. Having it all in one string makes a
    // failed comparison show the whole panel.
    juce::String layoutOf (Selectable& s)
    {
        auto set = classFor (s).createPropertySet ({ &s });
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            keys.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                      + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return keys.joinIntoString (" ");
    }

    // The last part of the request, the place for an Edit and its view state, stays empty, since a
    // surface does not belong to an Edit.
    juce::var get (Selectable& s, const char* id)                       { return classFor (s).getProperty ({ { &s }, PropertyId (id), {} }); }
    void set (Selectable& s, const char* id, const juce::var& value)    { classFor (s).setProperty ({ { &s }, PropertyId (id), value, {} }); }

    // Indices follow the manager's list. The reference is good only until that controller is
    // removed, for instance by a lower extender count.
    ExternalController& controller (int i) const    { return *manager->getControllers()[i]; }

    SelectableClass::Registrations registrations;
    LoopbackMidiPortBackend ports { { "Keys" }, { "Lights" } };
    // Neither pointer owns anything. A test that deletes the manager's instance has to fetch the
    // pointer again before it uses controller() or lets a type's factory run.
    DeviceManager* devices = nullptr;
    ExternalControllerManager* manager = nullptr;
};

TEST_F (ControlSurfacePanelTest, TheMcuIsGivenItsPortsAndItsExtendersFromItsPanel)
{
    auto& mcu = *controller (0).getSurface();
    ASSERT_NE (dynamic_cast<MackieMCU*> (&mcu), nullptr);
    EXPECT_EQ (layoutOf (mcu), "Input Device@0,0,16,1 Output Device@0,1,16,1 Colour Selection@0,2,8,1 Colour@8,2,5,1 Extenders@16,0,12,1 "
                               "Set extender order...@16,1,12,1");
    EXPECT_EQ (get (mcu, "Input Device").toString(), ExternalController::getNoDeviceSelectedText());
    // Without ports the controller is off. Choosing them below switches it on, with no separate
    // row for that.
    EXPECT_FALSE (controller (0).isEnabled());

    set (mcu, "Input Device", "Keys");
    set (mcu, "Output Device", "Lights");
    EXPECT_TRUE (controller (0).isEnabled());
    EXPECT_EQ (get (mcu, "Input Device").toString(), "Keys");
    EXPECT_EQ (get (mcu, "Output Device").toString(), "Lights");
    EXPECT_NE (controller (0).getOutputDevice(), nullptr);

    set (mcu, "Colour Selection", true);
    set (mcu, "Colour", "ff00ff00");
    EXPECT_TRUE (controller (0).isShowingSelection());
    EXPECT_EQ (get (mcu, "Colour").toString(), "ff00ff00");
    // Text that cannot be read as a colour leaves the last one in place.
    set (mcu, "Colour", "not a colour");
    EXPECT_EQ (get (mcu, "Colour").toString(), "ff00ff00");
    set (mcu, "Colour Selection", false);
    EXPECT_FALSE ((bool) get (mcu, "Colour Selection"));

    // The extender count: typed numbers beyond 0..3 are brought into it.
    struct Case { juce::var typed; int count; };
    // Numbers may come as text. Here "x" reads as 0, 7 is held at 3 and "-4" at 0. The order makes
    // the count fall as well as rise, and the last case leaves one extender for the checks after
    // the loop.
    const Case cases[] = { { "2", 2 }, { 7, 3 }, { "-4", 0 }, { "x", 0 }, { 1, 1 } };

    for (auto& c : cases)
    {
        set (mcu, "Extenders", c.typed);
        EXPECT_EQ (manager->getXTCount(), c.count) << c.typed.toString();
        EXPECT_EQ ((int) get (mcu, "Extenders"), c.count);
        // Counts the surfaces themselves, which shows that controllers are really added and
        // removed and that the number is not merely stored.
        int extenders = 0;

        for (auto* c2 : manager->getControllers())
            extenders += dynamic_cast<MackieXT*> (c2->getSurface()) != nullptr ? 1 : 0;

        EXPECT_EQ (extenders, c.count);
    }

    // An extender has the ports rows only; the no-device entry lets the MCU's input go.
    auto& xt = *controller (1).getSurface();
    // One extender is left from the last case, and it follows the MCU in the list, at index 1.
    ASSERT_NE (dynamic_cast<MackieXT*> (&xt), nullptr);
    EXPECT_EQ (layoutOf (xt), "Input Device@0,0,16,1 Output Device@0,1,16,1");

    set (mcu, "Input Device", ExternalController::getNoDeviceSelectedText());
    EXPECT_FALSE (controller (0).isEnabled());
    EXPECT_EQ (get (mcu, "Input Device").toString(), ExternalController::getNoDeviceSelectedText());
}

TEST_F (ControlSurfacePanelTest, PickingTheMcuOnTheSettingsPageShowsItsRows)
{
    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    ASSERT_EQ (page.getControllerNames()[0], "Mackie Control Universal");

    page.getSurfaceList().selectRow (0);
    // The panel appears only once messages have been handled after the selection, so the test
    // waits for it.
    ASSERT_TRUE (pumpUntil ([&] { return page.getDetailHolder().getPanel() != nullptr; }));

    juce::StringArray ids;
    const auto& rows = page.getDetailHolder().getPanel()->getPropertySet();

    for (int i = 0; i < rows.getNumComponents(); ++i)
        ids.add (rows.getComponent (i)->getPropertyId().getText());

    // The same rows, in the same order, as the panel class gives when it is asked directly.
    EXPECT_EQ (ids.joinIntoString (","), "Input Device,Output Device,Colour Selection,Colour,Extenders,Set extender order...");
}

TEST_F (ControlSurfacePanelTest, TheDesktopControllersFollowTheMcuOnThePageAndTakeTheirPortsThere)
{
    // The types have to be known before initialise(), so the fixture's manager is replaced by one
    // with more of them.
    ExternalControllerManager::deleteInstance();
    manager = ExternalControllerManager::getInstance();
    manager->setMackieTypes (MackieMCU::createTypes (*manager));
    // The factory reads the manager member when it runs, not when it is added, so the member must
    // already point to the new instance by then.
    manager->addBuiltInType ([this] { return std::make_unique<TranzportControlSurface> (*manager); });
    manager->addBuiltInType ([this] { return std::make_unique<AlphaTrackControlSurface> (*manager); });
    manager->initialise();

    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    ASSERT_EQ (page.getControllerNames().joinIntoString (","),
               "Mackie Control Universal,Frontier Design Group Tranzport,Frontier Design Group AlphaTrack");

    // A row of the page and the controller behind it have the same index.
    for (int row : { 1, 2 })
    {
        SCOPED_TRACE (row);
        page.getSurfaceList().selectRow (row);
        // In the second round a panel is already there, the one for row 1. Waiting for any panel
        // would succeed at once with the wrong one, so the selected surface is compared too.
        ASSERT_TRUE (pumpUntil ([&] { auto* p = page.getDetailHolder().getPanel();
                                      return p != nullptr && p->getPropertySet().getSelection().getFirst() == controller (row).getSurface(); }));

        auto& surface = *controller (row).getSurface();
        // The ports and the colour are common to these surfaces and the MCU, while the extender
        // rows belong to the MCU alone.
        EXPECT_EQ (layoutOf (surface), "Input Device@0,0,16,1 Output Device@0,1,16,1 Colour Selection@0,2,8,1 Colour@8,2,5,1");

        set (surface, "Input Device", "Keys");
        set (surface, "Output Device", "Lights");
        EXPECT_TRUE (controller (row).isEnabled());
        EXPECT_EQ (page.getRowTexts (row).joinIntoString (","), controller (row).getName() + ",Keys,Lights");
    }
}

TEST (MCUOrderTest, AStoredOrderIsRepairedToAllFourUnitsThoseInUseFirst)
{
    // count is the number of extenders. Unit 0 is the main unit, so the units in use are 0 to
    // count.
    struct Case { const char* stored; int count; const char* order; };
    // Units in use keep their stored order, and the rest are added in ascending order until there
    // are four. With one extender "2 1 0 3" keeps 1 and 0 in front and puts 2 and 3 behind them.
    // In the third case unit 2 is missing and is appended: 3 0 1 becomes 3 0 1 2.
    const Case cases[] = {
        { "0 1 2 3",        3, "0 1 2 3" },
        { "2 1 0 3",        1, "1 0 2 3" },     // 2 and 3 are above the count
        { "3\t0\n1",      3, "3 0 1 2" },
        { "x 1",            1, "0 1 2 3" },     // no number reads 0
        { "",               0, "0 1 2 3" },
        { "1 1 0",          1, "1 1 0 2" },     // a duplicate in use stays
    };

    for (auto& c : cases)
        EXPECT_EQ (MCUOrder::toSetting (MCUOrder::read (c.stored, c.count)), c.order) << c.stored;
}

TEST_F (ControlSurfacePanelTest, TheOrderDialogStoresTheDraggedOrderAndHandsTheUnitsTheirPlaces)
{
    set (*controller (0).getSurface(), "Extenders", 2);
    // Written before the dialog is made, because the content takes its order from this setting.
    GlobalFunctions::setSettingValue (SettingKeys::xtIndices, "0 1 2 3");

    MCUOrderContentComp content;
    content.setBounds (0, 0, 350, 250);
    // Two extenders and the main unit. The unit not in use has no row.
    EXPECT_EQ (content.getList().getModel()->getNumRows(), 3);

    // The MCU dropped on the last row in use: the extenders stand left of it.
    content.moveRow (0, 2);
    // Unit 0 is taken out and put back at index 2, which gives 1 2 0. Unit 3 is not in use and
    // stays behind them.
    EXPECT_EQ (MCUOrder::toSetting (content.getOrder()), "1 2 0 3");
    EXPECT_TRUE (content.getList().isRowSelected (2));
    // There is no row 5, so nothing moves.
    content.moveRow (5, 0);
    EXPECT_EQ (MCUOrder::toSetting (content.getOrder()), "1 2 0 3");

    // triggerClick() only posts the click, so its effect is there after the messages are
    // delivered. Cancel leaves the setting alone.
    content.getCancelButton().triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), "0 1 2 3");

    // The content still has the dragged order after Cancel, so OK stores that one.
    content.getOkButton().triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), "1 2 0 3");
    // A unit's index is its place in the order "1 2 0 3": the main unit stands at place 2, the
    // first extender at 0 and the second at 1.
    EXPECT_EQ (dynamic_cast<MackieMCU*> (controller (0).getSurface())->getUnitIndex(), 2);
    EXPECT_EQ (dynamic_cast<MackieXT*> (controller (1).getSurface())->getUnitIndex(), 0);
    EXPECT_EQ (dynamic_cast<MackieXT*> (controller (2).getSurface())->getUnitIndex(), 1);
}

TEST_F (ControlSurfacePanelTest, OnlyASurfaceTheUserMadeIsDeletedAndOnlyAfterOk)
{
    ASSERT_TRUE (manager->createCustomController ("Pads"));
    const int before = manager->getControllers().size();
    auto& mcu = *controller (0).getSurface();
    // A surface the user makes is appended to the list, so it is the last controller.
    auto& pads = *manager->getControllers().getLast()->getSurface();
    EXPECT_EQ (layoutOf (pads), "Input Device@0,0,16,1 Colour Selection@0,1,8,1 Colour@8,1,5,1 Hide MIDI Input Device@0,2,8,1 "
                                "Channels@16,0,12,1 Parameters@16,1,12,1 Edit Control Mappings...@16,2,8,1 "
                                "Import Settings...@16,3,8,1 Export Settings...@16,4,8,1 Delete@26,8,6,1");

    // Answers are queued for the questions to come: 0 stands for Cancel and 1 for OK.
    services.addAnswer (0);
    classFor (pads).deleteSelected ({ &pads }, false);
    EXPECT_EQ (manager->getControllers().size(), before);

    // The MCU asks nothing and stays: the OK queued for it goes to the next question.
    services.addAnswer (1);
    classFor (mcu).deleteSelected ({ &mcu }, false);
    EXPECT_EQ (manager->getControllers().size(), before);

    // Takes the OK still waiting in the queue. The reference pads must not be used after this
    // call.
    classFor (pads).deleteSelected ({ &pads }, false);
    EXPECT_EQ (manager->getControllers().size(), before - 1);
    EXPECT_FALSE (manager->getAllControllerNames().contains ("Pads"));
}

TEST_F (ControlSurfacePanelTest, TheAutomapPanelPicksWhichPluginsAreMappedAndTheChoiceIsKept)
{
    // The manager takes over the surface and returns the controller made for it.
    auto* c = manager->addController (std::make_unique<NovationAutomap> (*manager));
    auto& automap = *c->getSurface();
    // This surface has an Enable row where the others have their ports.
    EXPECT_EQ (layoutOf (automap), "Enable@0,0,8,1 Colour Selection@0,1,8,1 Colour@8,1,5,1 Map VST plugins@16,0,8,1 "
                                   "Map native plugins@16,1,8,1");
    EXPECT_FALSE ((bool) get (automap, "Map VST plugins"));
    EXPECT_FALSE ((bool) get (automap, "Map native plugins"));

    set (automap, "Map native plugins", true);
    EXPECT_TRUE ((bool) get (automap, "Map native plugins"));
    EXPECT_FALSE ((bool) get (automap, "Map VST plugins"));

    // The flags are written when the surface goes and read by the next one.
    manager->deleteController (c);
    // A new object, so the flag it reports can only have come from the settings. c and automap
    // went with the deleted controller.
    auto& again = *manager->addController (std::make_unique<NovationAutomap> (*manager))->getSurface();
    EXPECT_TRUE ((bool) get (again, "Map native plugins"));
    EXPECT_FALSE ((bool) get (again, "Map VST plugins"));
}

TEST_F (ControlSurfacePanelTest, TheC4AndTheRemoteSlAreListedAfterTheMackieRowAndTakeTheirPorts)
{
    // As the program starts the manager: the Mackie row, then the other built-in types in order.
    ExternalControllerManager::deleteInstance();
    manager = ExternalControllerManager::getInstance();
    manager->setMackieTypes (MackieMCU::createTypes (*manager));
    manager->addBuiltInType ([this] { return std::make_unique<MackieC4> (*manager); });
    manager->addBuiltInType ([this] { return std::make_unique<NovationRemoteSl> (*manager); });
    manager->initialise();

    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    EXPECT_EQ (page.getControllerNames(), juce::StringArray ({ "Mackie Control Universal", "Mackie C4", "Novation ReMOTE SL" }));

    // The message is hex text with a space between the bytes, the form in which toHexString()
    // prints the sent data below.
    struct Case { int index; const char* firstMessage; };
    const Case cases[] = { { 1, "f0 7e 00 06 01 f7" }, { 2, "f0 00 20 29 03 03 20 02 03 00 01 01 f7" } };

    for (auto& c : cases)
    {
        auto& surface = *controller (c.index).getSurface();
        SCOPED_TRACE (surface.deviceDescription);
        EXPECT_EQ (layoutOf (surface), "Input Device@0,0,16,1 Output Device@0,1,16,1 Colour Selection@0,2,8,1 Colour@8,2,5,1");
        EXPECT_FALSE (controller (c.index).isEnabled());

        // Chosen on the panel: the device is greeted on its output; the choice is kept.
        ports.clearSentMessages();
        set (surface, "Input Device", "Keys");
        set (surface, "Output Device", "Lights");
        EXPECT_TRUE (controller (c.index).isEnabled());
        EXPECT_EQ (get (surface, "Output Device").toString(), "Lights");

        // Both surfaces use the same output port. It was cleared just before this round's ports
        // were chosen, so a greeting found here was not left over from the round before.
        juce::StringArray sent;

        for (auto& m : ports.getSentMessages ("Lights"))
            sent.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));

        // Other messages may be sent along with it, so the list only has to contain this one. On
        // failure it is printed in full.
        EXPECT_TRUE (sent.contains (c.firstMessage)) << sent.joinIntoString ("\n");
        // The key is made from the device description, so each surface remembers its own port.
        EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::externControlOut (surface.deviceDescription)).toString(), "Lights");
    }
}

//==============================================================================
/** A custom surface "Pads" beside the Mackie row, driven from "Keys". */
class CustomSurfacePanelTest  : public ControlSurfacePanelTest
{
protected:
    // The base fixture comes first, since it makes the manager that creates the surface.
    void SetUp() override
    {
        ControlSurfacePanelTest::SetUp();
        ASSERT_TRUE (manager->createCustomController ("Pads"));
        pads = dynamic_cast<CustomControlSurface*> (manager->getControllers().getLast()->getSurface());
        ASSERT_NE (pads, nullptr);
        // createTempFile() only picks an unused name and creates nothing, so the directory has to
        // be made.
        folder = juce::File::createTempFile ("surfaces");
        folder.createDirectory();
    }

    // The directory goes first, then the base fixture deletes the manager and with it the surface
    // that pads points to.
    void TearDown() override
    {
        folder.deleteRecursively();
        ControlSurfacePanelTest::TearDown();
    }

    // Searches the items that the services recorded, newest first, and returns "title: text". An
    // empty result means that nothing of this kind was shown.
    juce::String lastShown (const char* kind) const
    {
        const auto items = services.getShownItems();

        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->kind == kind)
                return it->title + ": " + it->text;

        return {};
    }

    // One id/note/channel/function group for each mapping, with the id in hex, so 0x10000 + 7
    // prints as 10007. Comparing two such texts shows whether an action changed the mappings.
    juce::String mappingsText() const
    {
        juce::StringArray rows;

        for (int i = 0; i < pads->getNumMappings(); ++i)
            if (auto* m = pads->getMapping (i))
                rows.add (juce::String::formatted ("%x/%d/%d/%d", m->id, m->note, m->channel, m->function));

        return rows.joinIntoString (" ");
    }

    CustomControlSurface* pads = nullptr;
    juce::File folder;
};

TEST_F (CustomSurfacePanelTest, ANewSurfaceReadsEightAndEighteenAndTakesCountsWithinNoughtTo32)
{
    // The counts of a surface on which nothing has been set yet.
    EXPECT_EQ ((int) get (*pads, "Channels"), 8);
    EXPECT_EQ ((int) get (*pads, "Parameters"), 18);
    EXPECT_EQ (get (*pads, "Delete").toString(), "Delete");

    struct Case { juce::var typed; int count; };
    // Both rows take 0 to 32: 40 is held at 32, "-3" at 0, and "x" reads as 0. The last case
    // leaves 12 channels for the check after the loop.
    const Case cases[] = { { 0, 0 }, { "16", 16 }, { 40, 32 }, { "-3", 0 }, { "x", 0 }, { 12, 12 } };

    for (auto& c : cases)
    {
        set (*pads, "Channels", c.typed);
        set (*pads, "Parameters", c.typed);
        EXPECT_EQ (pads->numFaderChannels, c.count) << c.typed.toString();
        EXPECT_EQ (pads->numParameterControls, c.count) << c.typed.toString();
    }

    // The action table follows the channel count: channel 12's mute exists, 13's does not.
    EXPECT_TRUE (pads->getFunctionName (CustomControlSurface::muteTrack + 11).isNotEmpty());
    // The offset counts from 0, so with 12 channels the mutes run from muteTrack + 0 to muteTrack
    // + 11.
    EXPECT_TRUE (pads->getFunctionName (CustomControlSurface::muteTrack + 12).isEmpty());

    // The surface swallows its input's messages once told to hide it.
    EXPECT_FALSE ((bool) get (*pads, "Hide MIDI Input Device"));
    set (*pads, "Hide MIDI Input Device", true);
    EXPECT_TRUE (pads->eatsAllMessages());
    EXPECT_TRUE ((bool) get (*pads, "Hide MIDI Input Device"));

    // Only this panel has the rows.
    auto& mcu = *controller (0).getSurface();
    EXPECT_FALSE (layoutOf (mcu).contains ("Channels"));
    EXPECT_FALSE (layoutOf (mcu).contains ("Delete"));
    // A key that the MCU's panel does not have is ignored when set and reads as void.
    set (mcu, "Channels", 3);
    EXPECT_TRUE (get (mcu, "Channels").isVoid());
}

TEST_F (CustomSurfacePanelTest, ExportAddsTheExtensionAsksBeforeOverwritingAndReimportsTheSameMappings)
{
    pads->addMapping ({ 0x10000 + 7, -1, 1, CustomControlSurface::masterVolume });
    pads->addMapping ({ 0, 60, 2, CustomControlSurface::play });
    // Kept as the measure for the import at the end, when the mappings will have changed.
    const auto saved = mappingsText();
    const auto backup = folder.getChildFile ("backup.fvlnctrlr");

    services.addFileAnswer (folder.getChildFile ("backup"));
    set (*pads, "Export Settings...", {});
    ASSERT_TRUE (backup.existsAsFile());
    // The extension is added to the name before writing, so no file appears under the bare name.
    EXPECT_FALSE (folder.getChildFile ("backup").exists());
    EXPECT_EQ (lastShown ("file"), "Select a file to export: *.fvlnctrlr");
    EXPECT_NE (juce::XmlDocument::parse (backup), nullptr);
    // Either the file or its folder will do as the remembered path, since both open the chooser in
    // the right place.
    const auto remembered = GlobalFunctions::getLastPath (CustomControlSurfaceSelectableClass::folderKey);
    EXPECT_TRUE (remembered == backup || remembered == folder) << remembered.getFullPathName();

    // Over an existing file only after OK: cancelled, the file keeps the first export.
    pads->removeMapping (0);
    // The extension is replaced, not appended: backup.txt becomes backup.fvlnctrlr, which exists
    // by now, and so the question comes up.
    services.addFileAnswer (folder.getChildFile ("backup.txt"));
    services.addAnswer (0);
    set (*pads, "Export Settings...", {});
    EXPECT_EQ (lastShown ("okCancel"), "Save the controller settings: A file already exists with this name. Do you want to overwrite it?");

    // The panel showing the surface hears of the import (its counts change with the file).
    struct ChangeCounter  : public fervaline_engine::SelectableListener
    {
        void selectableObjectChanged (fervaline_engine::Selectable*) override          { ++changes; }
        void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override {}
        int changes = 0;
    } panel;

    // Changes made so far are reported through the message loop. They are let through before the
    // listener is added, and the second wait shows that none is left, so a later count can only
    // come from the import.
    fervaline_test::pumpFor (200);
    pads->addSelectableListener (&panel);
    fervaline_test::pumpFor (200);
    EXPECT_EQ (panel.changes, 0);

    services.addFileAnswer (backup);
    set (*pads, "Import Settings...", {});
    EXPECT_EQ (lastShown ("file"), "Select a file to import: *.fvlnctrlr");
    // Both mappings are back, although one was removed before the cancelled export. Had that
    // export overwritten the file, only one would return.
    EXPECT_EQ (mappingsText(), saved);
    // The listener is told some time after the import has returned, so the test waits for it, for
    // up to five seconds.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return panel.changes > 0; }, 5000));
    // The listener is a local variable and has to be taken off before it goes out of scope.
    pads->removeSelectableListener (&panel);
}

TEST_F (CustomSurfacePanelTest, AFileOfAnotherKindIsRefusedAndACancelledChooserChangesNothing)
{
    // Gives the surface something that a wrong import could destroy.
    pads->addMapping ({ 0x10000 + 7, -1, 1, CustomControlSurface::masterVolume });
    const auto saved = mappingsText();
    const auto before = GlobalFunctions::getLastPath (CustomControlSurfaceSelectableClass::folderKey);

    // Cancelled choosers: no file, no question, the folder stays.
    set (*pads, "Import Settings...", {});
    // No file answer is queued, which the services treat as a cancelled chooser.
    set (*pads, "Export Settings...", {});
    EXPECT_EQ (GlobalFunctions::getLastPath (CustomControlSurfaceSelectableClass::folderKey), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (mappingsText(), saved);

    struct Case { const char* name; const char* content; };
    // The first file is XML that breaks off inside an attribute, and the second is not XML at all.
    const Case cases[] = { { "broken.fvlnctrlr", "<MIDICUSTOMCONTROLSURFACE channels=\"4" }, { "foreign.fvlnctrlr", "not a settings file at all" } };

    for (auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        file.replaceWithText (c.content);
        // Both rounds expect the same warning, so the one from the first is removed, or it would
        // satisfy the check in the second.
        services.clearShownItems();
        services.addFileAnswer (file);
        set (*pads, "Import Settings...", {});
        EXPECT_EQ (lastShown ("warning"), "Import: Import failed") << c.name;
        EXPECT_EQ ((int) get (*pads, "Channels"), 8);     // the panel goes on
        EXPECT_EQ (mappingsText(), saved);
    }
}

TEST_F (CustomSurfacePanelTest, TheMappingsEditorNeedsAnInputAndListsOneFadedRowForASurfaceWithoutMappings)
{
    // No input port is set yet, so the editor does not open and a warning takes its place.
    set (*pads, "Edit Control Mappings...", {});
    EXPECT_EQ (lastShown ("warning"), "Error: You must set a MIDI input device!");
    EXPECT_TRUE (lastShown ("mappingsEditor").isEmpty());

    set (*pads, "Input Device", "Keys");
    set (*pads, "Edit Control Mappings...", {});
    EXPECT_FALSE (lastShown ("mappingsEditor").isEmpty());

    // Made here directly, so that its rows and its painting can be examined.
    CustomControlSurfaceMappingsEditor editor (*pads);
    EXPECT_EQ (editor.getWidth(), 700);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_EQ (editor.getListBox().getName(), "Mappings");
    // The list has one row more than there are mappings. That last row is the place to start a new
    // one.
    EXPECT_EQ (editor.getNumRows(), 1);
    EXPECT_EQ (pads->getTextForRow (0).controller, "Click here to choose a controller");
    EXPECT_TRUE (pads->getTextForRow (0).action.isEmpty());

    // Painted faded: its brightest text pixel stays well under a mapped row's.
    applyColourScheme (ColourScheme());
    // Paints row 0 on a transparent image and returns the highest alpha within the area. Nothing
    // lies behind the text, so the alpha tells how strongly it was drawn, whatever its colour.
    auto brightestIn = [&] (juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::ARGB, 700, 22, true);
        juce::Graphics g (image);
        editor.paintListBoxItem (0, g, 700, 22, false);
        float most = 0.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                most = juce::jmax (most, image.getPixelAt (x, y).getFloatAlpha());

        return most;
    };

    // The areas leave out the bottom pixel line and the strip from x = 340 to 351, so anything
    // drawn there does not count as text.
    const juce::Rectangle<int> midiColumn (0, 0, 340, 21), actionColumn (352, 0, 340, 21);
    const auto fadedMidi = brightestIn (midiColumn);
    // The lower bound shows that there is text at all, the upper one that it is faded.
    EXPECT_GT (fadedMidi, 0.05f);
    EXPECT_LT (fadedMidi, 0.5f);

    pads->addMapping ({ 0x10000 + 7, -1, 1, CustomControlSurface::masterVolume });
    EXPECT_EQ (editor.getNumRows(), 2);
    // Row 0 is now the mapping, drawn nearly opaque in both columns, and the empty row has moved
    // to row 1.
    EXPECT_GT (brightestIn (midiColumn), 0.8f);
    EXPECT_GT (brightestIn (actionColumn), 0.8f);
}

TEST_F (CustomSurfacePanelTest, ClicksLearnOrChooseTheActionAndTheDeleteKeyRemovesTheRow)
{
    set (*pads, "Input Device", "Keys");
    CustomControlSurfaceMappingsEditor editor (*pads);
    // A click's x position decides what it does. The middle itself belongs to the left half, so
    // half and half + 1 are the two sides of the border.
    const int half = editor.getListBox().getVisibleRowWidth() / 2;

    // Left half (the middle included): the empty row learns the next controller moved.
    editor.rowClicked (0, half);
    EXPECT_EQ (pads->getLearnRow(), 0);
    EXPECT_EQ (pads->getTextForRow (0).controller, "(Move a MIDI controller)");
    // Channel 3, controller 21. The id becomes 0x10000 plus the controller number, and the value
    // 64 is not part of what is checked.
    pads->acceptMidiMessage (juce::MidiMessage::controllerEvent (3, 21, 64));
    deliverPendingMessages();
    // Ends the learning, after which no row is waiting and getLearnRow() gives -1.
    editor.returnKeyPressed (0);
    EXPECT_EQ (pads->getLearnRow(), -1);
    ASSERT_EQ (pads->getNumMappings(), 1);
    EXPECT_EQ (pads->getMapping (0)->id, 0x10000 + 21);
    EXPECT_EQ (pads->getMapping (0)->channel, 3);

    // Right half: the chosen action goes into the row.
    services.addAnswer (CustomControlSurface::play);
    // The queued answer stands for the action picked from the menu.
    editor.rowClicked (0, half + 1);
    EXPECT_EQ (pads->getMapping (0)->function, (int) CustomControlSurface::play);
    EXPECT_EQ (pads->getTextForRow (0).action, pads->getFunctionName (CustomControlSurface::play));

    editor.deleteKeyPressed (0);
    EXPECT_EQ (pads->getNumMappings(), 0);
    // The empty row remains when the last mapping is gone.
    EXPECT_EQ (editor.getNumRows(), 1);
}

TEST_F (CustomSurfacePanelTest, TranslatedRowKeysServeTheirRowsAndNeverTakeAFixedKey)
{
    // "Channels" translated into a fixed key's text would answer for "Enable": it keeps its English key.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (juce::String::fromUTF8 (
        "language: Test\n\"Channels\" = \"Enable\"\n\"Parameters\" = \"Param\u00e8tres\"\n\"Extenders\" = \"Colour\"\n"), false));

    // Built after the translation is set, because the keys are translated when the rows are made.
    auto rows = classFor (*pads).createPropertySet ({ pads });
    juce::StringArray ids;

    for (int i = 0; i < rows.getNumComponents(); ++i)
        ids.add (rows.getComponent (i)->getPropertyId().getText());

    // Only "Parameters" takes its translation. "Channels" would collide with a fixed key and stays
    // as it is.
    EXPECT_EQ (ids.joinIntoString (","), juce::String::fromUTF8 ("Input Device,Colour Selection,Colour,Hide MIDI Input Device,Channels,Param\u00e8tres,"
                                                                 "Edit Control Mappings...,Import Settings...,Export Settings...,Delete"));

    // If the key "Channels" reached the Enable row, the 5 sent next could switch the controller,
    // so its state is noted first. The surface is the last controller in the list.
    const bool wasEnabled = controller (manager->getControllers().size() - 1).isEnabled();
    classFor (*pads).setProperty ({ { pads }, PropertyId ("Channels"), 5, {} });
    classFor (*pads).setProperty ({ { pads }, PropertyId (juce::String::fromUTF8 ("Param\u00e8tres")), 6, {} });
    EXPECT_EQ (pads->numFaderChannels, 5);
    EXPECT_EQ (pads->numParameterControls, 6);
    EXPECT_EQ (controller (manager->getControllers().size() - 1).isEnabled(), wasEnabled);

    auto& mcu = *controller (0).getSurface();
    // Cuts out the key of the row at 16,0: the text before that position, from the last space on.
    // Its translation would be "Colour", which is a fixed key too, so the English one stays.
    EXPECT_EQ (layoutOf (mcu).upToFirstOccurrenceOf ("@16,0", false, false).fromLastOccurrenceOf (" ", false, false), "Extenders");

    // The mappings apply to the whole process, so they are removed for the tests that follow.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

TEST_F (ControlSurfacePanelTest, ChoosingThePortAlreadySetLeavesTheControllerAlone)
{
    auto& mcu = *controller (0).getSurface();
    set (mcu, "Input Device", "Keys");
    const auto key = SettingKeys::externControlIn (mcu.deviceDescription);
    ASSERT_EQ (GlobalFunctions::getSettingValue (key).toString(), "Keys");

    // Cleared behind its back: a repeated choice would write it again.
    GlobalFunctions::setSettingValue (key, "marker");
    set (mcu, "Input Device", "Keys");
    // The marker survives, so choosing the same port again wrote nothing.
    EXPECT_EQ (GlobalFunctions::getSettingValue (key).toString(), "marker");

    set (mcu, "Input Device", ExternalController::getNoDeviceSelectedText());
    EXPECT_EQ (GlobalFunctions::getSettingValue (key).toString(), "");
}

TEST_F (ControlSurfacePanelTest, TheOrderDialogNamesTheUnitsInTheStoredOrder)
{
    set (*controller (0).getSurface(), "Extenders", 1);
    GlobalFunctions::setSettingValue (SettingKeys::xtIndices, "2 1 0 3");

    MCUOrderContentComp content;
    content.setBounds (0, 0, 350, 250);
    ASSERT_EQ (content.getList().getModel()->getNumRows(), 2);
    // With one extender the units in use are 0 and 1. The stored "2 1 0 3" puts 1 before 0, so the
    // extender is listed first.
    EXPECT_EQ (MCUOrder::getUnitName (content.getOrder()[0]), "Extender #1");
    EXPECT_EQ (MCUOrder::getUnitName (content.getOrder()[1]), "Main unit");

    content.moveRow (1, 1);     // onto itself
    content.getOkButton().triggerClick();
    deliverPendingMessages();
    // OK stores the repaired order even though nothing was moved, so the setting changes from "2 1
    // 0 3" to "1 0 2 3".
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), "1 0 2 3");

    set (*controller (0).getSurface(), "Extenders", 0);
    MCUOrderContentComp single;
    // Without extenders only the main unit is in use, so there is a single row and nothing to
    // reorder.
    EXPECT_EQ (single.getList().getModel()->getNumRows(), 1);
    EXPECT_EQ (MCUOrder::getUnitName (single.getOrder()[0]), "Main unit");
}

} // namespace fervaline_test
