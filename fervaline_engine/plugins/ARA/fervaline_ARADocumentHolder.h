#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Holds the ARA document of an Edit's clips over the ARADOCUMENT node. No ARA library exists
    here, so the document is never created and the node is kept and saved as it came.

    Owned by the Edit; message thread.
*/
class ARADocumentHolder
{
public:
    ARADocumentHolder (Edit&, const juce::ValueTree& araDocumentNode);
    ~ARADocumentHolder();

    /** Writes the document's state into the node before saving (nothing without a document). */
    void flushStateToValueTree()        {}

    juce::ValueTree getState() const    { return state; }

private:
    Edit& edit;
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARADocumentHolder)
};

} // namespace fervaline_engine
