// The plug-in block's menu: what it offers and what each item does.

#include "FilterComponent.h"
#include "ChoosePluginFromMenu.h"
#include "ParameterMenuItems.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    void addSeparatorOnce (juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        bool lastIsSeparator = true;   // none at the top either

        while (it.next())
            lastIsSeparator = it.getItem().isSeparator;

        if (! lastIsSeparator)
            menu.addSeparator();
    }

    juce::String shortcutOf (const juce::String& commandDescription)
    {
        return ApplicationServices::get().getKeyPressesForCommand (commandDescription).joinIntoString (", ");
    }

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
void FilterComponent::showContextMenu (juce::PopupMenu& menu)
{
    if (filter == nullptr)
        return;

    const bool enabled = filter->isEnabled();

    juce::PopupMenu::Item toggle (enabled ? TRANS ("Disable") : TRANS ("Enable"));
    toggle.itemID = toggleEnabledItem;
    toggle.shortcutKeyDescription = shortcutOf ("Enable/Disable selected plugins");
    menu.addItem (toggle);

    if (track != nullptr)
        menu.addItem (toggleTrackEnabledItem, enabled ? TRANS ("Disable all plugins in this track")
                                                      : TRANS ("Enable all plugins in this track"));
    addSeparatorOnce (menu);

    if (track != nullptr)
        menu.addItem (selectTrackPluginsItem, TRANS ("Select all plugins in this track"));

    menu.addItem (selectSameTypeItem, TRANS ("Select all other plugins of the same type"));
    addSeparatorOnce (menu);

    addParameterItems (menu);
    addSeparatorOnce (menu);

    menu.addItem (savePresetItem, TRANS ("Save selected plugins as a preset"), false);

    if (! filter->state.getParent().hasType (IDs::FILTERINSTANCE))
    {
        menu.addItem (addNewPluginItem, TRANS ("Add new plugin"));
        menu.addItem (replaceItem, TRANS ("Replace this plugin"));
        // Wrapping into a new rack waits for the engine's racks; no plug-in can be wrapped yet.
    }

    juce::PopupMenu::Item remove (TRANS ("Delete this plugin"));
    remove.itemID = deleteItem;
    remove.shortcutKeyDescription = shortcutOf ("Delete");
    menu.addItem (remove);
}

void FilterComponent::addParameterItems (juce::PopupMenu& menu)
{
    auto* current = filter->getQuickControlParameter();

    juce::PopupMenu quick;
    quick.addItem (quickControlNoneItem, TRANS ("None"), true, current == nullptr);
    quick.addSeparator();
    ParameterMenuItems::add (*filter, quick, quickControlBaseID, current, false);
    const bool quickUsable = offersQuickControl() && countItems (quick) >= 2;
    menu.addSubMenu (TRANS ("Select quick control parameter"), quick, quickUsable);

    juce::PopupMenu curves;
    bool anyAutomation = false;
    const int n = juce::jmin (filter->getNumAutomatableParameters(), maxParameterItems);

    for (int i = n; --i >= 0;)
    {
        if (auto* p = filter->getAutomatableParameter (i); p != nullptr && ParameterMenuItems::hasAutomation (*p))
        {
            anyAutomation = true;
            curves.addItem (showCurveBaseID + i, p->getParameterName());
        }
    }

    for (int i = n; i < filter->getNumAutomatableParameters() && ! anyAutomation; ++i)
        anyAutomation = ParameterMenuItems::hasAutomation (*filter->getAutomatableParameter (i));

    menu.addItem (clearAutomationItem, TRANS ("Clear all automation curves for this plugin"), anyAutomation);
    menu.addSubMenu (TRANS ("Display an active automation curve"), curves, true);
}

void FilterComponent::runContextMenu()
{
    juce::PopupMenu menu;
    showContextMenu (menu);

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

        case quickControlNoneItem:
            f->state.removeProperty (IDs::quickParamName, f->getUndoManager());
            repaint();
            return;

        default:
            break;
    }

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
    // Rack plug-ins' ids (from rackQuickControlBaseID) wait for the engine's racks.
}

void FilterComponent::chooseNewPlugin (bool replace)
{
    juce::Component::SafePointer<FilterComponent> self (this);
    AudioFilter::Ptr old (filter);
    auto* list = old->getContainingList();

    if (list == nullptr)
        return;

    const int index = list->getFilters().indexOf (old.get());
    auto chosen = choosePluginFromMenu (old->edit);

    // The chooser may run a modal loop in which the chain changed.
    if (chosen == nullptr || index < 0 || old->getContainingList() != list)
        return;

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

    Track* shownOn = dynamic_cast<AudioTrack*> (filter->findOwningTrack());

    if (shownOn == nullptr)
        shownOn = filter->edit.getFirstAudioTrack();

    if (shownOn != nullptr)
        shownOn->setCurrentAutomationParameter (parameter);
}
