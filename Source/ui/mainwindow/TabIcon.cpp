/*
 * Draws a path at the right of a tab button, at a strength set by the button's toggle state. The
 * static functions build the paths 16 units wide, and paint scales them to fit while keeping their
 * proportions.
 */
#include "TabIcon.h"
#include "../ColourVariables.h"

TabIcon::TabIcon (TabBase& t, const juce::Path& p)
    : tab (t), icon (p)
{
    setInterceptsMouseClicks (false, false);
    setSize (24, 12);
}

TabIcon::~TabIcon() = default;

void TabIcon::paint (juce::Graphics& g)
{
    // Without a tab button among the parents there is no toggle state to read, so nothing is
    // drawn.
    auto* button = findParentComponentOfClass<juce::TabBarButton>();

    if (button == nullptr || icon.isEmpty())
        return;

    auto h = getHeight();
    // At the initial 24 by 12, (12 - 18) / 2 is -3, which grows the area to 16 by 18, so the 16 by
    // 12 folder keeps its size.
    auto area = getLocalBounds().removeFromRight (16).reduced (0, (h - 18) / 2).toFloat();

    g.setColour (textColour.withMultipliedAlpha (button->getToggleState() ? 0.75f : 0.5f));
    g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
}

juce::Path TabIcon::createProjectsIcon()
{
    // A folder: a tab at the top left over the body.
    juce::Path p;
    p.startNewSubPath (0.0f, 2.0f);
    p.lineTo (6.0f, 2.0f);
    p.lineTo (8.0f, 4.0f);
    p.lineTo (16.0f, 4.0f);
    p.lineTo (16.0f, 14.0f);
    p.lineTo (0.0f, 14.0f);
    p.closeSubPath();
    return p;
}

juce::Path TabIcon::createSettingsIcon()
{
    // A cog: eight teeth around a ring.
    juce::Path p;
    const float centre = 8.0f;

    for (int i = 0; i < 8; ++i)
    {
        juce::Path tooth;
        tooth.addRectangle (centre - 1.5f, 0.0f, 3.0f, 2.5f);
        p.addPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f,
                                                            centre, centre));
    }

    p.addEllipse (2.5f, 2.5f, 11.0f, 11.0f);
    p.addEllipse (5.5f, 5.5f, 5.0f, 5.0f);
    // Even-odd filling turns the inner circle into a hole; the teeth stop at the outer circle's
    // edge, since an overlap would be cut out too.
    p.setUsingNonZeroWinding (false);
    return p;
}
