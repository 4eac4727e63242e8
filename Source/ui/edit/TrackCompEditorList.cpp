/*
 * Keeps one list of the live comp editors and polls the Alt key for them, so a single timer serves
 * the whole group. CompEditor joins in its constructor and leaves in its destructor, and the
 * shared pointer is read and changed under the lock.
 */
#include "TrackCompEditorList.h"

namespace
{
    using EditorList = TrackComponent::CompEditor::EditorList;

    juce::CriticalSection& getEditorListLock()
    {
        // Created on first use, so it does not depend on the order of static initialisation.
        static juce::CriticalSection lock;
        return lock;
    }

    EditorList* editorListInstance = nullptr;
}

TrackComponent::CompEditor::EditorList::EditorList()
{
    startTimer (100);
}

TrackComponent::CompEditor::EditorList::~EditorList() = default;

TrackComponent::CompEditor::EditorList* TrackComponent::CompEditor::EditorList::getInstance() noexcept
{
    const juce::ScopedLock sl (getEditorListLock());
    return editorListInstance;
}

TrackComponent::CompEditor::EditorList* TrackComponent::CompEditor::EditorList::join (CompEditor& editor)
{
    const juce::ScopedLock sl (getEditorListLock());

    if (editorListInstance == nullptr)
        editorListInstance = new EditorList();

    editorListInstance->editors.add (&editor);
    return editorListInstance;
}

void TrackComponent::CompEditor::EditorList::leave (CompEditor& editor)
{
    const juce::ScopedLock sl (getEditorListLock());

    if (editorListInstance == nullptr)
        return;

    auto& editors = editorListInstance->editors;

    // Runs backwards because a removal shifts the later entries, and also drops entries whose
    // editor is gone.
    for (int i = editors.size(); --i >= 0;)
        if (editors.getReference (i) == &editor || editors.getReference (i).getComponent() == nullptr)
            editors.remove (i);

    if (editors.isEmpty())
    {
        delete editorListInstance;
        editorListInstance = nullptr;
    }
}

void TrackComponent::CompEditor::EditorList::checkAltKey (bool altIsDown)
{
    if (altIsDown == altWasDown)
        return;

    altWasDown = altIsDown;

    for (auto& e : editors)
        if (e != nullptr)
            e->repaint();

    // hitTest answers differently with Alt held, so the cursor can change while the mouse stands
    // still.
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void TrackComponent::CompEditor::EditorList::timerCallback()
{
    checkAltKey (CompEditor::isAltKeyDown());
}
