/*
 * Builds the panel of a single hosted plug-in and carries its values to and from the plug-in.
 * createPropertySet picks the rows from the plug-in's state: whether it has a working instance,
 * has programs, sits in a clip effect or accepts a side-chain. The row ids tie the three overrides
 * together, since getProperty and setProperty find their branch by the id a row was created with.
 * Reads come from the first selected plug-in, while most writes go to every selected one. Whatever
 * has no branch here is left to the base class.
 */
#include "VSTPluginSelectableClass.h"
#include "FilterPresetComponent.h"
#include "MasterPluginDropTarget.h"
#include "PluginWindowShower.h"
#include "SelectedObjects.h"
#include "VSTProgramHolder.h"
#include "ui/PredefinedGraphics.h"
#include "ui/plugins/SidechainEditor.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginProcessManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

namespace
{
    // An id created here without a branch in setProperty, such as "Delete", relies on the base
    // class knowing the same text, so changing the text would cut that link.
    const PropertyId wetRow ("Wet"), dryRow ("Dry"), enabledRow ("Enabled"), deleteRow ("Delete"),
                     stopMirroringRow ("Stop Mirroring"), sidechainSourceRow ("Sidechain Source"),
                     sidechainRoutingRow ("Sidechain Routing"), remapRow ("Remap on Tempo Change"), errorRow ("error_");

    // A plug-in counts as working with an instance in this process or, failing that, one in a
    // child process. Without a wrapper there is no plug-in ID to look up, so that case ends first.
    bool hasWorkingInstance (VSTPlugin& plugin)
    {
        auto* wrapper = plugin.getInstanceWrapper();

        if (wrapper == nullptr)
            return false;

        if (wrapper->getLocalInstance() != nullptr)
            return true;

        // exists() is asked first so that getShared() is not reached without a manager.
        return PluginProcessManager::exists() && PluginProcessManager::getShared()->isPluginInChildProcess (wrapper->getPluginID());
    }

    // The row edits raw gain from 0 to 1, not decibels; getProperty supplies the decibel text that
    // goes with it.
    void addLevelRow (PropertyCompSet& set, const PropertyId& id, const juce::String& tooltip, int y,
                      AutomatableParameter* parameter, Edit& edit)
    {
        set.addNumberProperty (id, tooltip, 20, y, 12, 1, true, false, 2.0f, false, parameter, true, nullptr, 0,
                               &edit, 0.0, 1.0, 0.001, 1.2);
    }
}

juce::String VSTPluginSelectableClass::getPresetRowTitle (const VSTPlugin& plugin)
{
    // Built from the description alone, so plug-ins with equal descriptions get the same title.
    return "PLUGIN_ID_" + plugin.getPluginDescription().createIdentifierString();
}

//==============================================================================
PropertyCompSet VSTPluginSelectableClass::createPropertySet (const SelectableList& selection)
{
    // Null for several objects and also for a single object of another type; both cases get the
    // base class's rows.
    auto* plugin = selection.size() == 1 ? getFirstSelectedObjectAs<VSTPlugin> (selection) : nullptr;

    if (plugin == nullptr)
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);

    // The text of the error row is not set here: getProperty supplies it for the "error_" id. The
    // early return keeps the rows below from being built for a plug-in that has nothing to run.
    if (! hasWorkingInstance (*plugin))
    {
        set.addTextProperty (errorRow, {}, 0, 1, 32, 3, 0.0f, juce::Colour (0xffffff00), -1.0f);
        set.addButton (deleteRow, TRANS ("Deletes this plugin"), 2, 0, 6, 8, 1);
        return set;
    }

    const bool inClipEffect = isInsideClipEffect (*plugin);
    const bool hasPrograms = plugin->getNumPrograms() > 0;

    set.addComponent (new PluginWindowShower (plugin->getWindowState()), 31, 0, 1, 1);

    if (hasPrograms)
        set.addComponent (new VSTProgramHolder (selection, *plugin), 0, 0, 16, 1);

    // Takes the top row when there is no program row to sit under.
    set.addComponent (new FilterPresetComponent (selection, getPresetRowTitle (*plugin), true), 0, hasPrograms ? 1 : 0, 8, 1);

    if (! inClipEffect)
        set.addComponent (new MasterPluginDropTarget (*plugin), 0, 6, 8, 2);

    addLevelRow (set, wetRow, TRANS ("Wet Level"), 0, plugin->getWetLevelParameter(), plugin->edit);
    addLevelRow (set, dryRow, TRANS ("Dry Level"), 1, plugin->getDryLevelParameter(), plugin->edit);

    // Inside a clip effect the plug-in gets none of these rows: mirroring, side-chain, remap,
    // enable and delete are all left out.
    if (! inClipEffect)
    {
        if (plugin->getMirroredFilter() != nullptr)
            set.addButton (stopMirroringRow, TRANS ("Disconnects this plugin from its currently mirrored target"), 1, 0, 7, 8, 1);

        if (plugin->acceptsSidechain())
        {
            set.addChoiceProperty (sidechainSourceRow, plugin->getSidechainSourceNames (true), TRANS ("Source of the sidechain input"),
                                   24, 4, 7, 1, nullptr);
            // The button gets its own copy of the path; the shared graphics object keeps the
            // original.
            set.addSidechainRoutingButton (TRANS ("Route sidechain signals"),
                                           new juce::Path (PredefinedGraphics::getInstance().rackConnectorShape));
        }

        set.addButtonPropertyWithTarget (remapRow, {}, 3, 24, 5, 8, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget (enabledRow, TRANS ("Turns the plugin on/off"), 3, 24, 6, 8, 1, nullptr, 0.4f, nullptr);
        set.addButton (deleteRow, TRANS ("Deletes this plugin"), 2, 24, 7, 8, 1);
    }

    // Needs a second window shower because a component can have only one parent, and the first
    // already sits in the main grid.
    addMidiControllerMappingRows (set, selection, new PluginWindowShower (plugin->getWindowState()));
    return set;
}

juce::var VSTPluginSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto& id = request.id;

    // A plain button has no value to show, so this is answered without looking at the selection.
    if (id == stopMirroringRow)
        return {};

    if (auto* plugin = getFirstSelectedObjectAs<VSTPlugin> (request.selection))
    {
        // Gives the text and the number together: a gain of 0.5 reads as about -6 dB but stays 0.5
        // for the control. A missing parameter counts as gain 0.
        auto levelOf = [] (AutomatableParameter* p)
        {
            const auto gain = p != nullptr ? p->getCurrentValue() : 0.0f;
            return makeQuotedTextAndValueVar (gainToDecibelString (gain), gain);
        };

        if (id == wetRow)       return levelOf (plugin->getWetLevelParameter());
        if (id == dryRow)       return levelOf (plugin->getDryLevelParameter());
        if (id == enabledRow)   return plugin->isEnabled();

        // A wrapper without a working instance means that the module was found but failed to
        // start; no wrapper means that it was not loaded at all.
        if (id.getText() == "error_")
            return plugin->getInstanceWrapper() != nullptr ? TRANS ("ERROR! - This plugin didn't initialise correctly")
                                                           : TRANS ("ERROR! - This plugin couldn't be loaded!");

        if (id == sidechainSourceRow)
        {
            const auto name = plugin->getSidechainSourceName();
            return name.isNotEmpty() ? name : TRANS ("<none>");
        }
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void VSTPluginSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;
    const auto plugins = getSelectedVSTPlugins (request.selection);

    // Handled before the loop because one editor is opened, for the first plug-in only. It is
    // attached to the component under the mouse, so nothing opens when there is none. The return
    // also keeps this id from the base class.
    if (id == sidechainRoutingRow)
    {
        if (auto* first = plugins.getFirst())
            if (auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse())
                showSidechainEditor (*first, *under);

        return;
    }

    for (auto* plugin : plugins)
    {
        if (id == wetRow || id == dryRow)
        {
            // A plug-in without the parameter is skipped, and the rest of the selection still gets
            // the value.
            if (auto* p = id == wetRow ? plugin->getWetLevelParameter() : plugin->getDryLevelParameter())
                p->applyNewValue ((float) request.value, false);
        }
        else if (id == enabledRow)
        {
            plugin->setEnabled ((bool) request.value);
        }
        else if (id == stopMirroringRow)
        {
            plugin->setMirroredFilter (nullptr);
        }
        else if (id == sidechainSourceRow)
        {
            plugin->setSidechainSourceByName (request.value.toString());
        }
    }

    // The base does the shared rows, "Delete" and "Remap on Tempo Change"; "Enabled" is done.
    if (id != enabledRow)
        AudioFilterBaseSelectableClass::setProperty (request);
}
