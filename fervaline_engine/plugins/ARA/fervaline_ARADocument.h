#pragma once

#include "fervaline_MelodyneInstanceFactory.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace fervaline_engine
{

class Edit;
class EditViewState;

//==============================================================================
/**
    One Edit's ARA document controller: the plug-in instance bound to it, the Edit's musical
    context, the archive the plug-in keeps its edits in ("data" of the Edit's ARADOCUMENT), and
    the editing cycles that bracket every change made to ARA objects. While an archive is being
    restored (beginRestoringState .. endRestoringState) no editing cycle is opened.

    Owned by the Edit's ARADocumentHolder. Message thread.
*/
class ARADocument
{
public:
    /** A new document for the view state's Edit, or null when there is no ARA factory, no
        loaded plug-in, or the plug-in refuses the controller or the binding. Message thread. */
    static std::unique_ptr<ARADocument> createDocumentInternal (EditViewState&);

    ~ARADocument();

    Edit& getEdit() const noexcept                                          { return edit; }
    const ARA::ARADocumentControllerInterface* getController() const noexcept  { return controller; }
    ARA::ARADocumentControllerRef getControllerRef() const noexcept         { return controllerRef; }
    ARA::ARAMusicalContextRef getMusicalContext() const noexcept            { return musicalContext; }
    const MelodyneInstanceFactory::Binding& getBinding() const noexcept     { return *binding; }

    //==============================================================================
    /** Opens and closes an editing cycle of the controller; nothing while restoring. */
    void beginEditing();
    void endEditing();

    bool isRestoring() const noexcept                                       { return restoreArchive != nullptr; }

    /** Tells the plug-in that the Edit's tempo or signatures may have changed. */
    void updateMusicalContext();

    //==============================================================================
    /** Stores the plug-in's archive into the tree's "data" (no undo). A store that fails or
        writes nothing keeps the "data" there was, and says so: false, an error line and a
        notice, so that the edits since are not lost without the user knowing. */
    bool flushStateToValueTree (juce::ValueTree&);

    /** Starts restoring the plug-in from the tree's "data" (a fresh document without it); "data"
        that does not decode is logged and treated as none. */
    void beginRestoringState (const juce::ValueTree&);
    void endRestoringState();

private:
    ARADocument (Edit&, std::unique_ptr<MelodyneInstanceFactory::Binding>,
                 const ARA::ARADocumentControllerInstance&,
                 std::unique_ptr<ARA::ARADocumentControllerHostInstance>);

    Edit& edit;
    const ARA::ARADocumentControllerInterface* controller = nullptr;
    ARA::ARADocumentControllerRef controllerRef = nullptr;
    ARA::ARAMusicalContextRef musicalContext = nullptr;
    std::unique_ptr<juce::MemoryBlock> restoreArchive;
    std::unique_ptr<MelodyneInstanceFactory::Binding> binding;
    std::unique_ptr<ARA::ARADocumentControllerHostInstance> hostInstance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARADocument)
};

} // namespace fervaline_engine
