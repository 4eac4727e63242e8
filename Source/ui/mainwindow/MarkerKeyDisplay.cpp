/*
 * Turns key presses into a marker number and paints it across the whole component. Each key first
 * asks the view source for an Edit view; without one the key is refused, and nothing is painted. A
 * digit extends typedNumber and restarts the countdown, Return passes the number on, and the
 * countdown's end or an unrelated key clears it. -1 means nothing typed, so 0 is a number like the
 * others.
 */
#include "MarkerKeyDisplay.h"
#include "EditTab.h"
#include "MainWindow.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

MarkerKeyDisplay::MarkerKeyDisplay()
{
    setInterceptsMouseClicks (false, false);

    viewSource = [this]() -> EditViewState*
    {
        if (auto* window = MainWindow::findMainWindowOf (this))
            if (window->getEditOfCurrentTab() != nullptr)
                if (auto* tab = window->getCurrentEditTab())
                    return tab->getEditViewState();

        return nullptr;
    };
}

MarkerKeyDisplay::~MarkerKeyDisplay()
{
    stopCountdown();
}

void MarkerKeyDisplay::setViewSource (std::function<EditViewState*()> f)    { viewSource = std::move (f); }

EditViewState* MarkerKeyDisplay::getView() const
{
    return viewSource != nullptr ? viewSource() : nullptr;
}

void MarkerKeyDisplay::clearNumber()
{
    if (typedNumber >= 0)
    {
        typedNumber = -1;
        repaint();
    }
}

void MarkerKeyDisplay::countdownEnded()
{
    clearNumber();
}

bool MarkerKeyDisplay::handleKeyPress (const juce::KeyPress& key)
{
    auto* view = getView();

    if (view == nullptr)
        return false;

    const auto c = key.getTextCharacter();

    if (c >= '0' && c <= '9')
    {
        // The jmax turns the -1 of an empty display into 0 first. The oldest digit drops off at
        // the fourth: 1, 2, 3, 4 gives 1, 12, 123 and then 1234 % 1000 = 234.
        typedNumber = (juce::jmax (typedNumber, 0) * 10 + (int) (c - '0')) % 1000;
        repaint();
        startCountdown (expiryMs);     // never sooner, however busy the machine
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        const auto mods = key.getModifiers();
        // With nothing typed, Return still counts as used and hands over -1.
        view->edit.getMarkerManager().handleMarkerKey (*view, typedNumber, mods.isCtrlDown(), mods.isAltDown());
        clearNumber();
        return true;
    }

    // Number-pad keys that carried no digit as text are told by their key code; like Space they
    // keep the number, yet are reported as unused.
    const auto code = key.getKeyCode();
    const bool isNumberPad = code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9;

    if (code != juce::KeyPress::spaceKey && ! isNumberPad)
        clearNumber();

    return false;
}

void MarkerKeyDisplay::paint (juce::Graphics& g)
{
    auto* view = getView();

    if (typedNumber < 0 || view == nullptr)
        return;

    g.fillAll (view->edit.getMarkerManager().getMarkerByNumber (typedNumber) != nullptr ? green : red);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), (float) getHeight() * 0.65f, juce::Font::bold));
    g.drawText (juce::String (typedNumber), getLocalBounds(), juce::Justification::centred, false);
}
