/*
 * Ties the placeholder item to its panel class at registration, and answers a selection with a
 * property set to which it adds nothing.
 */
#include "DummyRecordingTrackItemSelectableClass.h"
#include "DummyRecordingTrackItem.h"

void DummyRecordingTrackItemSelectableClass::registerWith (fervaline_engine::SelectableClass::Registrations& registrations)
{
    registrations.add<DummyRecordingTrackItemSelectableClass, DummyRecordingTrackItem>();
}

PropertyCompSet DummyRecordingTrackItemSelectableClass::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    return PropertyCompSet (selection);
}
