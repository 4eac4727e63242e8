#include "../support/WindowTest.h"

#include "ui/propertypanels/ControlSurfaceSelectableClass.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/MCUOrderDialog.h"
#include "ui/StandardButton.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/settings/ExternalControllerSettingsPanel.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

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
    void SetUp() override
    {
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ExternalControllerManager::deleteInstance();

        devices = DeviceManager::getInstance();
        devices->clearAllDevices();
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &ports))->setEnabled (true);
        devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Lights", 0, &ports))->setEnabled (true);

        manager = ExternalControllerManager::getInstance();
        manager->setMackieTypes (MackieMCU::createTypes (*manager));
        manager->initialise();
    }

    void TearDown() override
    {
        ExternalControllerManager::deleteInstance();
        devices->clearAllDevices();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        WindowTest::TearDown();
    }

    SelectableClassWithPropertyPanel& classFor (Selectable& s) const
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&s));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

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

    juce::var get (Selectable& s, const char* id)                       { return classFor (s).getProperty ({ { &s }, PropertyId (id), {} }); }
    void set (Selectable& s, const char* id, const juce::var& value)    { classFor (s).setProperty ({ { &s }, PropertyId (id), value, {} }); }

    ExternalController& controller (int i) const    { return *manager->getControllers()[i]; }

    SelectableClass::Registrations registrations;
    LoopbackMidiPortBackend ports { { "Keys" }, { "Lights" } };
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
    set (mcu, "Colour", "not a colour");
    EXPECT_EQ (get (mcu, "Colour").toString(), "ff00ff00");
    set (mcu, "Colour Selection", false);
    EXPECT_FALSE ((bool) get (mcu, "Colour Selection"));

    // The extender count: typed numbers beyond 0..3 are brought into it.
    struct Case { juce::var typed; int count; };
    const Case cases[] = { { "2", 2 }, { 7, 3 }, { "-4", 0 }, { "x", 0 }, { 1, 1 } };

    for (auto& c : cases)
    {
        set (mcu, "Extenders", c.typed);
        EXPECT_EQ (manager->getXTCount(), c.count) << c.typed.toString();
        EXPECT_EQ ((int) get (mcu, "Extenders"), c.count);
        int extenders = 0;

        for (auto* c2 : manager->getControllers())
            extenders += dynamic_cast<MackieXT*> (c2->getSurface()) != nullptr ? 1 : 0;

        EXPECT_EQ (extenders, c.count);
    }

    // An extender has the ports rows only; the no-device entry lets the MCU's input go.
    auto& xt = *controller (1).getSurface();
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
    ASSERT_TRUE (pumpUntil ([&] { return page.getDetailHolder().getPanel() != nullptr; }));

    juce::StringArray ids;
    const auto& rows = page.getDetailHolder().getPanel()->getPropertySet();

    for (int i = 0; i < rows.getNumComponents(); ++i)
        ids.add (rows.getComponent (i)->getPropertyId().getText());

    EXPECT_EQ (ids.joinIntoString (","), "Input Device,Output Device,Colour Selection,Colour,Extenders,Set extender order...");
}

TEST_F (ControlSurfacePanelTest, TheDesktopControllersFollowTheMcuOnThePageAndTakeTheirPortsThere)
{
    ExternalControllerManager::deleteInstance();
    manager = ExternalControllerManager::getInstance();
    manager->setMackieTypes (MackieMCU::createTypes (*manager));
    manager->addBuiltInType ([this] { return std::make_unique<TranzportControlSurface> (*manager); });
    manager->addBuiltInType ([this] { return std::make_unique<AlphaTrackControlSurface> (*manager); });
    manager->initialise();

    ExternalControllerSettingsPanel page;
    page.setBounds (0, 0, 1000, 700);
    ASSERT_EQ (page.getControllerNames().joinIntoString (","),
               "Mackie Control Universal,Frontier Design Group Tranzport,Frontier Design Group AlphaTrack");

    for (int row : { 1, 2 })
    {
        SCOPED_TRACE (row);
        page.getSurfaceList().selectRow (row);
        ASSERT_TRUE (pumpUntil ([&] { auto* p = page.getDetailHolder().getPanel();
                                      return p != nullptr && p->getPropertySet().getSelection().getFirst() == controller (row).getSurface(); }));

        auto& surface = *controller (row).getSurface();
        EXPECT_EQ (layoutOf (surface), "Input Device@0,0,16,1 Output Device@0,1,16,1 Colour Selection@0,2,8,1 Colour@8,2,5,1");

        set (surface, "Input Device", "Keys");
        set (surface, "Output Device", "Lights");
        EXPECT_TRUE (controller (row).isEnabled());
        EXPECT_EQ (page.getRowTexts (row).joinIntoString (","), controller (row).getName() + ",Keys,Lights");
    }
}

TEST (MCUOrderTest, AStoredOrderIsRepairedToAllFourUnitsThoseInUseFirst)
{
    struct Case { const char* stored; int count; const char* order; };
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
    GlobalFunctions::setSettingValue (SettingKeys::xtIndices, "0 1 2 3");

    MCUOrderContentComp content;
    content.setBounds (0, 0, 350, 250);
    EXPECT_EQ (content.getList().getModel()->getNumRows(), 3);

    // The MCU dropped on the last row in use: the extenders stand left of it.
    content.moveRow (0, 2);
    EXPECT_EQ (MCUOrder::toSetting (content.getOrder()), "1 2 0 3");
    EXPECT_TRUE (content.getList().isRowSelected (2));
    content.moveRow (5, 0);
    EXPECT_EQ (MCUOrder::toSetting (content.getOrder()), "1 2 0 3");

    content.getCancelButton().triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), "0 1 2 3");

    content.getOkButton().triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::xtIndices).toString(), "1 2 0 3");
    EXPECT_EQ (dynamic_cast<MackieMCU*> (controller (0).getSurface())->getUnitIndex(), 2);
    EXPECT_EQ (dynamic_cast<MackieXT*> (controller (1).getSurface())->getUnitIndex(), 0);
    EXPECT_EQ (dynamic_cast<MackieXT*> (controller (2).getSurface())->getUnitIndex(), 1);
}

TEST_F (ControlSurfacePanelTest, OnlyASurfaceTheUserMadeIsDeletedAndOnlyAfterOk)
{
    ASSERT_TRUE (manager->createCustomController ("Pads"));
    const int before = manager->getControllers().size();
    auto& mcu = *controller (0).getSurface();
    auto& pads = *manager->getControllers().getLast()->getSurface();
    EXPECT_EQ (layoutOf (pads), "Input Device@0,0,16,1 Colour Selection@0,1,8,1 Colour@8,1,5,1");

    services.addAnswer (0);
    classFor (pads).deleteSelected ({ &pads }, false);
    EXPECT_EQ (manager->getControllers().size(), before);

    // The MCU asks nothing and stays: the OK queued for it goes to the next question.
    services.addAnswer (1);
    classFor (mcu).deleteSelected ({ &mcu }, false);
    EXPECT_EQ (manager->getControllers().size(), before);

    classFor (pads).deleteSelected ({ &pads }, false);
    EXPECT_EQ (manager->getControllers().size(), before - 1);
    EXPECT_FALSE (manager->getAllControllerNames().contains ("Pads"));
}

TEST_F (ControlSurfacePanelTest, TheAutomapPanelPicksWhichPluginsAreMappedAndTheChoiceIsKept)
{
    auto* c = manager->addController (std::make_unique<NovationAutomap> (*manager));
    auto& automap = *c->getSurface();
    EXPECT_EQ (layoutOf (automap), "Enable@0,0,8,1 Colour Selection@0,1,8,1 Colour@8,1,5,1 Map VST plugins@16,0,8,1 "
                                   "Map native plugins@16,1,8,1");
    EXPECT_FALSE ((bool) get (automap, "Map VST plugins"));
    EXPECT_FALSE ((bool) get (automap, "Map native plugins"));

    set (automap, "Map native plugins", true);
    EXPECT_TRUE ((bool) get (automap, "Map native plugins"));
    EXPECT_FALSE ((bool) get (automap, "Map VST plugins"));

    // The flags are written when the surface goes and read by the next one.
    manager->deleteController (c);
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

        juce::StringArray sent;

        for (auto& m : ports.getSentMessages ("Lights"))
            sent.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));

        EXPECT_TRUE (sent.contains (c.firstMessage)) << sent.joinIntoString ("\n");
        EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::externControlOut (surface.deviceDescription)).toString(), "Lights");
    }
}

} // namespace fervaline_test
