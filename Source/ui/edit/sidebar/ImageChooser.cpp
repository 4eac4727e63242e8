/*
 * Lays out a scrolling grid of square cells and turns clicks on them into picture changes for the
 * tracks. The list box asks ItemModel for rows, each row is a RowItem with one Item per cell, and
 * an Item passes its clicks back to the chooser. All of them share one cell numbering, in which
 * two leading cells come before the library's pictures. The grid keeps only a count of the
 * pictures, which updateItemCount() takes again while the library loads and after a deletion.
 */
#include "ImageChooser.h"
#include "../../ColourVariables.h"
#include "../../PredefinedGraphics.h"
#include "../../../misc/SpinningWaitComponent.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // A library index is cell - firstImageCell, so cell 7 shows picture 5.
    enum { addCell = 0, noneCell = 1, firstImageCell = 2 };
    enum { deleteImageID = 1 };

    constexpr int loadPollMs = 200, spinnerSize = 80, scrollBarThickness = 8;
}

//==============================================================================
/** One row of cells; keeps its items and makes or deletes them as its range changes. */
class ImageLibrary::ImageChooser::RowItem  : public juce::Component
{
public:
    explicit RowItem (ImageChooser& c) : chooser (c) {}

    void setItemRange (int start, int end)
    {
        const auto numImages = ImageLibrary::getInstance() != nullptr ? ImageLibrary::getInstance()->getNumImages() : 0;

        // The image count is part of the test because deleting a picture shifts the later ones
        // into the same cell numbers: the range stays equal while its contents change.
        if (start == rangeStart && end == rangeEnd && numImages == imageCount)
            return;

        rangeStart = start;
        rangeEnd = end;
        imageCount = numImages;

        const auto wanted = juce::jmax (0, end - start);

        while (items.size() < wanted)
            addAndMakeVisible (items.add (new Item (chooser)));

        while (items.size() > wanted)
            items.removeLast();

        for (int i = 0; i < items.size(); ++i)
            items.getUnchecked (i)->setCell (start + i);

        // The row's own size may be unchanged, in which case nothing else would lay out the new
        // Items.
        resized();
    }

    void resized() override
    {
        const auto side = getHeight();

        for (int i = 0; i < items.size(); ++i)
            items.getUnchecked (i)->setBounds (i * side, 0, side, side);
    }

private:
    ImageChooser& chooser;
    int rangeStart = -1, rangeEnd = -1, imageCount = -1;
    juce::OwnedArray<Item> items;
};

//==============================================================================
class ImageLibrary::ImageChooser::ItemModel  : public juce::ListBoxModel
{
public:
    explicit ItemModel (ImageChooser& c) : chooser (c) {}

    int getNumRows() override       { return chooser.getNumRows(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

    juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override
    {
        auto* rowItem = dynamic_cast<RowItem*> (existing);

        // The cast gives null for a missing component and for one of another type. The list box
        // leaves it to the model to delete a component it replaces.
        if (rowItem == nullptr)
        {
            delete existing;
            rowItem = new RowItem (chooser);
        }

        // With 32 cells, 6 in a row, row 5 gets the range 30 to 32. The list box may also ask for
        // a row past the end: row 6 starts at 36, and the outer jmax makes its range 36 to 36,
        // which is empty.
        const auto start = row * chooser.cellsPerRow;
        rowItem->setItemRange (start, juce::jmax (start, juce::jmin (start + chooser.cellsPerRow, chooser.numCells)));
        return rowItem;
    }

private:
    ImageChooser& chooser;
};

//==============================================================================
ImageLibrary::ImageChooser::ImageChooser (const juce::ReferenceCountedArray<Track>& t, int width, int cellSize)
    : tracks (t), cellsPerRow (juce::jmax (1, (width - scrollBarThickness) / juce::jmax (1, cellSize)))
{
    auto* library = ImageLibrary::getInstance();
    // Counted before setModel(), which asks for the number of rows. While the library loads, only
    // the built-in pictures are in this number.
    numCells = (library != nullptr ? library->getNumImages() : getNumBuiltInImages()) + firstImageCell;

    addAndMakeVisible (listBox);

    if (library == nullptr || ! library->isLoaded())
    {
        spinner = std::make_unique<SpinningWaitComponent>();
        addAndMakeVisible (*spinner);
        listBox.setVisible (false);
        startTimer (loadPollMs);
    }

    model = std::make_unique<ItemModel> (*this);
    listBox.setModel (model.get());
    listBox.setRowHeight (juce::jmax (1, cellSize));
    listBox.getViewport()->setScrollBarThickness (scrollBarThickness);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
}

ImageLibrary::ImageChooser::~ImageChooser()
{
    // The model is declared after the list box and so is destroyed first; the list box has to drop
    // its plain pointer before that.
    listBox.setModel (nullptr);
}

int ImageLibrary::ImageChooser::getNumRows() const noexcept
{
    // Rounds up so that a part-filled last row counts: 32 cells at 6 a row give 37 / 6 = 6 rows.
    return (numCells + cellsPerRow - 1) / cellsPerRow;
}

void ImageLibrary::ImageChooser::updateItemCount()
{
    if (auto* library = ImageLibrary::getInstance())
        numCells = library->getNumImages() + firstImageCell;

    // Sends the visible rows through refreshComponentForRow() again, where a changed image count
    // makes them set their cells anew.
    listBox.updateContent();
    listBox.repaint();
}

void ImageLibrary::ImageChooser::resized()
{
    listBox.setBounds (getLocalBounds());

    if (spinner != nullptr)
        spinner->setBounds (getLocalBounds().withSizeKeepingCentre (spinnerSize, spinnerSize));
}

void ImageLibrary::ImageChooser::timerCallback()
{
    if (auto* library = ImageLibrary::getInstanceWithoutCreating(); library != nullptr && library->isLoaded())
    {
        stopTimer();
        spinner = nullptr;
        listBox.setVisible (true);
    }

    // Runs on each poll; the last one brings in the user pictures that the constructor could not
    // count yet.
    updateItemCount();
}

void ImageLibrary::ImageChooser::setImageIndex (int cell)
{
    if (! tracks.isEmpty())
    {
        if (cell == addCell)
        {
            // The file chooser opens after the click, with the call-out box gone.
            juce::MessageManager::callAsync ([copy = tracks]
            {
                // The lambda uses its own copy of the track list, which keeps the tracks alive,
                // and nothing of the chooser. A cancelled or refused file gives an empty
                // reference, which must not go on to setTracksImage(), as it would clear the
                // pictures.
                if (auto* library = ImageLibrary::getInstance())
                    if (auto reference = library->browseForImage(); reference.isNotEmpty())
                        setTracksImage (copy, reference);
            });
        }
        else
        {
            auto* library = ImageLibrary::getInstance();
            const auto reference = cell == noneCell || library == nullptr ? juce::String()
                                                                          : library->getImageReference (cell - firstImageCell);
            setTracksImage (tracks, reference);
        }
    }

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

juce::PopupMenu ImageLibrary::ImageChooser::createCellMenu (int cell) const
{
    juce::PopupMenu m;

    if (cell < firstImageCell)
        return m;

    if (cell - firstImageCell >= getNumBuiltInImages())
        m.addItem (deleteImageID, TRANS ("Delete Image"), true);
    else
        m.addItem (deleteImageID, TRANS ("Can't Delete"), false);

    return m;
}

void ImageLibrary::ImageChooser::handleCellMenuResult (int cell, int result)
{
    // The position among the user pictures alone: with 30 built-in ones, cell 32 gives child 0. A
    // negative value means a leading cell or a built-in picture.
    const auto childIndex = cell - firstImageCell - getNumBuiltInImages();

    if (result != deleteImageID || childIndex < 0)
        return;

    if (auto* library = ImageLibrary::getInstance())
        library->deleteUserImage (childIndex);

    updateItemCount();
}

//==============================================================================
ImageLibrary::ImageChooser::Item::Item (ImageChooser& c) : chooser (c)
{
    // The picture covers the whole cell, so it has to let the mouse through to the Item.
    imageComponent.setInterceptsMouseClicks (false, false);
    imageComponent.setImagePlacement (juce::RectanglePlacement::centred);
    addAndMakeVisible (imageComponent);
}

void ImageLibrary::ImageChooser::Item::setCell (int newCell)
{
    cell = newCell;
    auto* library = ImageLibrary::getInstance();
    // Items are reused for other cells, so the leading cells must clear the picture left from
    // before.
    imageComponent.setImage (cell >= firstImageCell && library != nullptr ? library->getImage (cell - firstImageCell) : juce::Image());

    // This is a copy of the shared shape, because resized() transforms it in place.
    if (cell == addCell && addSymbol.isEmpty())
        addSymbol = PredefinedGraphics::getInstance().plusShape;

    // setBounds() does not call resized() when the size stays the same, so a symbol just fetched
    // is fitted here.
    resized();
    repaint();
}

void ImageLibrary::ImageChooser::Item::resized()
{
    imageComponent.setBounds (getLocalBounds());

    if (cell == addCell && ! addSymbol.isEmpty())
    {
        auto area = getLocalBounds().toFloat().withSizeKeepingCentre (getWidth() / 3.0f, getHeight() / 3.0f);
        addSymbol.applyTransform (addSymbol.getTransformToScaleToFit (area, true, juce::Justification::centred));
    }
}

void ImageLibrary::ImageChooser::Item::paint (juce::Graphics& g)
{
    if (isMouseOver (true))
        g.fillAll (juce::Colours::white.withAlpha (0.25f));

    g.setColour (textColour);

    if (cell == addCell)
    {
        g.fillPath (addSymbol);
    }
    else if (cell == noneCell)
    {
        g.setFont (getWidth() / 3.0f);
        g.drawText (TRANS ("NONE"), getLocalBounds(), juce::Justification::centred, false);
    }
}

void ImageLibrary::ImageChooser::Item::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        chooser.setImageIndex (cell);
        return;
    }

    auto menu = chooser.createCellMenu (cell);

    // Deleting a picture may shrink the row and destroy this very Item, so no member is used after
    // the call.
    if (menu.getNumItems() > 0)
        chooser.handleCellMenuResult (cell, ApplicationServices::get().showMenu (menu));
}

//==============================================================================
void ImageLibrary::showImageChooser (const juce::ReferenceCountedArray<Track>& tracks, juce::Rectangle<int> screenArea)
{
    // 308 less the scroll bar's 8 leaves room for six cells of 50 across, and 300 shows six rows.
    constexpr int width = 308, height = 300, cellSize = 50;
    auto chooser = std::make_unique<ImageChooser> (tracks, width, cellSize);
    chooser->setSize (width, height);
    juce::CallOutBox::launchAsynchronously (std::move (chooser), screenArea, nullptr);
}
