/*
 * Shows the master list's filters and adds new ones to it. The menu's choice goes through
 * insertFilter(), which turns away filters not allowed on the master. Changes to the list's
 * children arrive through the tree listener and are gathered into one asynchronous rebuild.
 */
#include "MasterFilterChainComponent.h"
#include "ui/plugins/ChoosePluginFromMenu.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

MasterFilterChainComponent::MasterFilterChainComponent (Edit& e, SelectionManager& sm)
    : FilterChainHolderComponent (e, sm, "(" + TRANS ("Drop Master Plugins Here") + ")"),
      masterState (e.getMasterPluginList().getState())
{
    // A ValueTree's listeners belong to the ValueTree object they were added to, so the tree is
    // held as a member and the destructor removes the listener from that same object.
    masterState.addListener (this);
}

MasterFilterChainComponent::~MasterFilterChainComponent()
{
    masterState.removeListener (this);
}

juce::Array<AudioFilter*> MasterFilterChainComponent::getFilters()
{
    return edit.getMasterPluginList().getFilters();
}

SelectionManager* MasterFilterChainComponent::findWindowSelection()
{
    return SelectionManager::findSelectionManager (this);
}

// Index 0 inserts at the front and -1 at the end, as the menu below uses them. A null filter skips
// the permission test and is handed to the list.
void MasterFilterChainComponent::insertFilter (const AudioFilter::Ptr& filter, int index)
{
    if (filter == nullptr || filter->allowedOnMaster())
    {
        edit.getMasterPluginList().insertFilterAndSelect (filter, index, findWindowSelection());
        return;
    }

    ApplicationServices::get().showBubbleMessageAt (TRANS ("Can't add this kind of plugin to the master list"),
                                                    this, getLocalBounds(), 0);
}

juce::String MasterFilterChainComponent::getTooltip()
{
    return TRANS ("Drag filters into this box to add them to the master output filter chain") + "$masteroutputdevices";
}

//==============================================================================
void MasterFilterChainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The half clicked picks the end: in a width of 200, x = 99 adds at the front and x = 100
        // at the back.
        showAddPluginMenu (e.x >= getWidth() / 2);
        return;
    }

    // Other buttons go to the parent in its own coordinates, as do their drags and releases, so it
    // gets the whole gesture.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void MasterFilterChainComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        if (auto* parent = getParentComponent())
            parent->mouseDrag (e.getEventRelativeTo (parent));
}

void MasterFilterChainComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        if (auto* parent = getParentComponent())
            parent->mouseUp (e.getEventRelativeTo (parent));
}

void MasterFilterChainComponent::showAddPluginMenu (bool atEnd)
{
    MenuModel m;
    m.addItem (1, TRANS ("Add new plugin"));

    // This component may be deleted while the menu or the plugin chooser is open, so the pointer
    // is tested after each, before any member is used.
    juce::Component::SafePointer<MasterFilterChainComponent> self (this);

    if (ApplicationServices::get().runMenu (m) != 1 || self == nullptr)
        return;

    if (auto filter = choosePluginFromMenu (edit))
    {
        if (self == nullptr)
            return;

        edit.startUndoTransactionTimer();
        insertFilter (filter, atEnd ? -1 : 0);
        // Shows the result at once, without waiting for the posted update.
        rebuild();
    }
}
