/*
 * Keeps at most one strip preview alive at a time, replacing it whenever another strip is
 * auditioned, and holds non-owning lists of file players and synced Edits. Edit times and the end
 * of a drag pass through to the strip preview, or are dropped when there is none.
 */
#include "PreviewManager.h"
#include "FilePreviewPlayer.h"
#include "StripPreview.h"

using namespace fervaline_engine;

PreviewManager::PreviewManager() = default;

PreviewManager::~PreviewManager()
{
    stopAllPreviews();
    clearSingletonInstance();
}

void PreviewManager::stopAllPreviews()
{
    deleteStripPreview();

    // Loops over a copy, so the walk stays valid if unloading changes the register.
    for (auto* player : juce::Array<FilePreviewPlayer*> (players))
        player->unloadFile();
}

//==============================================================================
void PreviewManager::setStripToPreview (juce::Component* strip)
{
    if (strip != nullptr && strip == getPreviewedStrip())
        return;

    deleteStripPreview();

    if (strip == nullptr)
        return;

    stripPreview = std::make_unique<StripPreview> (*strip);

    // A preview without an Edit is dropped at once, so getPreviewedStrip gives null and the next
    // call for the same strip tries again.
    if (stripPreview->getPreviewEdit() == nullptr)
        stripPreview = nullptr;
}

void PreviewManager::deleteStripPreview()
{
    // Moved out first: the preview's own timer may be what asks for this.
    auto old = std::move (stripPreview);
}

juce::Component* PreviewManager::getPreviewedStrip() const
{
    return stripPreview != nullptr ? &stripPreview->getStrip() : nullptr;
}

void PreviewManager::startPreviewAt (double editTime)
{
    if (stripPreview != nullptr)
        stripPreview->startPreviewAt (editTime);
}

void PreviewManager::endDrag()
{
    if (stripPreview != nullptr)
        stripPreview->endDrag();
}

//==============================================================================
void PreviewManager::addSyncedEdit (Edit& e)          { syncedEdits.add (&e); }
// Takes out one entry only: unlike players, an Edit added twice needs two removals.
void PreviewManager::removeSyncedEdit (Edit& e)       { syncedEdits.removeFirstMatchingValue (&e); }
void PreviewManager::addPlayer (FilePreviewPlayer& p) { players.addIfNotAlreadyThere (&p); }
void PreviewManager::removePlayer (FilePreviewPlayer& p)  { players.removeAllInstancesOf (&p); }
