/*
 * Chooses the image that follows the mouse while rows are dragged. Both list box classes hand
 * their createSnapshotOfRows() to one template, which counts the files selected in the edit
 * window's panels and draws the badge for two or more.
 */
#include "SidePanelListBoxWithRowCountBadge.h"
#include "../StripWindow.h"
#include "../../ColourVariables.h"

namespace
{
    /** The badge when a shift-drag carries several files, else the toolkit's picture of the rows. */
    template <typename ListBoxType>
    juce::ScaledImage snapshotOrBadge (ListBoxType& box, const juce::SparseSet<int>& rows, int& x, int& y)
    {
        const auto numFiles = SidePanelListBoxWithRowCountBadge::countFilesOfShiftDrag (box);

        if (numFiles > 1)
        {
            // The badge sits under the mouse.
            const auto mouse = box.getMouseXYRelative();
            // Half the badge's size is taken off, so with the mouse at (50, 80) the image starts
            // at (40, 70) and its centre is on the pointer.
            x = mouse.x - 10;
            y = mouse.y - 10;
            return juce::ScaledImage (SidePanelListBoxWithRowCountBadge::createBadge (numFiles));
        }

        // Named with its class so that the call bypasses the override, which would lead straight
        // back here without end.
        return box.juce::ListBox::createSnapshotOfRows (rows, x, y);
    }
}

int SidePanelListBoxWithRowCountBadge::countFilesOfShiftDrag (juce::Component& c)
{
    if (! juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        return 0;

    auto* window = StripWindow::findFor (&c);
    return window != nullptr ? window->getSelectedFilesInPanels().size() : 0;
}

juce::Image SidePanelListBoxWithRowCountBadge::createBadge (int numFiles)
{
    // The last argument clears the image, so the corners outside the circle stay transparent.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);

    const auto circle = juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 20.0f).reduced (1.0f);
    g.setColour (glow);
    g.fillEllipse (circle);
    g.setColour (dark);
    g.drawEllipse (circle, 1.0f);

    g.setColour (textOnTextColour);
    g.setFont (juce::Font (18.0f));
    g.drawText (juce::String (numFiles), image.getBounds(), juce::Justification::centred, false);
    return image;
}

juce::ScaledImage SidePanelListBoxWithRowCountBadge::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y)
{
    return snapshotOrBadge (*this, rows, x, y);
}

juce::ScaledImage SidePanelTableListBoxWithRowCountBadge::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y)
{
    return snapshotOrBadge (*this, rows, x, y);
}
