#pragma once

class MainWindow;

//==============================================================================
/*
    What a drag source offers the places its rows can be dropped on: the side panel's clipboard
    page asks a ClipboardDragSource to copy its selection; an Edit tab asks an EditTabDragSource
    to paste its selection into the window's current Edit. Message thread.
*/

class ClipboardDragSource
{
public:
    virtual ~ClipboardDragSource() = default;

    /** Puts the source's selection on the clipboard. */
    virtual void copySelectionToClipboard() = 0;
};

class EditTabDragSource
{
public:
    virtual ~EditTabDragSource() = default;

    /** Pastes the source's selection into the window's current Edit. */
    virtual void pasteSelectionIntoCurrentEdit (MainWindow&) = 0;
};
