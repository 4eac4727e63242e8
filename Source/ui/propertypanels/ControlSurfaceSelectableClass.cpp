#include "ControlSurfaceSelectableClass.h"
#include "DevicePanelHelpers.h"
#include "HuePropertyComp.h"
#include "MCUOrderDialog.h"
#include "TrackSelectableClass.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieXT.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationAutomap.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId mapVst ("Map VST plugins"), mapNative ("Map native plugins");
    const PropertyId inputDevice ("Input Device"), outputDevice ("Output Device"), enable ("Enable"), extenders ("Extenders"),
                     colourSelection ("Colour Selection"), colour ("Colour");

    PropertyId getOrderButtonId()       { return PropertyId (TRANS ("Set extender order") + "..."); }

    ControlSurface* firstSurface (const SelectableList& selection)
    {
        auto* first = selection.getFirst();
        return Selectable::isSelectableValid (first) ? dynamic_cast<ControlSurface*> (first) : nullptr;
    }
}

//==============================================================================
void ControlSurfaceSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    // The MCU's own panel first: the first registration that answers wins.
    registrations.add<MackieMCUSelectableClass, MackieMCU>();
    registrations.add<NovationAutomapSelectableClass, NovationAutomap>();
    registrations.add<ControlSurfaceSelectableClass, ControlSurface>();
}

ExternalController* ControlSurfaceSelectableClass::getController (const SelectableList& selection)
{
    auto* surface = firstSurface (selection);
    return surface != nullptr ? surface->controller : nullptr;
}

int ControlSurfaceSelectableClass::addPortRows (PropertyCompSet& set, ControlSurface& surface)
{
    int row = 0;

    if (surface.controller == nullptr)
        return row;

    if (surface.needsMidiInput)
        set.addChoiceProperty (inputDevice, surface.controller->getMidiInputPorts(),
                               TRANS ("MIDI input to use for this device"), 0, row++, 16, 1, nullptr);

    if (surface.needsMidiBackChannel)
        set.addChoiceProperty (outputDevice, surface.controller->getMidiOutputPorts(),
                               TRANS ("MIDI output to use for this device"), 0, row++, 16, 1, nullptr);

    if (! surface.needsMidiInput)
        set.addButtonPropertyWithTarget (enable, {}, 3, 0, row++, 8, 1, nullptr, 0.4f, nullptr);

    // An extender's channels are its MCU's: it colours none of its own.
    if (dynamic_cast<MackieXT*> (&surface) == nullptr)
    {
        const auto tip = TRANS ("Choose a colour to highlight channels/plugins under control surface control");
        set.addButtonPropertyWithTarget (colourSelection, tip, 3, 0, row, 8, 1, nullptr, 0.4f, nullptr);
        set.addComponent (new HuePropertyComp (colour, tip, set.getSelection(), false, 0.0f), 8, row++, 5, 1);
    }

    return row;
}

PropertyCompSet ControlSurfaceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    if (auto* surface = firstSurface (selection))
        addPortRows (set, *surface);

    return set;
}

juce::var ControlSurfaceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    auto* controller = getController (r.selection);

    if (controller == nullptr)
        return {};

    auto portOrNone = [] (const juce::String& port) { return port.isNotEmpty() ? port : ExternalController::getNoDeviceSelectedText(); };

    if (r.id == inputDevice)    return portOrNone (controller->getMidiInputPort());
    if (r.id == outputDevice)   return portOrNone (controller->getMidiOutputPort());
    if (r.id == enable)         return controller->isEnabled();
    if (r.id == colourSelection) return controller->isShowingSelection();
    if (r.id == colour)         return controller->getSelectionColour().toString();

    return {};
}

void ControlSurfaceSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* controller = getController (r.selection);

    if (controller == nullptr)
        return;

    // The no-device entry chooses no port.
    auto portOf = [] (const juce::var& v)
    {
        const auto name = v.toString();
        return name == ExternalController::getNoDeviceSelectedText() ? juce::String() : name;
    };

    if (r.id == inputDevice)
    {
        if (portOf (r.value) != controller->getMidiInputPort())
            controller->setMidiInputDevice (portOf (r.value));
    }
    else if (r.id == outputDevice)
    {
        if (portOf (r.value) != controller->getMidiOutputPort())
            controller->setBackChannelDevice (portOf (r.value));
    }
    else if (r.id == enable)
    {
        controller->setEnabled ((bool) r.value);
    }
    else if (r.id == colourSelection)
    {
        controller->setShowSelection ((bool) r.value);
    }
    else if (r.id == colour)
    {
        if (auto c = TrackSelectableClass::parseColourText (r.value.toString()))
            controller->setSelectionColour (*c);
    }
}

void ControlSurfaceSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    // The built-in device types stay: only the surfaces the user made can go.
    auto* surface = firstSurface (items);
    auto* manager = ExternalControllerManager::getInstanceWithoutCreating();

    if (dynamic_cast<CustomControlSurface*> (surface) == nullptr || surface->controller == nullptr || manager == nullptr)
        return;

    if (ApplicationServices::get().showOkCancelBox (TRANS ("Delete Controller"), TRANS ("Are you sure you want to delete this controller?"),
                                                   TRANS ("Delete"), TRANS ("Cancel")))
        manager->deleteController (surface->controller);
}

//==============================================================================
PropertyCompSet MackieMCUSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = ControlSurfaceSelectableClass::createPropertySet (selection);

    if (firstSurface (selection) != nullptr)
    {
        set.addNumberProperty (extenders, {}, 16, 0, 12, 1, true, true, 4.0f, false, nullptr, true, nullptr, 0, nullptr,
                               0.0, 3.0, 1.0, 1.0);
        set.addButton (getOrderButtonId(), {}, 3, 16, 1, 12, 1);
    }

    return set;
}

juce::var MackieMCUSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (r.id == extenders)
    {
        auto* manager = ExternalControllerManager::getInstanceWithoutCreating();
        return firstSurface (r.selection) != nullptr && manager != nullptr ? juce::var (manager->getXTCount()) : juce::var();
    }

    return ControlSurfaceSelectableClass::getProperty (r);
}

void MackieMCUSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* mcu = dynamic_cast<MackieMCU*> (firstSurface (r.selection));

    if (r.id == getOrderButtonId())
    {
        if (mcu != nullptr)
        {
            MCUOrderContentComp::runModal (juce::TopLevelWindow::getActiveTopLevelWindow());

            // The units may stand elsewhere now: everything is sent to them again.
            if (Selectable::isSelectableValid (mcu))
                mcu->resetCachedState();
        }

        return;
    }

    if (r.id != extenders)
    {
        ControlSurfaceSelectableClass::setProperty (r);
        return;
    }

    if (mcu == nullptr)
        return;

    if (auto* manager = ExternalControllerManager::getInstanceWithoutCreating())
        if (auto n = readRowNumber (r.value, 0.0, 3.0))
            manager->setXTCount (juce::roundToInt (*n));
}

//==============================================================================
PropertyCompSet NovationAutomapSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = ControlSurfaceSelectableClass::createPropertySet (selection);

    if (firstSurface (selection) != nullptr)
    {
        set.addButtonPropertyWithTarget (mapVst, {}, 3, 16, 0, 8, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget (mapNative, {}, 3, 16, 1, 8, 1, nullptr, 0.4f, nullptr);
    }

    return set;
}

juce::var NovationAutomapSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (auto* automap = dynamic_cast<NovationAutomap*> (firstSurface (r.selection)))
    {
        if (r.id == mapVst)     return automap->getMapVstPlugins();
        if (r.id == mapNative)  return automap->getMapNativePlugins();
    }

    return ControlSurfaceSelectableClass::getProperty (r);
}

void NovationAutomapSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* automap = dynamic_cast<NovationAutomap*> (firstSurface (r.selection));

    if (automap != nullptr && r.id == mapVst)
        automap->setMapVstPlugins (r.value);
    else if (automap != nullptr && r.id == mapNative)
        automap->setMapNativePlugins (r.value);
    else
        ControlSurfaceSelectableClass::setProperty (r);
}

