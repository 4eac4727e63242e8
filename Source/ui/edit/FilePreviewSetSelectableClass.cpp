/*
 * Builds the properties panel of a selected FilePreviewSet and carries its button clicks to the
 * set. The button names double as property ids: createPropertySet adds them and setProperty
 * compares the request with the same strings, so both places have to change together. The meter
 * comes from the first selected set, while a click reaches each selected set.
 */
#include "FilePreviewSetSelectableClass.h"
#include "FilePreviewSet.h"
#include "ui/ColourVariables.h"
#include "ui/StandardButton.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>

namespace fe = fervaline_engine;

namespace
{
    // Kept untranslated; both users pass it through TRANS, so the label and its property value
    // stay the same text.
    const char* const addAllText = "To add all selected clips, shift-drag from one of the file browsers";

    // Selected objects of other classes fail the cast and are left out, so the result can be
    // empty.
    juce::Array<FilePreviewSet*> getSelectedSets (const fe::SelectableList& selection)
    {
        juce::Array<FilePreviewSet*> sets;

        for (auto* s : selection)
            if (auto* set = dynamic_cast<FilePreviewSet*> (s))
                sets.add (set);

        return sets;
    }
}

void FilePreviewSetSelectableClass::registerWith (fe::SelectableClass::Registrations& registrations)
{
    registrations.add<FilePreviewSetSelectableClass, FilePreviewSet>();
}

//==============================================================================
PropertyCompSet FilePreviewSetSelectableClass::createPropertySet (const fe::SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* first = selection.isEmpty() ? nullptr : dynamic_cast<FilePreviewSet*> (selection.getFirst());

    // An empty selection, or a first object of another class, gives a panel without controls.
    if (first == nullptr)
        return set;

    set.addButton ("Play All", TRANS ("Plays or restarts playback on all previews"), StandardButton::plainButton, 0, 0, 8, 1);
    set.addButton ("Stop All", TRANS ("Stops playback on all previews"), StandardButton::plainButton, 0, 1, 8, 1);
    set.addTextProperty ("Add All", TRANS (addAllText), 0, 2, 8, 2, 0.0f, textColour, -1.0f);

    // The previews started from this Edit feed its shared measurer; without one there is nothing to show.
    if (auto measurer = first->getEdit().getSharedLevelMeasurer())
        set.addComponent (new BigHorizontalLevelMeterHolder (new HorizontalLevelMeterComp (*measurer,
                                                                                           TRANS ("Level Meter") + "$biglevelmeter",
                                                                                           true, true),
                                                             true),
                          0, 6, 32, 2);

    return set;
}

void FilePreviewSetSelectableClass::setProperty (const SetPropertyRequest& request)
{
    for (auto* previews : getSelectedSets (request.selection))
    {
        // Stop All takes the notifying variant so that the pages also refresh what they show;
        // stopAllPreviews would only stop them.
        if (request.id == PropertyId ("Play All"))
            previews->restartAllPreviews();
        else if (request.id == PropertyId ("Stop All"))
            previews->stopPreviewsAndNotify();
    }
}

juce::var FilePreviewSetSelectableClass::getProperty (const GetPropertyRequest& request)
{
    // The hint is the one property with a value here; any other id, the buttons' included, gets a
    // void var.
    if (request.id == PropertyId ("Add All"))
        return TRANS (addAllText);

    return {};
}
