/*
 * Acts on whichever Edit editSource returns at the moment of the click. A left click applies the
 * transport's retrospective record and shows an error message as a bubble; a pop-up click shows
 * the menu and passes its result to EditTabOptionsMenu through applyMenuChoice(). Without an Edit
 * the left click does nothing.
 */
#include "RetrospectiveDisplay.h"
#include "EditTabOptionsMenu.h"
#include "MainWindow.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

RetrospectiveDisplay::RetrospectiveDisplay()
    : juce::ShapeButton (TRANS ("Retrospective record"), {}, {}, {})
{
    setShape (PredefinedGraphics::getInstance().retrospectiveRecordShape, false, true, false);
    setBorderSize (juce::BorderSize<int> (1));
    setTooltip (TRANS ("Creates clips from previously captured audio and MIDI input"));
    updateColours();

    // Looked up at each click rather than stored, so the button follows a change of current tab.
    editSource = [this] { return MainWindow::findCurrentEditOf (this); };
}

void RetrospectiveDisplay::setEditSource (std::function<Edit*()> f)     { editSource = std::move (f); }

void RetrospectiveDisplay::updateColours()
{
    // ShapeButton keeps the colours it is given, hence the repeat on each look change. The light
    // overlay doubles from 16% under the mouse to 32% when pressed.
    const auto normal = contrastingTextColour (containerBackground, 0.5f);
    setColours (normal, normal.overlaidWith (light.withAlpha (0.16f)), normal.overlaidWith (light.withAlpha (0.32f)));
}

void RetrospectiveDisplay::lookAndFeelChanged()
{
    updateColours();
    juce::ShapeButton::lookAndFeelChanged();
}

void RetrospectiveDisplay::applyMenuChoice (int itemID)
{
    EditTabOptionsMenu::handleRetrospectiveMenuResult (editSource != nullptr ? editSource() : nullptr, itemID);
}

void RetrospectiveDisplay::clicked (const juce::ModifierKeys& mods)
{
    if (mods.isPopupMenu())
    {
        applyMenuChoice (ApplicationServices::get().showMenu (EditTabOptionsMenu::createRetrospectiveMenu()));
        return;
    }

    if (auto* edit = editSource != nullptr ? editSource() : nullptr)
        if (auto result = edit->getTransport().applyRetrospectiveRecord(); result.getErrorMessage().isNotEmpty())
            ApplicationServices::get().showBubbleMessage (result.getErrorMessage());
}
