/*
 * Fills the panels of control surfaces and carries their edits to the surface, its controller or
 * the controller manager. Every request starts from the first selected object, checked for being
 * alive, and the rest of the selection is ignored. The base class handles the ports, switches and
 * colour that surfaces share; the derived classes add their rows from column 16 on and pass keys
 * they do not handle to the base. Many keys are made from translated text, so building, reading
 * and writing a row must all get its key from the same function.
 */
#include "ControlSurfaceSelectableClass.h"
#include "DevicePanelHelpers.h"
#include "HuePropertyComp.h"
#include "MCUOrderDialog.h"
#include "TrackSelectableClass.h"

#include <set>

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieXT.h>
#include <fervaline_engine/control_surfaces/types/fervaline_NovationAutomap.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // These two need no entry in the fixed keys of translatedKey(), because the panel that shows
    // them has no translated rows.
    const PropertyId mapVst ("Map VST plugins"), mapNative ("Map native plugins");
    const PropertyId inputDevice ("Input Device"), outputDevice ("Output Device"), enable ("Enable"),
                     colourSelection ("Colour Selection"), colour ("Colour"), hideMidiInput ("Hide MIDI Input Device"),
                     deleteRow ("Delete");

    // What the panel lets a user set; a stored file may hold more.
    constexpr int maxPanelCount = 32;

    /** A row key made from its shown text. A translation that would make it equal to a fixed key
        (one of the framework's, or a row of these panels) keeps the English text instead, so that
        two rows never answer to one key. */
    PropertyId translatedKey (const char* english, const char* suffix = "")
    {
        // Built once, at the first call, and kept: the fixed keys do not depend on the language.
        static const auto fixedHashes = []
        {
            std::set<juce::uint64> hashes;

            for (auto& t : PropertyId::getFixedKeyTexts())
                hashes.insert (PropertyId (t).getHash());

            for (auto* id : { &inputDevice, &outputDevice, &enable, &colourSelection, &colour, &hideMidiInput, &deleteRow })
                hashes.insert (id->getHash());

            return hashes;
        }();

        // The suffix is part of the comparison, as it is part of the key. Were "Channels"
        // translated by the word "Colour", its hash would be found among the fixed ones and the
        // key would stay "Channels"; otherwise a change of the channel count would be taken for
        // one of the colour.
        const PropertyId translated (TRANS (english) + suffix);
        return fixedHashes.count (translated.getHash()) == 0 ? translated : PropertyId (juce::String (english) + suffix);
    }

    // Functions, not constants like the fixed keys above: a constant at file scope would be made
    // before the program has loaded a translation, and would hold the English text for good.
    PropertyId getExtendersId()         { return translatedKey ("Extenders"); }
    PropertyId getOrderButtonId()       { return translatedKey ("Set extender order", "..."); }
    PropertyId getChannelsId()          { return translatedKey ("Channels"); }
    PropertyId getParametersId()        { return translatedKey ("Parameters"); }
    PropertyId getMappingsButtonId()    { return translatedKey ("Edit Control Mappings", "..."); }
    PropertyId getImportButtonId()      { return translatedKey ("Import Settings", "..."); }
    PropertyId getExportButtonId()      { return translatedKey ("Export Settings", "..."); }

    // A port or switch shows on the track headers and mixer strips of every window.
    void repaintAllWindows()
    {
        auto& desktop = juce::Desktop::getInstance();

        // Only the top-level components are listed; repainting one covers the children inside it.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i))
                c->repaint();
    }

    ControlSurface* firstSurface (const SelectableList& selection)
    {
        // The selection may still hold a pointer to a deleted object. Validity is tested before
        // the cast, since a dynamic_cast reads the object. The result is null for an empty
        // selection, a dead object or one of another type.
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
    registrations.add<CustomControlSurfaceSelectableClass, CustomControlSurface>();
    // Last, because it matches every surface: entered earlier, it would answer for the special
    // types too. Types without an entry of their own get this plain panel.
    registrations.add<ControlSurfaceSelectableClass, ControlSurface>();
}

// Null both without a live surface and for a surface that has no controller; callers must expect
// either.
ExternalController* ControlSurfaceSelectableClass::getController (const SelectableList& selection)
{
    auto* surface = firstSurface (selection);
    return surface != nullptr ? surface->controller : nullptr;
}

// Rows are packed from the top, and the count used is returned. A surface with MIDI input, back
// channel and the hide switch gets input 0, output 1, colour 2 and hide 3, and returns 4. Without
// a controller there is nothing to list ports from, so nothing is added.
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
        // Switch and colour picker share one line: the row number moves on only with the picker,
        // which starts at column 8, where the switch ends.
        set.addButtonPropertyWithTarget (colourSelection, tip, 3, 0, row, 8, 1, nullptr, 0.4f, nullptr);
        set.addComponent (new HuePropertyComp (colour, tip, set.getSelection(), false, 0.0f), 8, row++, 5, 1);
    }

    if (surface.canSetEatsAllMessages())
        set.addButtonPropertyWithTarget (hideMidiInput, TRANS ("Hide the MIDI input used by the control surface"),
                                         3, 0, row++, 8, 1, nullptr, 0.4f, nullptr);

    return row;
}

PropertyCompSet ControlSurfaceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    // No live surface leaves the set empty, which the derived classes can still add to or return.
    if (auto* surface = firstSurface (selection))
        addPortRows (set, *surface);

    return set;
}

juce::var ControlSurfaceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    auto* controller = getController (r.selection);

    if (controller == nullptr)
        return {};

    // A port that is gone (or none) shows as the list's first entry, the no-device one.
    auto portInList = [] (const juce::String& port, const juce::StringArray& list)
    {
        // An empty list is harmless: juce::StringArray gives an empty string for an index it does
        // not have.
        return list.contains (port) ? port : list[0];
    };

    if (r.id == inputDevice)    return portInList (controller->getMidiInputPort(), controller->getMidiInputPorts());
    if (r.id == outputDevice)   return portInList (controller->getMidiOutputPort(), controller->getMidiOutputPorts());
    if (r.id == enable)         return controller->isEnabled();
    if (r.id == colourSelection) return controller->isShowingSelection();
    if (r.id == colour)         return controller->getSelectionColour().toString();

    if (r.id == hideMidiInput)
    {
        // The controller can be without a surface; the row then reads as off.
        auto* surface = controller->getSurface();
        return surface != nullptr && surface->eatsAllMessages();
    }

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
        // The entry's text is turned into the empty name the controller uses for no port. It must
        // be compared with the same text that the port lists show.
        const auto name = v.toString();
        return name == ExternalController::getNoDeviceSelectedText() ? juce::String() : name;
    };

    if (r.id == inputDevice)
    {
        // Choosing the port already in use neither sets the device again nor repaints. When the
        // stored port has gone, the row shows the no-device entry while the controller still holds
        // the old name; choosing that entry then counts as a change and clears the name.
        if (portOf (r.value) != controller->getMidiInputPort())
        {
            controller->setMidiInputDevice (portOf (r.value));
            repaintAllWindows();
        }
    }
    else if (r.id == outputDevice)
    {
        if (portOf (r.value) != controller->getMidiOutputPort())
        {
            controller->setBackChannelDevice (portOf (r.value));
            repaintAllWindows();
        }
    }
    else if (r.id == enable)
    {
        controller->setEnabled ((bool) r.value);
        repaintAllWindows();
    }
    else if (r.id == hideMidiInput)
    {
        // Asked again although the row is only built for surfaces that allow it, as the request
        // may come from elsewhere.
        if (auto* surface = controller->getSurface())
            if (surface->canSetEatsAllMessages())
                surface->setEatsAllMessages ((bool) r.value);
    }
    else if (r.id == colourSelection)
    {
        controller->setShowSelection ((bool) r.value);
    }
    else if (r.id == colour)
    {
        // Text that gives no colour leaves the present one as it is.
        if (auto c = TrackSelectableClass::parseColourText (r.value.toString()))
            controller->setSelectionColour (*c);
    }
}

void ControlSurfaceSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    // The built-in device types stay: only the surfaces the user made can go.
    auto* surface = firstSurface (items);
    // Fetched without creating one: if there is no manager, there is no controller to delete from
    // it.
    auto* manager = ExternalControllerManager::getInstanceWithoutCreating();

    // The cast of a null surface is null as well, so the first test also guards the access to the
    // controller after it.
    if (dynamic_cast<CustomControlSurface*> (surface) == nullptr || surface->controller == nullptr || manager == nullptr)
        return;

    // Nothing here or in the calling setProperty() touches the surface after the deletion; keep it
    // so, as it may no longer exist.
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
        // The limits 0 to 3 are repeated in setProperty() and have to change together with it.
        set.addNumberProperty (getExtendersId(), {}, 16, 0, 12, 1, true, true, 4.0f, false, nullptr, true, nullptr, 0, nullptr,
                               0.0, 3.0, 1.0, 1.0);
        set.addButton (getOrderButtonId(), {}, 3, 16, 1, 12, 1);
    }

    return set;
}

juce::var MackieMCUSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (r.id == getExtendersId())
    {
        // The number of extenders is kept by the manager, not by the selected MCU, so it is the
        // same whichever MCU is selected. Without a surface or a manager the row has no value.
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
            // The dialog runs modally, and the MCU can be deleted before it returns, hence the
            // validity check that follows. The outcome of the dialog is not looked at: the cached
            // state is reset even when the order was left alone.
            MCUOrderContentComp::runModal (juce::TopLevelWindow::getActiveTopLevelWindow());

            // The units may stand elsewhere now: everything is sent to them again.
            if (Selectable::isSelectableValid (mcu))
                mcu->resetCachedState();
        }

        return;
    }

    // Everything but the extender count goes to the base, which finds the controller itself and so
    // does not need the MCU cast above to succeed.
    if (r.id != getExtendersId())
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

    // The base set is returned unchanged when there is no live surface.
    if (firstSurface (selection) != nullptr)
    {
        set.addButtonPropertyWithTarget (mapVst, {}, 3, 16, 0, 8, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget (mapNative, {}, 3, 16, 1, 8, 1, nullptr, 0.4f, nullptr);
    }

    return set;
}

juce::var NovationAutomapSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // If the cast fails, the two map rows reach the base, which does not know them and gives an
    // empty value.
    if (auto* automap = dynamic_cast<NovationAutomap*> (firstSurface (r.selection)))
    {
        if (r.id == mapVst)     return automap->getMapVstPlugins();
        if (r.id == mapNative)  return automap->getMapNativePlugins();
    }

    return ControlSurfaceSelectableClass::getProperty (r);
}

PropertyCompSet CustomControlSurfaceSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = ControlSurfaceSelectableClass::createPropertySet (selection);

    // The rows below read and change members that only a custom surface has.
    if (dynamic_cast<CustomControlSurface*> (firstSurface (selection)) == nullptr)
        return set;

    // Both counts share one range, and setProperty() reads them with the same maxPanelCount.
    auto addCount = [&set] (const PropertyId& id, const juce::String& tip, int row)
    {
        set.addNumberProperty (id, tip, 16, row, 12, 1, true, true, 4.0f, false, nullptr, true, nullptr, 0, nullptr,
                               0.0, (double) maxPanelCount, 1.0, 1.0);
    };

    addCount (getChannelsId(), TRANS ("Set the number of channels (e.g. faders) on your control surface"), 0);
    addCount (getParametersId(), TRANS ("Set the number of plugin parameters adjustable by your control surface"), 1);
    set.addButton (getMappingsButtonId(), TRANS ("Setup which controls are adjustable from your control surface"), 3, 16, 2, 8, 1);
    set.addButton (getImportButtonId(), TRANS ("Import control surface settings from a file"), 3, 16, 3, 8, 1);
    set.addButton (getExportButtonId(), TRANS ("Export your control surface settings for backup and sharing"), 3, 16, 4, 8, 1);
    set.addButton (deleteRow, TRANS ("Deletes this custom controller"), 2, 26, 8, 6, 1);
    return set;
}

juce::var CustomControlSurfaceSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (auto* surface = dynamic_cast<CustomControlSurface*> (firstSurface (r.selection)))
    {
        // The stored count is returned without limiting: a surface loaded from a file with 40
        // channels reports 40, although the row accepts no more than 32 when edited.
        if (r.id == getChannelsId())    return surface->numFaderChannels;
        if (r.id == getParametersId())  return surface->numParameterControls;
        // Of the button rows only this one answers with text; the others fall through to the base
        // and get an empty value.
        if (r.id == deleteRow)          return TRANS ("Delete");
    }

    return ControlSurfaceSelectableClass::getProperty (r);
}

void NovationAutomapSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* automap = dynamic_cast<NovationAutomap*> (firstSurface (r.selection));

    // With another kind of surface both keys end in the base, where no branch matches and nothing
    // happens.
    if (automap != nullptr && r.id == mapVst)
        automap->setMapVstPlugins (r.value);
    else if (automap != nullptr && r.id == mapNative)
        automap->setMapNativePlugins (r.value);
    else
        ControlSurfaceSelectableClass::setProperty (r);
}

void CustomControlSurfaceSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* surface = dynamic_cast<CustomControlSurface*> (firstSurface (r.selection));

    // Stricter than getProperty(): without a custom surface not even the shared rows are written.
    if (surface == nullptr)
        return;

    const auto maxCount = (double) maxPanelCount;

    if (r.id == getChannelsId())
    {
        // No change when the value cannot be read as a number; a fraction such as 7.6 is rounded
        // to 8.
        if (auto n = readRowNumber (r.value, 0.0, maxCount))
            surface->setNumFaderChannels (juce::roundToInt (*n));
    }
    else if (r.id == getParametersId())
    {
        // The branches after this one are buttons, for which the value sent along does not matter.
        // Delete takes the same way as deleting the selection, so it asks the user first.
        if (auto n = readRowNumber (r.value, 0.0, maxCount))
            surface->setNumParameterControls (juce::roundToInt (*n));
    }
    else if (r.id == getMappingsButtonId())  surface->showMappingsEditor();
    else if (r.id == getImportButtonId())    importSettings (*surface);
    else if (r.id == getExportButtonId())    exportSettings (*surface);
    else if (r.id == deleteRow)              deleteSelected (r.selection, false);
    else                                     ControlSurfaceSelectableClass::setProperty (r);
}

juce::File CustomControlSurfaceSelectableClass::withSettingsExtension (const juce::File& f)
{
    // Replaces an extension that is already there instead of adding a second one: "desk.txt" keeps
    // only "desk" before the settings extension.
    return f.withFileExtension (fileExtension);
}

void CustomControlSurfaceSelectableClass::importSettings (CustomControlSurface& surface)
{
    const auto file = ApplicationServices::get().browseForFile (TRANS ("Select a file to import"),
                                                                GlobalFunctions::getLastPath (folderKey),
                                                                juce::String ("*") + fileExtension, false);
    // A default File means that the user cancelled; the remembered folder then stays as it was.
    if (file == juce::File())
        return;

    // The surface says itself when the file is no settings file of its kind.
    surface.importSettings (file);
    // The folder is remembered whether or not the surface accepted the file. Import and export
    // share the key, so each opens where the other was last used.
    GlobalFunctions::setLastPath (file, folderKey);
}

void CustomControlSurfaceSelectableClass::exportSettings (CustomControlSurface& surface)
{
    const auto chosen = ApplicationServices::get().browseForFile (TRANS ("Select a file to export"),
                                                                  GlobalFunctions::getLastPath (folderKey),
                                                                  juce::String ("*") + fileExtension, true);
    if (chosen == juce::File())
        return;

    // Done before the check for an existing file, so that the question below concerns the file
    // that will really be written. If the user types "desk.txt", it is the settings file "desk"
    // that must not be overwritten unasked.
    const auto file = withSettingsExtension (chosen);

    // The question is asked only when the name is taken; declining it leaves both the file and the
    // remembered folder untouched.
    if (file.exists()
         && ! ApplicationServices::get().showOkCancelBox (TRANS ("Save the controller settings"),
                                                          TRANS ("A file already exists with this name. Do you want to overwrite it?"),
                                                          TRANS ("Overwrite"), TRANS ("Cancel")))
        return;

    surface.exportSettings (file);
    GlobalFunctions::setLastPath (file, folderKey);
}
