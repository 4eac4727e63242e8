#include "StripWindowItemVisibilityPanel.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    constexpr float iconScale = 0.4f;

    juce::Path* createArrowTagIcon()
    {
        auto* p = new juce::Path();
        p->startNewSubPath (0, 0);   p->lineTo (80, 0);  p->lineTo (100, 30); p->lineTo (80, 60); p->lineTo (0, 60);  p->closeSubPath();
        p->startNewSubPath (10, 10); p->lineTo (70, 10); p->lineTo (90, 30);  p->lineTo (70, 50); p->lineTo (10, 50); p->closeSubPath();
        p->setUsingNonZeroWinding (false);
        return p;
    }

    /** A 100 x 100 square with a rectangle cut out of it. */
    juce::Path* createCutSquareIcon (float cutWidth, float cutHeight)
    {
        auto* p = new juce::Path();
        p->addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
        p->addRectangle (10.0f, 10.0f, cutWidth, cutHeight);
        p->setUsingNonZeroWinding (false);
        return p;
    }

    void invert (juce::CachedValue<bool>& value)
    {
        value = ! value.get();
    }
}

StripWindow::ItemVisibilityPanel::ItemVisibilityPanel (StripWindow& w)
    : window (w),
      tempoButton (TRANS ("Tempo"), nullptr, StandardButton::glowButton, TRANS ("Show/Hide global track") + "$globalshowhide$", iconScale),
      markerButton (TRANS ("Marker"), nullptr, StandardButton::glowButton, TRANS ("Show/Hide marker track") + "$markershowhide$", iconScale),
      inputsButton ("in", createArrowTagIcon(), StandardButton::glowButton, TRANS ("Show/Hide the track inputs") + "$showhideinputs$", iconScale),
      mixerButton ("out", createCutSquareIcon (50.0f, 80.0f), StandardButton::glowButton, TRANS ("Show/Hide the mixer panel") + "$showhidefilters$", iconScale),
      controlsButton ("up", createCutSquareIcon (80.0f, 50.0f), StandardButton::glowButton, TRANS ("Show/Hide the controls panel"), iconScale),
      panelsButton (createCutSquareIcon (50.0f, 80.0f), TRANS ("Hide/show the browser pane, drag button to move"))
{
    addAndMakeVisible (newClip);
    addAndMakeVisible (newPlugin);
    addAndMakeVisible (newLFO);

    for (auto* b : { &tempoButton, &markerButton, &inputsButton, &mixerButton, &controlsButton, static_cast<StandardButton*> (&panelsButton) })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    updateButtonStates();
}

StripWindow::ItemVisibilityPanel::~ItemVisibilityPanel() = default;

void StripWindow::ItemVisibilityPanel::paint (juce::Graphics& g)
{
    g.setColour (containerBackground);
    g.fillRect (getLocalBounds().withTrimmedRight (3));
}

void StripWindow::ItemVisibilityPanel::resized()
{
    auto r = getLocalBounds().withTrimmedRight (6);
    const double w = getWidth();
    newClip.setBounds (r.removeFromLeft (juce::roundToInt (0.2 * w)).reduced (1));
    newPlugin.setBounds (r.removeFromLeft (juce::roundToInt (0.23 * w)));
    newLFO.setBounds (r.removeFromLeft (juce::roundToInt (0.14 * w)));
    r.removeFromLeft (4);

    const auto halfHeight = r.getHeight() / 2;
    auto left = r.removeFromLeft (r.getWidth() / 2);
    markerButton.setBounds (left.removeFromBottom (halfHeight));
    tempoButton.setBounds (left);

    const auto position = (int) fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::sidePanelPosition);
    panelsButton.setBounds (position == 1 ? r.removeFromRight (14) : juce::Rectangle<int>());

    controlsButton.setBounds (r.removeFromBottom (r.getHeight() / 2));
    inputsButton.setBounds (r.removeFromLeft (r.getWidth() / 2));
    mixerButton.setBounds (r);
}

void StripWindow::ItemVisibilityPanel::updateButtonStates()
{
    auto& view = window.getEditViewState();

    const std::pair<StandardButton*, bool> states[] = {
        { &inputsButton,   view.inputsVisible.get() },
        { &mixerButton,    view.filtersVisible.get() },
        { &controlsButton, view.controlsVisible.get() },
        { &tempoButton,    view.tempoTrackVisible.get() },
        { &markerButton,   ! view.isMarkerModeTwo() },
        { &panelsButton,   view.sidePanelsShown.get() },
    };

    for (auto& [button, on] : states)
        if (button->isHighlighted() != on)
            button->setHighlighted (on);
}

void StripWindow::ItemVisibilityPanel::buttonClicked (juce::Button* b)
{
    // The view state keeps its switches outside the undo history (see viewstate.md).
    auto& view = window.getEditViewState();

    if (b == &inputsButton)          invert (view.inputsVisible);
    else if (b == &mixerButton)      invert (view.filtersVisible);
    else if (b == &controlsButton)   invert (view.controlsVisible);
    else if (b == &tempoButton)      invert (view.tempoTrackVisible);
    else if (b == &panelsButton)     invert (view.sidePanelsShown);
    else if (b == &markerButton)     view.setMarkerMode (view.isMarkerModeTwo() ? view.getLastMarkerMode() : 2);

    updateButtonStates();

    if (auto* surfaces = fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating())
        surfaces->updateAllDevices();
}
