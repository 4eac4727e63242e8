/*
 * Sets up the plug-in's document controller for one Edit, keeps it through editing and restoring,
 * and takes it down in a fixed order. createDocumentInternal gets a plug-in, hands the controller
 * the host's callback tables, binds the two, and only then builds an ARADocument, whose
 * constructor adds the musical context. Whether restoreArchive is set decides if beginEditing and
 * endEditing reach the controller, so the restore calls must not fall between such a pair. Saving
 * goes the other way: the plug-in writes an archive into memory, and that goes into the tree as
 * text.
 */
#include "fervaline_ARADocument.h"
#include "fervaline_ARAWrapperFunctions.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

std::unique_ptr<ARADocument> ARADocument::createDocumentInternal (EditViewState& view)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& factory = MelodyneInstanceFactory::getInstance();
    auto* araFactory = factory.getFactory();

    if (araFactory == nullptr || araFactory->createDocumentControllerWithDocument == nullptr)
        return {};

    auto& edit = view.edit;
    auto plugin = factory.createPlugin (edit);

    if (plugin == nullptr)
        return {};

    // Kept on the heap because the controller holds on to this address: moving the unique_ptr into
    // the ARADocument leaves the struct where it is. The two null refs belong to audio access and
    // archiving, whose callbacks ignore them and work from the source or archive ref they are
    // given.
    auto hostInstance = std::make_unique<ARA::ARADocumentControllerHostInstance>();
    *hostInstance = { sizeof (ARA::ARADocumentControllerHostInstance),
                      nullptr, &AudioSourceWrapper::getInterface(),
                      nullptr, &ArchivingFunctions::getInterface(),
                      MusicalContextWrapper::toControllerRef (edit), &MusicalContextWrapper::getInterface(),
                      ModelUpdateFunctions::toHostRef (edit), &ModelUpdateFunctions::getInterface(),
                      EditProxyFunctions::toHostRef (view), &EditProxyFunctions::getInterface() };

    const std::string name = edit.getProjectItemID().toString().trim().toStdString();
    const ARA::ARADocumentProperties properties { sizeof (ARA::ARADocumentProperties), name.c_str() };

    auto* controllerInstance = araFactory->createDocumentControllerWithDocument (hostInstance.get(), &properties);

    if (controllerInstance == nullptr || controllerInstance->documentControllerInterface == nullptr)
    {
        logError ("The ARA plug-in refused to make a document for the Edit");
        return {};
    }

    auto binding = factory.bindToDocument (*plugin, controllerInstance->documentControllerRef);

    // No ARADocument exists yet whose destructor would destroy the controller, so this path does
    // it itself, while hostInstance is still alive.
    if (binding == nullptr)
    {
        logError ("The ARA plug-in could not be bound to the Edit's document");

        if (auto destroy = controllerInstance->documentControllerInterface->destroyDocumentController)
            destroy (controllerInstance->documentControllerRef);

        return {};
    }

    return std::unique_ptr<ARADocument> (new ARADocument (edit, std::move (binding), *controllerInstance, std::move (hostInstance)));
}

ARADocument::ARADocument (Edit& e, std::unique_ptr<MelodyneInstanceFactory::Binding> b,
                          const ARA::ARADocumentControllerInstance& instance,
                          std::unique_ptr<ARA::ARADocumentControllerHostInstance> host)
    : edit (e),
      controller (instance.documentControllerInterface),
      controllerRef (instance.documentControllerRef),
      binding (std::move (b)),
      hostInstance (std::move (host))
{
    if (controller->createMusicalContext != nullptr)
    {
        const ARA::ARAMusicalContextProperties properties { sizeof (ARA::ARAMusicalContextProperties) };
        // restoreArchive is still null here, so this opens a real cycle, which ARA requires around
        // the creation of model objects.
        beginEditing();
        musicalContext = controller->createMusicalContext (controllerRef, MusicalContextWrapper::toContextRef (edit), &properties);
        endEditing();
    }
}

// The context goes first, inside a last editing cycle, then the controller, and only then the
// binding and the callback tables that the controller may use until it is destroyed.
ARADocument::~ARADocument()
{
    if (musicalContext != nullptr)
    {
        beginEditing();
        controller->destroyMusicalContext (controllerRef, musicalContext);
        endEditing();
    }

    controller->destroyDocumentController (controllerRef);
    binding.reset();
    hostInstance.reset();
    restoreArchive.reset();
}

//==============================================================================
void ARADocument::beginEditing()
{
    // In ARA a restore is an editing cycle of its own, so opening another inside it would break
    // the pairing.
    if (! isRestoring())
        controller->beginEditing (controllerRef);
}

void ARADocument::endEditing()
{
    if (! isRestoring())
        controller->endEditing (controllerRef);
}

void ARADocument::updateMusicalContext()
{
    if (musicalContext == nullptr)
        return;

    beginEditing();
    // A null range means the whole timeline, and flags of 0 mean that anything may have changed.
    controller->updateMusicalContextContent (controllerRef, musicalContext, nullptr, 0);
    endEditing();
}

//==============================================================================
bool ARADocument::flushStateToValueTree (juce::ValueTree& tree)
{
    juce::MemoryOutputStream archive;
    const bool stored = controller->storeDocumentToArchive (controllerRef, ArchivingFunctions::toWriterRef (&archive)) != 0;

    if (stored && archive.getDataSize() > 0)
    {
        // This is JUCE's own text form with the size in front, not standard Base64, so it has to
        // be read back with fromBase64Encoding.
        tree.setProperty (IDs::data, archive.getMemoryBlock().toBase64Encoding(), nullptr);
        return true;
    }

    logError (stored ? "The ARA plug-in stored an empty document: the Edit keeps the ARA edits saved before"
                     : "The ARA plug-in failed to store its document: the Edit keeps the ARA edits saved before");

    ApplicationServices::Notice notice;
    notice.kind = ApplicationServices::Notice::Kind::warningBox;
    notice.title = TRANS ("Saving the Edit");
    notice.text = TRANS ("The ARA plug-in's latest edits could not be stored, so the Edit keeps the ones saved before.");
    ApplicationServices::get().showNotice (notice);
    return false;
}

void ARADocument::beginRestoringState (const juce::ValueTree& tree)
{
    const auto text = tree[IDs::data].toString();
    // With no archive held, isRestoring stays false: the clips are then built in ordinary editing
    // cycles and endRestoringState does nothing.
    restoreArchive.reset();

    if (text.isEmpty())
        return;

    auto archive = std::make_unique<juce::MemoryBlock>();

    if (! archive->fromBase64Encoding (text) || archive->getSize() == 0)
    {
        logError ("The Edit's ARA document could not be read: the ARA plug-in starts without its saved edits");
        return;
    }

    // Has to be in the member before the call below: the plug-in may read from the block during
    // it, and isRestoring must be true from here on.
    restoreArchive = std::move (archive);

    if (controller->beginRestoringDocumentFromArchive (controllerRef, ArchivingFunctions::toReaderRef (restoreArchive.get())) == 0)
        logError ("The ARA plug-in could not restore the Edit's ARA document");
}

void ARADocument::endRestoringState()
{
    if (restoreArchive == nullptr)
        return;

    // Gets the same block as the begin call, and the block is freed only afterwards, since the
    // plug-in may still read from it here.
    controller->endRestoringDocumentFromArchive (controllerRef, ArchivingFunctions::toReaderRef (restoreArchive.get()));
    restoreArchive.reset();
}

} // namespace fervaline_engine
