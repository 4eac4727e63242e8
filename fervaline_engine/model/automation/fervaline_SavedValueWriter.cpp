#include "fervaline_SavedValueWriter.h"
#include "fervaline_AutomatableEditElement.h"

namespace fervaline_engine
{

SavedValueWriter::SavedValueWriter()
{
    startTimer (intervalMs);
}

SavedValueWriter::~SavedValueWriter()
{
    stopTimer();
    clearSingletonInstance();
}

void SavedValueWriter::addElement (AutomatableEditElement& e)
{
    elements.addIfNotAlreadyThere (&e);
}

void SavedValueWriter::removeElement (AutomatableEditElement& e)
{
    elements.removeFirstMatchingValue (&e);
}

void SavedValueWriter::writePendingValues()
{
    if (! anyWritePending.exchange (false, std::memory_order_acq_rel))
        return;

    // Writing a value may make or delete elements (a listener of the tree): walk a copy.
    auto toVisit = elements;

    for (auto* e : toVisit)
        if (elements.contains (e))
            e->writePendingSavedValues();
}

} // namespace fervaline_engine
