/*
 * Builds a modal window whose child components sit over a timer-driven animation. The constructor
 * sets up the children, gives the box its size, starts the shapes and then the timer; each tick
 * steps the shapes, restarts those that are done and repaints. The close button and Escape both
 * end in close(), which leaves the modal state that show() entered. That state owns the box, so
 * nothing here deletes it.
 */
#include "AboutBox.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../RenderingHelpers.h"
#include "../../misc/ApplicationState.h"
#include "../../misc/WebAccess.h"

namespace
{
    juce::Path createCrossShape()
    {
        // Two diagonals of the unit square, turned into a filled outline with lines a sixteenth of
        // the square wide, because ShapeButton fills a path and would not show bare lines.
        juce::Path cross;
        cross.startNewSubPath (0.0f, 0.0f);
        cross.lineTo (1.0f, 1.0f);
        cross.startNewSubPath (1.0f, 0.0f);
        cross.lineTo (0.0f, 1.0f);

        juce::Path stroked;
        juce::PathStrokeType (1.0f / 16.0f).createStrokedPath (stroked, cross);
        return stroked;
    }

    void setUpLink (juce::HyperlinkButton& link, const juce::String& caption, const juce::String& address)
    {
        link.setButtonText (caption);
        link.setColour (juce::HyperlinkButton::textColourId, glow);
        link.setVisible (address.isNotEmpty());
        link.setTooltip (address);

        // Opened through the vetted door to the browser, never the toolkit's shell-started one.
        link.onClick = [address] { WebAccess::openWebsite (address); };
    }
}

//==============================================================================
void AboutBox::Shape::restart (juce::Random& r, float w, float h)
{
    // For a box of 600 x 700 this starts x between 0 and 240 and y between 280 and 560. Alpha
    // starts at the lower limit that step() tests, and its change is never negative here, so a new
    // shape does not end by fading on its first tick.
    x = r.nextFloat() * 0.4f * w;
    y = h * (0.4f + r.nextFloat() * 0.4f);
    scale = r.nextFloat() * 1.5f;
    angle = r.nextFloat();
    alpha = 0.02f;
    dx = r.nextFloat() * 4.0f - 2.0f;
    dy = r.nextFloat() * 4.0f - 2.0f;
    dScale = r.nextFloat() * 0.07f - 0.05f;
    dAngle = r.nextFloat() * 0.5f - 0.25f;
    dAlpha = r.nextFloat() * 0.015f;
}

bool AboutBox::Shape::step (float w, float h)
{
    x += dx;
    y += dy;
    scale += dScale;

    // The direction is set through abs rather than flipped, because a scale can start below 0.1
    // and stay there for several ticks; flipping would then reverse it on each of them and hold
    // the shape small.
    if (scale < 0.1f)   dScale = std::abs (dScale);
    if (scale > 2.0f)   dScale = -std::abs (dScale);

    angle += dAngle;
    alpha += dAlpha;

    // Turns the fade-in into a fade-out. With a change of 0.012, alpha climbs from 0.02 to 0.152
    // on the eleventh tick and turns; about as many ticks later it falls below 0.02 and the shape
    // ends, after roughly 0.7 seconds.
    if (alpha > 0.15f)
        dAlpha = -std::abs (dAlpha);

    if (alpha < 0.02f)
    {
        alpha = 0.0f;
        return false;
    }

    return x >= -150.0f && y >= -150.0f && x <= w + 150.0f && y <= h + 150.0f;
}

//==============================================================================
AboutBox::AboutBox()
    : closeButton (TRANS ("Close"), textColour.withMultipliedAlpha (0.5f), red.withAlpha (0.8f), red.withAlpha (0.9f)),
      random (juce::Time::currentTimeMillis())
{
    setName (TRANS ("About Fervaline"));

    // The first true resizes the button to fit the unit-sized cross, which is next to nothing, so
    // the setSize call has to come after it.
    closeButton.setShape (createCrossShape(), true, true, false);
    closeButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    closeButton.onClick = [this] { close(); };
    closeButton.setSize (20, 20);
    addAndMakeVisible (closeButton);

    const auto website = WebAccess::getWebsiteAddress();
    const auto siteName = WebAccess::getWebsiteDisplayName();
    setUpLink (websiteLink, siteName.isNotEmpty() ? siteName : website, website);
    setUpLink (forumLink, TRANS ("User forum"), WebAccess::getForumAddress());
    // addChildComponent leaves the visible flag alone, where addAndMakeVisible would show a link
    // that has no address.
    addChildComponent (websiteLink);
    addChildComponent (forumLink);
    websiteLink.setVisible (website.isNotEmpty());
    forumLink.setVisible (WebAccess::getForumAddress().isNotEmpty());

    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setCaretVisible (false);
    text.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain));
    text.setColour (juce::TextEditor::textColourId, textColour);
    text.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::highlightColourId, textColour.withAlpha (0.35f));
    text.setText (getAboutText(), false);
    addAndMakeVisible (text);

    // Sized once the links have their captions: their widths follow the text.
    setSize (600, 700);

    // Needs the final size: with a width and height of zero, the shapes would all start in the top
    // left corner.
    for (auto& s : shapes)
        s.restart (random, (float) getWidth(), (float) getHeight());

    setWantsKeyboardFocus (true);
    startTimer (30);
}

AboutBox::~AboutBox() = default;

AboutBox* AboutBox::show()
{
    // No owner is kept here. The last argument of enterModalState makes the modal state delete the
    // box, so a caller must not delete the returned pointer or use it after closing.
    auto* box = new AboutBox();
    box->setOpaque (true);
    box->addToDesktop (juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowAppearsOnTaskbar);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        box->setCentrePosition (display->userArea.getCentre());

    box->setVisible (true);
    box->enterModalState (true, nullptr, true);
    return box;
}

juce::String AboutBox::getAboutText()
{
    return "Fervaline " + ApplicationState::getVersionText() + "\n\n"
           + TRANS ("A multitrack audio and MIDI workstation.") + "\n\n"
           + TRANS ("Built with JUCE, Rubber Band, SoundTouch, FLAC, Ogg Vorbis, libpng, libjpeg and zlib, "
                    "each under its own licence.");
}

void AboutBox::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds().toFloat(), containerBackground);

    if (auto& logo = PredefinedGraphics::getInstance().companyLogo)
        logo->drawWithin (g, getLocalBounds().removeFromTop (60).translated (30, 30).toFloat(),
                          juce::RectanglePlacement::xLeft | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    // The outline is kept in the unit square; the drift is laid out for a shape 200 across.
    auto shape = PredefinedGraphics::getInstance().logoOutline;
    // Works on a copy; scaling the shared outline itself would enlarge it again on each paint.
    shape.applyTransform (juce::AffineTransform::scale (200.0f));

    for (auto& s : shapes)
    {
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, s.alpha)));
        // The turn comes first, about a point above the shape's 200 x 200 area, so the shape
        // swings in an arc instead of spinning in place. Scaling and moving follow, so x and y are
        // plain box pixels whatever the scale.
        g.fillPath (shape, juce::AffineTransform::rotation (s.angle, 140.0f, -60.0f)
                             .scaled (s.scale)
                             .translated (s.x, s.y));
    }
}

void AboutBox::resized()
{
    const int w = getWidth(), h = getHeight();
    closeButton.setTopLeftPosition (w - closeButton.getWidth() - 8, 8);

    // Both rows are 22 high, so offsets of 57 and 35 from the bottom stack them without a gap: at
    // height 700 they start at 643 and 665.
    for (auto [link, y] : { std::pair { &websiteLink, h - 57 }, std::pair { &forumLink, h - 35 } })
        link->setBounds (26, y, juce::Font (15.0f).getStringWidth (link->getButtonText()) + 6, 22);

    text.setBounds (25, 170, w - 40, h - 180);
}

bool AboutBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    return false;
}

void AboutBox::close()
{
    // Deleted by the modal state it leaves.
    stopTimer();
    exitModalState (0);
}

void AboutBox::timerCallback()
{
    // A finished shape restarts within the same tick, so the paint that follows shows it at its
    // new place and not with the zero alpha that step() may have left.
    for (auto& s : shapes)
        if (! s.step ((float) getWidth(), (float) getHeight()))
            s.restart (random, (float) getWidth(), (float) getHeight());

    repaint();
}
