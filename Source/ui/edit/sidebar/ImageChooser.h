#pragma once

#include "ImageLibrary.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>

class SpinningWaitComponent;

//==============================================================================
/**
    The grid of pictures a call-out box shows for choosing the picture of one or more tracks:
    cell 0 adds a picture from a file, cell 1 ("NONE") takes the picture away, cell k shows
    picture k - 2 of the library. A right click on a user picture offers "Delete Image" (a
    built-in one "Can't Delete"). While the library loads a spinner stands in for the grid.

    Owned by its call-out box (or a test). Message thread only.
*/
class ImageLibrary::ImageChooser  : public juce::Component,
                                    private juce::Timer
{
public:
    ImageChooser (const juce::ReferenceCountedArray<fervaline_engine::Track>&, int width, int cellSize);
    ~ImageChooser() override;

    //==============================================================================
    /** The library's pictures plus the two first cells. */
    int getNumCells() const noexcept                        { return numCells; }
    int getCellsPerRow() const noexcept                     { return cellsPerRow; }
    int getNumRows() const noexcept;

    /** Recounts the cells after the library changed. */
    void updateItemCount();

    /** What a click on the cell does (see the class doc), then closes the call-out box. */
    void setImageIndex (int cell);

    /** The cell's right-click menu: empty for cells 0 and 1. */
    juce::PopupMenu createCellMenu (int cell) const;
    void handleCellMenuResult (int cell, int result);

    juce::ListBox& getListBox() noexcept                    { return listBox; }
    bool isWaitingForLibrary() const noexcept               { return spinner != nullptr; }

    /** @internal */
    void resized() override;

    class Item;

private:
    //==============================================================================
    class ItemModel;
    class RowItem;

    juce::ReferenceCountedArray<fervaline_engine::Track> tracks;
    int numCells = 0;
    const int cellsPerRow;
    juce::ListBox listBox;
    std::unique_ptr<ItemModel> model;
    std::unique_ptr<SpinningWaitComponent> spinner;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageChooser)
};

//==============================================================================
/** One cell of the chooser: the add symbol, "NONE" or a picture. */
class ImageLibrary::ImageChooser::Item  : public juce::Component
{
public:
    explicit Item (ImageChooser&);

    void setCell (int);
    int getCell() const noexcept                            { return cell; }
    const juce::Image& getImage() const noexcept            { return imageComponent.getImage(); }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override       { repaint(); }

private:
    ImageChooser& chooser;
    int cell = -1;
    juce::ImageComponent imageComponent;
    juce::Path addSymbol;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
};
