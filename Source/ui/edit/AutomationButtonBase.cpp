/*
 * Tells a click from a drag for the small lettered buttons and draws their letter. A press clears
 * the drag flag, enough movement sets it and starts the drag, and a release runs clicked() only if
 * the flag is still clear. The letter's outline comes from one shared cache: resized() fits a copy
 * to the button, and createDragImage() fits another to the drag picture. Whether a drop has ever
 * reached a target is kept once for all buttons.
 */
#include "AutomationButtonBase.h"
#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/automation/AutomationDragDropTarget.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <map>

using namespace fervaline_engine;

namespace
{
    // Set by the first drop of any automation button; it stays for the run.
    bool draggedOntoTargetOnce = false;

    // The weights add up to 1, so white gives 1 and black 0; pure green gives about 0.83 and pure
    // blue about 0.26. Alpha is ignored.
    float perceivedBrightness (juce::Colour c)
    {
        const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    }
}

AutomationButtonBase::AutomationButtonBase (Track* t, bool canDrag, const juce::String& text, float iconInset)
    : track (t), draggable (canDrag), iconText (text), inset (iconInset)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

AutomationButtonBase::~AutomationButtonBase() = default;

void AutomationButtonBase::clicked()
{
    if (onClick != nullptr)
        onClick();
}

bool AutomationButtonBase::hasEverBeenDraggedOntoTarget() noexcept
{
    return draggedOntoTargetOnce;
}

void AutomationButtonBase::draggedOntoTarget()
{
    draggedOntoTargetOnce = true;
}

juce::Path AutomationButtonBase::createGlyphPath (const juce::String& text)
{
    // Every lane's buttons show the same few letters: each outline is made once, not at every
    // layout of every row (a window of 1000 tracks made thousands).
    static std::map<juce::String, juce::Path> made;
    const auto face = LookAndFeelInstances::getInstalledFaceFor ("Arial");
    // The key joins face and letter, so a change of the installed face makes new outlines instead
    // of reusing the old ones. Returning by value lets callers transform their copy without
    // spoiling the cached one.
    auto& p = made[face + "\n" + text];

    if (p.isEmpty())
    {
        juce::Font font (face, 11.0f, juce::Font::bold | juce::Font::italic);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        glyphs.createPath (p);
    }

    return p;
}

void AutomationButtonBase::resized()
{
    iconPath = createGlyphPath (iconText);
    const auto area = getLocalBounds().toFloat().reduced (inset);

    // An empty outline or area has no usable scale. A 12 pixel button with an inset of 2 leaves 8
    // by 8 pixels for the letter.
    if (! iconPath.isEmpty() && ! area.isEmpty())
        iconPath.applyTransform (iconPath.getTransformToScaleToFit (area, true));
}

void AutomationButtonBase::paint (juce::Graphics& g)
{
    auto background = automationButtonBackground;

    if (isMouseOverOrDragging())
        background = background.withAlpha (1.0f);

    g.setColour (background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    g.setColour (contrastingTextColour (background, perceivedBrightness (background) < 0.5f ? 1.0f : 0.9f));
    g.fillPath (iconPath);
}

juce::Image AutomationButtonBase::createDragImage() const
{
    juce::Image image (juce::Image::ARGB, dragImageSize, dragImageSize, true);
    juce::Graphics g (image);
    g.fillAll (containerBackground);

    // iconPath is already scaled to the button, so the picture starts again from the unscaled
    // outline.
    auto icon = createGlyphPath (iconText);
    const auto area = image.getBounds().toFloat().reduced (2.0f);

    if (! icon.isEmpty())
    {
        g.setColour (contrastingTextColour (containerBackground, 0.7f));
        g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
    }

    return image;
}

//==============================================================================
void AutomationButtonBase::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void AutomationButtonBase::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggable || dragStarted || e.getDistanceFromDragStart() < dragThreshold)
        return;

    // Set before the container is looked up, so a press that moved 5 pixels no longer counts as a
    // click even when there is no container to drag in.
    dragStarted = true;

    // The main window is the one drag container of the program.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        focusKeeper.startDragging (*container, AutomationDragDropTarget::dragDescription, *this,
                                   juce::ScaledImage (createDragImage()));
}

void AutomationButtonBase::mouseUp (const juce::MouseEvent& e)
{
    // Sliding off the button before letting go cancels the click.
    if (dragStarted || ! getLocalBounds().contains (e.getPosition()))
        return;

    // Stored first, so that overrides of clicked() can read the keys through getClickModifiers().
    clickModifiers = e.mods;
    clicked();
}

//==============================================================================
bool AutomationButtonBase::isOfSameEdit (const AutomatableParameter& p) const
{
    return track != nullptr && &p.getEdit() == &track->edit;
}

bool AutomationButtonBase::refuseIfModulated (AutomatableParameter& p)
{
    if (p.getLFO() == nullptr)
        return false;

    ApplicationServices::get().showWarningMessage (TRANS ("Error"),
        TRANS ("This parameter can not be controlled by an automation curve, it is already being controlled by an LFO"));
    return true;
}
