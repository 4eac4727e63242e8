/*
 * Ties an element's lifetime to its Edit's register: it is entered once itemID is set and leaves
 * on destruction.
 */
#include "fervaline_EditElement.h"
#include "fervaline_Edit.h"

namespace fervaline_engine
{

EditElement::EditElement (Edit& e, ProjectItemID id)
    : itemID (id), edit (e)
{
    edit.registerElement (*this);
}

void EditElement::markChanged()
{
    changedFlag = true;
    Selectable::markChanged();
}

EditElement::~EditElement()
{
    edit.unregisterElement (*this);
}

} // namespace fervaline_engine
