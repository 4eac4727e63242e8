/*
 * Turns state-tree changes into deferred calls on the Edit tab. The tree callbacks only set a flag
 * or trigger an updater; the work follows from the message loop, where handleAsyncUpdate passes
 * the flagged changes on to the tab. Clip changes take a separate updater, ClipDeletionChecker,
 * which leads back to deselectDeletedClips.
 */
#include "EditTabTreeWatcher.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

//==============================================================================
class EditTab::TreeWatcher::ClipDeletionChecker  : public juce::AsyncUpdater
{
public:
    explicit ClipDeletionChecker (TreeWatcher& w)  : watcher (w) {}
    // A check still waiting in the message queue must not reach the watcher while it is being
    // destroyed.
    ~ClipDeletionChecker() override     { cancelPendingUpdate(); }

    void handleAsyncUpdate() override   { watcher.deselectDeletedClips(); }

private:
    TreeWatcher& watcher;
};

//==============================================================================
EditTab::TreeWatcher::TreeWatcher (EditTab& tab, juce::ValueTree editState)
    : owner (tab), state (std::move (editState)),
      clipDeletionChecker (std::make_unique<ClipDeletionChecker> (*this))
{
    state.addListener (this);
}

EditTab::TreeWatcher::~TreeWatcher()
{
    state.removeListener (this);
    cancelPendingUpdate();
}

void EditTab::TreeWatcher::deselectDeletedClips()
{
    auto* edit = owner.getEdit();

    if (edit == nullptr)
        return;

    // Compares by identity: a clip stays selected only if looking up its state yields this same
    // object, not null or another clip.
    for (auto* clip : owner.selectionManager.getSelectedObjectsOf<Clip>())
        if (edit->findClipForState (clip->state) != clip)
            owner.selectionManager.deselect (clip);
}

void EditTab::TreeWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener hears the whole tree, so properties of other node types stop here.
    if (! tree.hasType (IDs::VIEWSTATE))
        return;

    if (property == IDs::controlsVisible)
        controlsVisibleChanged = true;
    else if (property == IDs::minimalTransportBar)
        layoutChanged = true;
    else if (property == IDs::videoOffset || property == IDs::videoMuted
              || property == IDs::videoFileId || property == IDs::videoActive)
        videoChanged = true;
    else
        return;

    triggerAsyncUpdate();
}

void EditTab::TreeWatcher::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // Additions count too: a clip moved within one message is removed and added before the check
    // runs.
    if (child.hasType (IDs::CLIP))
        clipDeletionChecker->triggerAsyncUpdate();
}

void EditTab::TreeWatcher::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (IDs::CLIP))
        clipDeletionChecker->triggerAsyncUpdate();
}

void EditTab::TreeWatcher::handleAsyncUpdate()
{
    // Each flag is cleared before its reaction, so a change made during the reaction sets it again
    // and gets a further update.
    if (std::exchange (controlsVisibleChanged, false))
        owner.animateControls();

    if (std::exchange (layoutChanged, false))
        owner.resized();

    if (std::exchange (videoChanged, false))
        owner.updateVideoWindow();
}
