/*
 * Passes the reads and writes of property rows on to the settings page found in the selection. All
 * three overrides go through findPage and have a harmless answer for a selection without a page: a
 * set made from that selection, no write, or a void value.
 */
#include "PropertySetSettingsPanelSelectableClass.h"
#include "PropertySetSettingsPanel.h"

void PropertySetSettingsPanelSelectableClass::registerWith (fervaline_engine::SelectableClass::Registrations& registrations)
{
    registrations.add<PropertySetSettingsPanelSelectableClass, PropertySetSettingsPanel>();
}

PropertySetSettingsPanel* PropertySetSettingsPanelSelectableClass::findPage (const fervaline_engine::SelectableList& selection)
{
    // Objects of other classes are passed over, and later pages in the selection are ignored.
    for (auto* s : selection)
        if (auto* page = dynamic_cast<PropertySetSettingsPanel*> (s))
            return page;

    return nullptr;
}

PropertyCompSet PropertySetSettingsPanelSelectableClass::createPropertySet (const fervaline_engine::SelectableList& selection)
{
    if (auto* page = findPage (selection))
        return page->getPropertySet();

    return PropertyCompSet (selection);
}

void PropertySetSettingsPanelSelectableClass::setProperty (const SetPropertyRequest& request)
{
    if (auto* page = findPage (request.selection))
        page->setProperty (request.id.getDisplayText(), request.value);
}

juce::var PropertySetSettingsPanelSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* page = findPage (request.selection))
        return page->getProperty (request.id.getDisplayText());

    return {};
}
