/*
 * Keeps a list of unowned page pointers and fans start, stop and refresh calls out to them. A page
 * may register or unregister from inside such a call, so those loops run over a snapshot, and a
 * second pass looks each page up in the live list before calling it.
 */
#include "FilePreviewSet.h"

FilePreviewSet::~FilePreviewSet()
{
    // Sent while this object is still a complete FilePreviewSet; in the base destructor the
    // derived part would already be gone.
    notifyListenersOfDeletion();
}

void FilePreviewSet::addCallback (FilePreviewSetCallback* c)
{
    callbacks.addIfNotAlreadyThere (c);
}

void FilePreviewSet::removeCallback (FilePreviewSetCallback* c)
{
    callbacks.removeAllInstancesOf (c);
}

void FilePreviewSet::restartAllPreviews()
{
    // A copy: a page's start may stop or register others.
    const auto all = callbacks;

    for (auto* c : all)
        c->stopPreview();

    for (auto* c : all)
        if (callbacks.contains (c))
            c->startPreview();
}

void FilePreviewSet::stopAllPreviews()
{
    const auto all = callbacks;

    for (auto* c : all)
        c->stopPreview();
}

void FilePreviewSet::stopPreviewsAndNotify()
{
    const auto all = callbacks;

    for (auto* c : all)
        if (callbacks.contains (c))
            c->stopPreview();

    for (auto* c : all)
        if (callbacks.contains (c))
            c->previewsChanged();
}

void FilePreviewSet::stopActivePreviews()
{
    if (stopping)
        return;

    // The setter puts the flag back on every way out, so only calls nested in this one return
    // early.
    const juce::ScopedValueSetter<bool> guard (stopping, true);
    juce::Array<FilePreviewSetCallback*> active;

    for (auto* c : callbacks)
        if (c->isPreviewing())
            active.add (c);

    for (auto* c : active)
        if (callbacks.contains (c))
            c->stopPreview();

    for (auto* c : active)
        if (callbacks.contains (c))
            c->previewsChanged();
}

void FilePreviewSet::restartActivePreviews()
{
    if (restarting)
        return;

    const juce::ScopedValueSetter<bool> guard (restarting, true);
    juce::Array<FilePreviewSetCallback*> active;

    // Collected before the stops, since isPreviewing can't tell afterwards which pages to start
    // again.
    for (auto* c : callbacks)
        if (c->isPreviewing())
            active.add (c);

    for (auto* c : active)
        c->stopPreview();

    for (auto* c : active)
        if (callbacks.contains (c))
            c->startPreview();
}
