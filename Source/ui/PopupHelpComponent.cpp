/*
 * Lays out the help text once, sizes the bubble from it and places it beside the target, all in
 * the constructor; painting then only reads the stored layout, side and arrow tip. The side is
 * chosen in the parent's coordinates, while the arrow tip is kept in the bubble's own. The outline
 * is rebuilt from them at each paint, so the arrow still meets its edge if the size changes.
 */
#include "PopupHelpComponent.h"
#include "ColourVariables.h"
#include "FervalineLookAndFeel.h"
#include "LookAndFeelInstances.h"
#include "mainwindow/MainWindow.h"

namespace
{
    // The arrow's base reaches 20 pixels from its middle and the body starts at 20.5, so a gap of
    // 42 keeps the base 1.5 pixels clear of the body's corner.
    constexpr float bodyInset = 20.5f, arrowCornerGap = 42.0f, arrowHalfWidth = 20.0f;
    constexpr int textInset = 30, bubbleMargin = 2 * textInset;
}

PopupHelpComponent::PopupHelpComponent (const juce::AttributedString& text, juce::Component& target)
    : juce::BubbleMessageComponent (150)
{
    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* role = instances->getRoles().popupHelpLookAndFeel)
            if (&getLookAndFeel() != role)
                setLookAndFeel (role);

    auto* parent = target.findParentComponentOfClass<MainWindow>();

    if (parent == nullptr)
        return;

    // Lines wrap at 512 pixels; the huge height means that long text is not cut off.
    layout.createLayout (text, 512.0f, 10000000.0f);

    const auto w = (int) std::ceil (layout.getWidth()) + bubbleMargin;
    const auto h = (int) std::ceil (layout.getHeight()) + bubbleMargin;
    const auto position = findPosition (parent->getLocalArea (&target, target.getLocalBounds()),
                                        parent->getWidth(), parent->getHeight(), w, h);

    placement = position.placement;
    // A direct child of the window, above its content; the window takes no part in its layout.
    parent->Component::addAndMakeVisible (this);
    setBounds (position.bounds);
    // The conversion depends on where the bubble lies, so it must follow setBounds.
    arrowTip = getLocalPoint (&target, target.getLocalBounds().getCentre());
}

PopupHelpComponent::~PopupHelpComponent()
{
    // Drops the shared look-and-feel before the base class is destroyed.
    setLookAndFeel (nullptr);
}

PopupHelpComponent::Position PopupHelpComponent::findPosition (juce::Rectangle<int> t, int W, int H, int w, int h)
{
    // Free space is compared as a share of the parent's width or height. In a 1000 by 800 parent,
    // a target at (100, 200) sized 50 by 20 has 0.1 left, 0.85 right, 0.25 above and 0.725 below;
    // a 300 by 100 bubble then goes right, at (150, 160).
    const auto x = t.getX(), y = t.getY(), tw = t.getWidth(), th = t.getHeight();
    const auto left = (float) x / (float) W, right = (float) (W - tw - x) / (float) W;
    const auto up = (float) y / (float) H, down = (float) (H - th - y) / (float) H;

    Position p { below, {} };
    int bx, by;

    if (left >= right && left >= up && left >= down)
    {
        p.placement = leftOf;
        bx = x - w;
        by = y + th / 2 - h / 2;
    }
    else if (right >= left && right >= up && right >= down)
    {
        p.placement = rightOf;
        bx = x + tw;
        by = y + th / 2 - h / 2;
    }
    else if (up >= left && up >= right && up >= down)
    {
        p.placement = above;
        bx = x + tw / 2 - w / 2;
        by = y - h;
    }
    else
    {
        p.placement = below;
        bx = x + tw / 2 - w / 2;
        by = y + th;
    }

    // Staying inside the parent comes before staying clear of the target: with x = 200 and w =
    // 300, leftOf gives -100, which becomes 0, and the bubble overlaps the target.
    bx = bx < 0 ? 0 : juce::jmin (bx, W - w);
    by = by < 0 ? 0 : juce::jmin (by, H - h);
    p.bounds = { bx, by, w, h };
    return p;
}

juce::Point<float> PopupHelpComponent::getArrowPosition() const noexcept
{
    auto clampToEdge = [] (int tip, int size)
    {
        // For a size of 300, a tip at 10 moves to 42 and one at 290 to 258.
        return juce::jmax (arrowCornerGap, juce::jmin ((float) tip, (float) size - arrowCornerGap));
    };

    return { clampToEdge (arrowTip.x, getWidth()), clampToEdge (arrowTip.y, getHeight()) };
}

juce::Path PopupHelpComponent::createOutline() const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto l = bodyInset, t = bodyInset, r = width - bodyInset, b = height - bodyInset;
    const auto arrow = getArrowPosition();
    const auto ax = arrow.x, ay = arrow.y;

    juce::Path p;
    p.startNewSubPath (l, t);

    // The corners run clockwise from the top left, and the arrow goes into the edge that faces the
    // target: a bubble below its target has it on top. Its tip stops 1 pixel short of the
    // component's edge, leaving room for the stroke.
    switch (placement)
    {
        case below:
            p.lineTo (ax - arrowHalfWidth, t); p.lineTo (ax, 1.0f); p.lineTo (ax + arrowHalfWidth, t);
            p.lineTo (r, t); p.lineTo (r, b); p.lineTo (l, b);
            break;

        case leftOf:
            p.lineTo (r, t); p.lineTo (r, ay - arrowHalfWidth); p.lineTo (width - 1.0f, ay);
            p.lineTo (r, ay + arrowHalfWidth); p.lineTo (r, b); p.lineTo (l, b);
            break;

        case above:
            p.lineTo (r, t); p.lineTo (r, b); p.lineTo (ax + arrowHalfWidth, b);
            p.lineTo (ax, height - 1.0f); p.lineTo (ax - arrowHalfWidth, b); p.lineTo (l, b);
            break;

        case rightOf:
            p.lineTo (r, t); p.lineTo (r, b); p.lineTo (l, b);
            p.lineTo (l, ay + arrowHalfWidth); p.lineTo (1.0f, ay); p.lineTo (l, ay - arrowHalfWidth);
            break;
    }

    p.closeSubPath();
    return p.createPathWithRoundedCorners (2.0f);
}

void PopupHelpComponent::paint (juce::Graphics& g)
{
    auto outline = createOutline();

    g.setColour (background.withAlpha (0.9f));
    g.fillPath (outline);
    g.setColour (light.withMultipliedAlpha (0.5f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    // The inset on each side is half of bubbleMargin, so the area matches the size the layout was
    // measured for.
    layout.draw (g, getLocalBounds().reduced (textInset).toFloat());
}
