/*
 * Routes the copy, cut and paste commands to whatever is active. They start from the active
 * selection manager; paste goes on to the Edit it shows, then to the shown project, and ends with
 * a message when there is neither. pasteIntoProject needs no selection manager: it makes project
 * items from the sources that the clipboard's CLIPSET entries name.
 */
#include "fervaline_ClipboardCommands.h"
#include "fervaline_Edit.h"
#include "../view/fervaline_EditViewState.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../selection/fervaline_Clipboard.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

void ClipboardCommands::copy()
{
    // The bubble appears only when copySelected reports success; without an active manager the
    // command does nothing.
    if (auto* sm = ApplicationServices::get().getActiveSelectionManager())
        if (sm->copySelected())
            ApplicationServices::get().showBubbleMessageInActiveEditWindow (TRANS ("Copied to clipboard"));
}

void ClipboardCommands::cut()
{
    if (auto* sm = ApplicationServices::get().getActiveSelectionManager())
    {
        // Started ahead of the deletion so the cut falls under the new undo timing. A manager
        // without an Edit view still cuts.
        if (auto* view = sm->getEditViewState())
            view->edit.startUndoTransactionTimer();

        if (sm->cutSelected())
            ApplicationServices::get().showBubbleMessageInActiveEditWindow (TRANS ("Copied to clipboard"));
    }
}

void ClipboardCommands::paste()
{
    auto* clipboard = Clipboard::getInstance();

    if (clipboard == nullptr || clipboard->getNumEntries() == 0)
        return;

    auto& services = ApplicationServices::get();
    auto* sm = services.getActiveSelectionManager();

    // Two cases end here: no active manager, in which case the project is not tried either, and a
    // paste the selection has already dealt with.
    if (sm == nullptr || sm->pasteSelected())
        return;

    if (auto* view = sm->getEditViewState())
    {
        view->edit.startUndoTransactionTimer();
        view->edit.paste (*view, { .noDialogs = true, .movePlayheadToEnd = true });
    }
    else if (auto* project = services.getShownProject())
    {
        pasteIntoProject (*project);
    }
    else
    {
        services.showBubbleMessage (TRANS ("You need to view a project's contents to be able to paste things into it"));
    }
}

void ClipboardCommands::pasteIntoProject (Project& project)
{
    auto* clipboard = Clipboard::getInstance();
    auto* projects = ProjectManager::getInstance();

    if (clipboard == nullptr || projects == nullptr)
        return;

    // The new items' change notices can rebuild views that touch the clipboard: copies first.
    juce::OwnedArray<juce::XmlElement> clipSets;

    // Goes from the last entry to the first and passes over other kinds, such as AUTOMATIONSET.
    for (int i = clipboard->getNumEntries(); --i >= 0;)
        if (auto& entry = *clipboard->getEntry (i); entry.getTagName().equalsIgnoreCase ("CLIPSET"))
            clipSets.add (new juce::XmlElement (entry));

    for (auto* clipSet : clipSets)
    {
        for (auto* clip : clipSet->getChildWithTagNameIterator ("CLIP"))
        {
            // A clip whose source the project manager cannot find is skipped; the remaining clips
            // are still handled.
            auto source = projects->getProjectItem (ProjectItemID (clip->getStringAttribute ("source")));

            if (source == nullptr)
                continue;

            // The item's own description (getDescription is the selectable's: its kind).
            if (auto item = project.createNewItem (source->getSourceFile(), source->getType(), source->getName(),
                                                   source->getItemDescription(), source->getCategory(), true))
                if (item != source)
                    item->copyNameAndDescription (*source);
        }
    }
}

} // namespace fervaline_engine
