#pragma once

namespace fervaline_engine
{

class Selectable;

//==============================================================================
/**
    Receives the change and deletion notices of the Selectables it has registered with.

    Owned by whoever implements it; message thread. Its destructor does not unregister: an
    implementer removes itself from every Selectable it listens to.
*/
class SelectableListener
{
public:
    virtual ~SelectableListener() = default;

    /** The object changed (called asynchronously, one call for any number of marks). */
    virtual void selectableObjectChanged (Selectable*) = 0;

    /** The object is about to be deleted; it is still whole but no longer valid. */
    virtual void selectableObjectAboutToBeDeleted (Selectable*) = 0;
};

} // namespace fervaline_engine
