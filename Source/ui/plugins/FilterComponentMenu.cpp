// The plug-in block's menu: what it offers and what each item does.

#include "FilterComponent.h"
#include "ChoosePluginFromMenu.h"
#include "ParameterMenuItems.h"
#include "projects/PresetLibrary.h"
#include "projects/TrackPresets.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    // The keys are looked up by the command's description text, so the strings passed in here have
    // to match that text exactly; several keys come back joined by commas.
    juce::String shortcutOf (const juce::String& commandDescription)
    {
        return ApplicationServices::get().getKeyPressesForCommand (commandDescription).joinIntoString (", ");
    }

    // Counts the top level only: a sub-menu is one item whatever it holds, and separators are left
    // out.
    int countItems (const juce::PopupMenu& menu)
    {
        int n = 0;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                ++n;

        return n;
    }

    /** The plug-ins of every track, without the master chain's and the racks'. */
    juce::Array<AudioFilter*> trackPluginsOf (Edit& edit)
    {
        juce::Array<AudioFilter*> all;

        for (auto* t : collectAllTracks (edit))
            t->getAllPlugins (all);

        return all;
    }
}

//==============================================================================
void FilterComponent::addSeparatorIfNeeded (juce::PopupMenu& menu)
{
    // The iterator only runs forwards, so the loop overwrites the flag until it describes the last
    // item. An empty menu never enters the loop and keeps the starting value.
    juce::PopupMenu::MenuItemIterator it (menu);
    bool lastIsSeparator = true;   // none at the top either

    while (it.next())
        lastIsSeparator = it.getItem().isSeparator;

    if (! lastIsSeparator)
        menu.addSeparator();
}

// The ids tie each entry to its branch in performMenuItem, so a new entry needs a branch there
// too. Groups are closed through addSeparatorIfNeeded, which keeps two separators from meeting
// when a group adds nothing.
void FilterComponent::showContextMenu (juce::PopupMenu& menu)
{
    if (filter == nullptr)
        return;

    // Both toggles are worded from this plug-in's state alone: while it is enabled the track entry
    // offers to disable, even if the rest of the chain is already off. performMenuItem decides the
    // same way.
    const bool enabled = filter->isEnabled();

    juce::PopupMenu::Item toggle (enabled ? TRANS ("Disable") : TRANS ("Enable"));
    toggle.itemID = toggleEnabledItem;
    toggle.shortcutKeyDescription = shortcutOf ("Enable/Disable selected plugins");
    menu.addItem (toggle);

    if (track != nullptr)
        menu.addItem (toggleTrackEnabledItem, enabled ? TRANS ("Disable all plugins in this track")
                                                      : TRANS ("Enable all plugins in this track"));
    addSeparatorIfNeeded (menu);

    if (track != nullptr)
        menu.addItem (selectTrackPluginsItem, TRANS ("Select all plugins in this track"));

    menu.addItem (selectSameTypeItem, TRANS ("Select all other plugins of the same type"));
    addSeparatorIfNeeded (menu);

    addParameterItems (menu);
    addSeparatorIfNeeded (menu);

    menu.addItem (savePresetItem, TRANS ("Save selected plugins as a preset"));

    // A plug-in whose state sits directly in a FILTERINSTANCE tree is offered no adding, replacing
    // or wrapping.
    if (! filter->state.getParent().hasType (IDs::FILTERINSTANCE))
    {
        menu.addItem (addNewPluginItem, TRANS ("Add new plugin"));
        menu.addItem (replaceItem, TRANS ("Replace this plugin"));

        if (auto* ancestor = SelectionManager::findSelectionManager (this);
            ancestor != nullptr && filter->edit.canWrapSelectedFiltersInRack (getSelectionManager()))
            menu.addItem (wrapInRackItem, ancestor->getNumObjectsSelected() == 1 ? TRANS ("Wrap this plugin in a new rack plugin")
                                                                                 : TRANS ("Wrap these plugins in a new rack plugin"));
    }

    juce::PopupMenu::Item remove (TRANS ("Delete this plugin"));
    remove.itemID = deleteItem;
    remove.shortcutKeyDescription = shortcutOf ("Delete");
    menu.addItem (remove);
}

// Each parameter id is a base plus the parameter's index, and performMenuItem subtracts the same
// base, so bases and limit must agree on both sides: the curve of parameter 3 is 0x123003 and
// comes back as 3.
void FilterComponent::addParameterItems (juce::PopupMenu& menu)
{
    auto* current = filter->getQuickControlParameter();

    juce::PopupMenu quick;
    quick.addItem (quickControlNoneItem, TRANS ("None"), true, current == nullptr);
    quick.addSeparator();
    ParameterMenuItems::add (*filter, quick, quickControlBaseID, current, false);
    addRackQuickControlItems (quick, current);
    // "None" is always there and counts as one, so two items mean at least one parameter or one
    // rack sub-menu to pick from.
    const bool quickUsable = offersQuickControl() && countItems (quick) >= 2;
    menu.addSubMenu (TRANS ("Select quick control parameter"), quick, quickUsable);

    juce::PopupMenu curves;
    bool anyAutomation = false;
    const int n = juce::jmin (filter->getNumAutomatableParameters(), maxParameterItems);

    // Runs from the last parameter to the first, so the curves are listed in reverse; the id still
    // carries the true index.
    for (int i = n; --i >= 0;)
    {
        if (auto* p = filter->getAutomatableParameter (i); p != nullptr && ParameterMenuItems::hasAutomation (*p))
        {
            anyAutomation = true;
            curves.addItem (showCurveBaseID + i, p->getParameterName());
        }
    }

    // Parameters past the limit get no curve item but still decide whether clearing is offered,
    // since clearing covers them too. With 600 parameters and automation on index 550 alone, the
    // curve list is empty and the clear entry is enabled.
    for (int i = n; i < filter->getNumAutomatableParameters() && ! anyAutomation; ++i)
        anyAutomation = ParameterMenuItems::hasAutomation (*filter->getAutomatableParameter (i));

    menu.addItem (clearAutomationItem, TRANS ("Clear all automation curves for this plugin"), anyAutomation);
    menu.addSubMenu (TRANS ("Display an active automation curve"), curves, true);
}

// Adds nothing unless the plug-in is a rack. The id carries the position in getFiltersInRack,
// which assignRackQuickControl looks up again in the same list.
void FilterComponent::addRackQuickControlItems (juce::PopupMenu& quick, AutomatableParameter* current)
{
    auto* rack = dynamic_cast<RackFilter*> (filter.get());

    if (rack == nullptr)
        return;

    const auto inside = rack->getFiltersInRack();

    // The plug-in index sits above bit 24 of the id; past 127 it would run into other ranges.
    for (int p = 0; p < juce::jmin (inside.size(), maxRackQuickControlPlugins); ++p)
    {
        auto* f = inside.getUnchecked (p);
        juce::PopupMenu sub;

        for (int i = 0; i < juce::jmin (f->getNumAutomatableParameters(), maxParameterItems); ++i)
        {
            auto* param = f->getAutomatableParameter (i);
            const bool isCurrent = param == current;
            juce::PopupMenu::Item item (param->getParameterName());
            // Plug-in 2, parameter 5 gives 0x2000000 + 0x440000 + 5 = 0x2440005. The limit of 512
            // parameters keeps the low part below 0x440200, clear of bit 24.
            item.itemID = rackQuickControlItemID (p, i);
            item.isTicked = isCurrent;

            if (isCurrent)
                item.colour = red;   // the menu highlight, as ParameterMenuItems colours it

            sub.addItem (item);
        }

        quick.addSubMenu (f->getName(), sub);
    }
}

void FilterComponent::runContextMenu()
{
    juce::PopupMenu menu;
    showContextMenu (menu);

    // The block may be deleted while the menu is open, so after showMenu no member may be touched
    // before this pointer has been tested. A result of 0 counts as no choice.
    juce::Component::SafePointer<FilterComponent> self (this);
    const int result = ApplicationServices::get().showMenu (menu);

    if (result != 0 && self != nullptr)
        performMenuItem (result);
}

//==============================================================================
void FilterComponent::performMenuItem (int itemID)
{
    auto* sm = SelectionManager::findSelectionManager (this);

    if (sm == nullptr || filter == nullptr)
        return;

    // The plug-in may leave its chain (and this block its holder) during the action.
    AudioFilter::Ptr f (filter);
    auto& edit = f->edit;
    edit.startUndoTransactionTimer();

    // Returns an array of its own, so the loops below walk a snapshot of the chain. Without a
    // track it is empty, and the track-wide items do nothing.
    auto chainOfTrack = [this]
    {
        return track != nullptr ? track->getPluginList().getFilters() : juce::Array<AudioFilter*>();
    };

    switch (itemID)
    {
        case toggleEnabledItem:
            f->setEnabled (! f->isEnabled());
            return;

        case toggleTrackEnabledItem:
        {
            // Decided once, before the loop: this plug-in can be in the chain itself, and asking
            // again after it had been switched would reverse the answer for those behind it.
            const bool enable = ! f->isEnabled();

            for (auto* p : chainOfTrack())
                p->setEnabled (enable);

            return;
        }

        case selectTrackPluginsItem:
            for (auto* p : chainOfTrack())
                sm->addToSelection (p);

            return;

        case selectSameTypeItem:
            // The type is judged by the plug-in's name, as the menu's users know it.
            for (auto* p : trackPluginsOf (edit))
                if (p->getName() == f->getName())
                    sm->addToSelection (p);

            return;

        case deleteItem:
            f->removeFromParent();
            return;

        case clearAutomationItem:
            for (int i = f->getNumAutomatableParameters(); --i >= 0;)
                if (auto* p = f->getAutomatableParameter (i))
                    p->getCurve().clear();

            return;

        case addNewPluginItem:
        case replaceItem:
            chooseNewPlugin (itemID == replaceItem);
            return;

        case wrapInRackItem:
            edit.wrapSelectedFiltersInRack (*sm);
            return;

        case savePresetItem:
            saveSelectionAsPreset (*sm);
            return;

        case quickControlNoneItem:
            f->state.removeProperty (IDs::quickParamName, f->getUndoManager());
            repaint();
            return;

        default:
            break;
    }

    // Ids made of a base and an index are told apart by range: 0x123000 to 0x1231FF are curves,
    // 0x234001 to 0x234200 this plug-in's own quick-control parameters.
    if (itemID >= showCurveBaseID && itemID < showCurveBaseID + maxParameterItems)
    {
        showAutomationCurve (itemID - showCurveBaseID);
    }
    else if (itemID >= quickControlBaseID && itemID < quickControlBaseID + maxParameterItems)
    {
        // A parameter gone since the menu opened clears the quick control.
        f->assignQuickControlParameter (f->getAutomatableParameter (itemID - quickControlBaseID));
        updateQuickControlTimer();
        repaint();
    }
    else if ((itemID & 0xFFFFFF) >= rackQuickControlBaseID)
    {
        // Undoes rackQuickControlItemID: 0x2440005 splits into plug-in 2 and 0x440005 - 0x440000 =
        // parameter 5. Plug-in 0 leaves the high bits empty, but its ids start at 0x440000, above
        // both ranges tested before.
        assignRackQuickControl (itemID >> 24, (itemID & 0xFFFFFF) - rackQuickControlBaseID);
    }
}

void FilterComponent::assignRackQuickControl (int pluginIndex, int parameterIndex)
{
    auto* rack = dynamic_cast<RackFilter*> (filter.get());

    if (rack == nullptr)
        return;

    // Ids from a menu opened before the rack lost the plug-in do nothing.
    if (auto* inside = rack->getFiltersInRack()[pluginIndex])
    {
        if (auto* param = inside->getAutomatableParameter (parameterIndex))
        {
            // The quick control is set on the rack, although the parameter belongs to a plug-in
            // inside it.
            rack->assignQuickControlParameter (param);
            updateQuickControlTimer();
            repaint();
        }
    }
}

// Works on whatever plug-ins are selected, which need not include this block's own; without a
// selected plug-in nothing is saved.
void FilterComponent::saveSelectionAsPreset (SelectionManager& sm)
{
    auto selected = sm.getSelectedObjectsOf<AudioFilter>();

    if (selected.isEmpty())
        return;

    // Shares one library object with every other holder of such a pointer; it is created when
    // there is none yet.
    juce::SharedResourcePointer<PresetLibrary> presets;
    TrackPresets::savePluginsAsPreset (*presets, selected);
}

// Adding and replacing differ only in whether the old plug-in is removed first. In a chain A, B, C
// with the block on B (index 1), replacing asks for A, new, C and adding for A, new, B, C.
void FilterComponent::chooseNewPlugin (bool replace)
{
    juce::Component::SafePointer<FilterComponent> self (this);
    AudioFilter::Ptr old (filter);
    auto* list = old->getContainingList();

    if (list == nullptr)
        return;

    // Taken while the old plug-in is still in the list, because after its removal the position
    // could no longer be found.
    const int index = list->getFilters().indexOf (old.get());
    // A folder track's chain takes only the text plug-in among the chooser's types.
    const int kind = dynamic_cast<FolderTrack*> (track) != nullptr ? 1 : 0;
    auto chosen = choosePluginFromMenu (old->edit, kind);

    // The chooser may run a modal loop in which the chain changed.
    if (chosen == nullptr || index < 0 || old->getContainingList() != list)
        return;

    // Looked up only now and through the safe pointer, as the block may have gone while the
    // chooser was open; the insertion then gets a null selection manager.
    auto* sm = self != nullptr ? SelectionManager::findSelectionManager (self.getComponent()) : nullptr;

    if (replace)
        old->removeFromParent();

    list->insertFilterAndSelect (chosen, index, sm);
}

void FilterComponent::showAutomationCurve (int parameterIndex)
{
    auto* parameter = filter->getAutomatableParameter (parameterIndex);

    if (parameter == nullptr)
        return;

    // The cast gives null for a plug-in on no track or on another kind of track, such as a folder;
    // its curve is then shown on the first audio track, if there is one.
    Track* shownOn = dynamic_cast<AudioTrack*> (filter->findOwningTrack());

    if (shownOn == nullptr)
        shownOn = filter->edit.getFirstAudioTrack();

    if (shownOn != nullptr)
        shownOn->setCurrentAutomationParameter (parameter);
}
