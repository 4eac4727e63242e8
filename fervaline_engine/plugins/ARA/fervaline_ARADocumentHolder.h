#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace fervaline_engine
{

class ARADocument;
class Edit;

//==============================================================================
/**
    Holds the ARA document of an Edit's clips over the ARADOCUMENT node. The document is made on
    first request (getPimpl): restored from the node's "data" while the Edit's mode-5 clips set
    up their players, then live. Without an ARA factory (no usable plug-in, as on a machine
    without ARA) there is no document, it is not asked for again, and the node is kept and
    saved as it came.

    Owned by the Edit; message thread (getPimpl from another thread waits for it).
*/
class ARADocumentHolder
{
public:
    ARADocumentHolder (Edit&, const juce::ValueTree& araDocumentNode);
    ~ARADocumentHolder();

    /** What the holder keeps once asked: the Edit and its document, null when none could be made. */
    struct Pimpl
    {
        explicit Pimpl (Edit&);
        ~Pimpl();

        Edit& edit;
        std::unique_ptr<ARADocument> document;
    };

    /** Makes the document on first use (and only then: a failure is not retried). */
    Pimpl& getPimpl();

    /** The document when it was asked for and made; never makes it. */
    ARADocument* getDocumentIfCreated() const noexcept;

    /** Writes the document's archive into the node before saving; false (and the user told)
        when a document exists and its store failed. Nothing without a document. */
    bool flushStateToValueTree();

    juce::ValueTree getState() const    { return state; }

private:
    Edit& edit;
    juce::ValueTree state;
    std::unique_ptr<Pimpl> pimpl;

    void initialise();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARADocumentHolder)
};

} // namespace fervaline_engine
