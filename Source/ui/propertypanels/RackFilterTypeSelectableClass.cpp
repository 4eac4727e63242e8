/*
 * Runs the panel of a selected rack type: its name, its input and output channels, its presets and
 * its deletion. A button press arrives in setProperty, which for a rename or delete of a channel
 * shows a menu of pins and hands the answer to channelChosen; that checks the pin and calls the
 * matching RackEditorClasses function. Deletion goes through deleteSelected, which asks for each
 * rack. Menus and questions can stay open for some time, so names are read again and the Edit is
 * checked once they return.
 */
#include "RackFilterTypeSelectableClass.h"
#include "DragToCreateNewInstanceComp.h"
#include "FilterPresetComponent.h"
#include "SelectedObjects.h"
#include "ui/plugins/PluginWindowBase.h"
#include "ui/rack/RackPinNaming.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId nameRow ("Name"), newInputRow ("New Input Channel"), renameInputRow ("Rename Input Channel<p>"),
                     deleteInputRow ("Delete Input Channel<p>"), newOutputRow ("New Output Channel"),
                     renameOutputRow ("Rename Output Channel<p>"), deleteOutputRow ("Delete Output Channel<p>"),
                     deleteRackRow ("Delete Rack");

    /** The rack's audio pins as menu items, id = pin number (the MIDI pin 0 is never offered). */
    int showPinMenu (const RackFilterType& rack, bool inputs)
    {
        const auto labels = inputs ? rack.getInputPinLabels() : rack.getOutputPinLabels();
        juce::PopupMenu menu;

        // Starting at 1 skips the MIDI pin and also keeps item ids clear of 0, which a popup menu
        // returns when dismissed. Labels "MIDI", "L", "R" give item 1 for "L" and item 2 for "R".
        for (int pin = 1; pin < labels.size(); ++pin)
            menu.addItem (pin, labels[pin]);

        return ApplicationServices::get().showMenu (menu);
    }

    // Refreshes windows whose title no longer fits after a rack was renamed. It goes through the
    // active windows, not just the rack's own, and leaves alone those whose title and component
    // name already agree.
    void retitleOpenWindows()
    {
        for (auto& w : PluginWindowBase::getActiveWindows())
        {
            // Active windows that are not PluginWindowBase give null here and are passed over.
            if (auto* window = dynamic_cast<PluginWindowBase*> (w.get()))
            {
                if (window->getWindowTitle() != window->getName())
                {
                    window->updateWindowTitle();
                    // The title bar alone is repainted, as the window's content does not change
                    // with its title.
                    window->repaint (window->getTitleBarArea());
                }
            }
        }
    }
}

//==============================================================================
void RackFilterTypeSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<RackFilterTypeSelectableClass, RackFilterType>();
}

PropertyCompSet RackFilterTypeSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* first = getFirstSelectedObjectAs<RackFilterType> (selection);

    set.addStringProperty (nameRow, TRANS ("The name of this rack plugin"), 0, 0, 16, 1, false, false, 3.0f);

    // Presets apply to one rack, so the preset row is left out for a multiple selection.
    if (first != nullptr && selection.size() == 1)
        set.addComponent (new FilterPresetComponent (selection, "rack", false), 0, 7, 8, 1);

    set.addButton (newInputRow, TRANS ("Creates a new input channel for this rack"), 3, 0, 2, 8, 1);
    set.addButton (renameInputRow, TRANS ("Renames one of the input channels"), 3, 0, 3, 8, 1);
    set.addButton (deleteInputRow, TRANS ("Deletes one of the input channels"), 2, 0, 4, 8, 1);
    set.addButton (newOutputRow, TRANS ("Creates a new output channel for this rack"), 3, 8, 2, 8, 1);
    set.addButton (renameOutputRow, TRANS ("Renames one of the output channels"), 3, 8, 3, 8, 1);
    set.addButton (deleteOutputRow, TRANS ("Deletes one of the output channels"), 2, 8, 4, 8, 1);

    // With several racks selected, the drag handle still appears and stands for the first of them.
    if (first != nullptr)
        set.addComponent (new DragToCreateNewInstanceComp (*first), 27, 0, 5, 3);

    set.addButton (deleteRackRow, TRANS ("Deletes this rack plugin"), 2, 24, 7, 8, 1);
    return set;
}

juce::var RackFilterTypeSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (request.id == nameRow)
        if (auto* rack = getFirstSelectedObjectAs<RackFilterType> (request.selection))
            return rack->name.get();

    // Buttons have no value to show, so their ids end here with an empty var.
    return {};
}

void RackFilterTypeSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;

    // Handled before the loop because deleteSelected walks the selection itself; inside the loop,
    // two selected racks would bring up the questions for both racks twice.
    if (id == deleteRackRow)
    {
        deleteSelected (request.selection, false);
        return;
    }

    for (auto* rack : getSelectedRackFilterTypes (request.selection))
    {
        rack->edit.startUndoTransactionTimer();

        if (id == nameRow)
        {
            rack->name = request.value.toString();
            // The name must be stored first, since the windows are compared with their titles
            // after the change.
            retitleOpenWindows();
        }
        else if (id == newInputRow || id == newOutputRow)
        {
            RackEditorClasses::showCreateChannelDialog (*rack, id == newInputRow);
        }
        else if (id == renameInputRow || id == deleteInputRow || id == renameOutputRow || id == deleteOutputRow)
        {
            const bool inputs = id == renameInputRow || id == deleteInputRow;
            // The menu is shown inside the loop because each rack has its own pins: two selected
            // racks bring up two menus, one after the other.
            channelChosen (*rack, inputs, id == renameInputRow || id == renameOutputRow, showPinMenu (*rack, inputs));
        }
    }
}

void RackFilterTypeSelectableClass::channelChosen (RackFilterType& rack, bool inputs, bool rename, int pin)
{
    // Read after the menu has closed, so the pin is checked against the channels the rack has now.
    // With three names, pins 1 and 2 pass and 3 is refused.
    const auto names = inputs ? rack.getInputNames() : rack.getOutputNames();

    // A dismissed menu, or the MIDI pin, changes nothing.
    if (pin < 1 || pin >= names.size())
        return;

    rack.edit.startUndoTransactionTimer();

    if (rename)
        RackEditorClasses::showRenameChannelDialog (rack, inputs, pin);
    else
        RackEditorClasses::removeRackPin (inputs, rack, pin);
}

//==============================================================================
void RackFilterTypeSelectableClass::deleteSelected (const SelectableList& selection, bool)
{
    for (auto* r : getSelectedRackFilterTypes (selection))
    {
        // Holds a reference for the whole step, so the rack object outlives the question and its
        // removal from the list.
        RackFilterType::Ptr rack (r);
        // The rack keeps its Edit as a plain reference, which can't tell whether the Edit still
        // exists; the weak reference can be tested after the question.
        juce::WeakReference<Selectable> edit (&rack->edit);

        // Asked once per rack. A cancel skips this rack and goes on to the next, so part of a
        // selection can be deleted and the rest kept.
        if (! ApplicationServices::get().showOkCancelBox (TRANS ("Delete Plugin Rack"),
                                                          TRANS ("Are you sure you want to delete this rack plugin?") + "\n\n"
                                                            + TRANS ("This can't be undone, and any instances of the rack will also be deleted from the edit."),
                                                          TRANS ("Delete"), TRANS ("Cancel")))
            continue;

        // The Edit may have been closed while the question was up.
        if (edit == nullptr || ! Selectable::isSelectableValid (edit.get()))
            continue;

        // The window is closed and its timer stopped while the rack is still in its Edit, so no
        // open window is left showing a rack that has been removed.
        if (auto* state = rack->windowState.get())
        {
            state->window = nullptr;
            state->stopTimer();
        }

        rack->edit.getRackList().removeRackType (rack.get());
        rack->edit.startUndoTransactionTimer();
    }
}

// Pastes into the first selected rack type and returns that rack's answer; false means that there
// was no rack type to paste into.
bool RackFilterTypeSelectableClass::pasteClipboard (const SelectableList& selection, EditViewState*)
{
    if (auto* rack = getFirstSelectedObjectAs<RackFilterType> (selection))
        return rack->pasteFilters();

    return false;
}
