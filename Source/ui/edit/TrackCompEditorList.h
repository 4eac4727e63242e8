#pragma once

#include "TrackCompEditor.h"

//==============================================================================
/**
    The live comp editors of the whole program: every 100 ms it looks at the Alt key and, when
    it went down or up, repaints them all (Alt lightens their shading) and refreshes the mouse
    cursor. Made by the first editor, deleted with the last.

    Message thread; the count of editors is guarded by one lock.
*/
class TrackComponent::CompEditor::EditorList  : private juce::Timer
{
public:
    /** Joins or leaves the list; the first join makes it, the last leave deletes it. */
    static EditorList* join (CompEditor&);
    static void leave (CompEditor&);

    /** The list, or null while no editor exists. */
    static EditorList* getInstance() noexcept;

    int getNumEditors() const noexcept                      { return editors.size(); }

    /** What each tick does with the key's state (tests call it directly). */
    void checkAltKey (bool altIsDown);

private:
    EditorList();
    ~EditorList() override;

    void timerCallback() override;

    juce::Array<juce::Component::SafePointer<CompEditor>> editors;
    bool altWasDown = false;

    JUCE_DECLARE_NON_COPYABLE (EditorList)
};
