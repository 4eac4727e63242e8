/*
 * Supplies the do-nothing defaults for selection commands and the registry that maps an object to
 * the class handling it. Registrations enter themselves in one shared list on construction and
 * leave it on destruction; findClassFor() asks them in that order.
 */
#include "fervaline_SelectableClass.h"

#include <typeinfo>

namespace fervaline_engine
{

juce::String SelectableClass::getSelectionDescription (const SelectableList& items)
{
    if (items.size() == 1 && items.getFirst() != nullptr)
        return items.getFirst()->getDescription();

    juce::StringArray descriptions;

    // Distinct texts are gathered case-sensitively, so "Clip" and "clip" count as two and lead to
    // the plain count text.
    for (auto* s : items)
        if (s != nullptr)
            descriptions.addIfNotAlreadyThere (s->getDescription(), false);

    auto count = juce::String (items.size());

    // The count goes in before the description, so a "123" inside a description is left alone.
    // Translations must keep both markers.
    if (descriptions.size() == 1)
        return TRANS ("123 Objects of Type: XYYZ").replace ("123", count).replace ("XYYZ", descriptions[0]);

    return TRANS ("123 Objects").replace ("123", count);
}

bool SelectableClass::canBeSelectedTogether (Selectable*, Selectable*)              { return true; }
void SelectableClass::addClipboardEntriesFor (AddClipboardEntryParams&)             {}
void SelectableClass::deleteSelected (const SelectableList&, bool)                  {}
bool SelectableClass::pasteClipboard (const SelectableList&, EditViewState*)        { return false; }
// Allowing the cut is harmless for a class that adds no clipboard entries: copySelected() then
// returns false and cutSelected() deletes nothing.
bool SelectableClass::canCutSelected (const SelectableList&)                        { return true; }
void SelectableClass::selectOtherObjects (const SelectOtherObjectsParams&)          {}
void SelectableClass::keepSelectedObjectOnScreen (const SelectableList&)            {}

//==============================================================================
juce::Array<SelectableClass::ClassInstanceBase*>& SelectableClass::getClassInstances()
{
    static juce::Array<ClassInstanceBase*> instances;
    return instances;
}

SelectableClass::ClassInstanceBase::ClassInstanceBase()
{
    getClassInstances().add (this);
}

SelectableClass::ClassInstanceBase::~ClassInstanceBase()
{
    getClassInstances().removeAllInstancesOf (this);
}

SelectableClass::Registrations::~Registrations()
{
    // Pops from the back to unregister in reverse order, since a vector's own destructor does not
    // promise an order.
    while (! instances.empty())
        instances.pop_back();
}

SelectableClass* SelectableClass::findClassFor (const Selectable* s)
{
    if (s == nullptr)
        return nullptr;

    for (auto* instance : getClassInstances())
        if (auto* c = instance->getClassForObject (s))
            return c;

    return nullptr;
}

//==============================================================================
bool allItemsShareType (const SelectableList& items)
{
    if (items.size() < 2)
        return true;

    auto* first = items.getFirst();

    if (first == nullptr)
        return false;

    // typeid on the dereferenced pointer gives the dynamic type, so a base object and a derived
    // one do not match.
    for (auto* s : items)
        if (s == nullptr || typeid (*s) != typeid (*first))
            return false;

    return true;
}

} // namespace fervaline_engine
