#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The about box: a borderless window of 600 x 700 with the company logo, the version and
    credits as read-only text, links to the web site and the user forum (each hidden while its
    setting is empty or refused) and a Close button (also Escape), over a slow animation of three
    drifting shapes.

    show() puts it on the desktop as a modal window that deletes itself when closed. Message
    thread only.
*/
class AboutBox  : public juce::Component,
                  private juce::Timer
{
public:
    AboutBox();
    ~AboutBox() override;

    /** Opens a box centred on the main display and returns; the box deletes itself on closing. */
    static AboutBox* show();

    /** The version and credits. */
    static juce::String getAboutText();

    juce::Button& getCloseButton() noexcept             { return closeButton; }
    juce::HyperlinkButton& getWebsiteLink() noexcept    { return websiteLink; }
    juce::HyperlinkButton& getForumLink() noexcept      { return forumLink; }
    juce::TextEditor& getText() noexcept                { return text; }

    /** One drifting shape; steps are per 30 ms tick. */
    struct Shape
    {
        float x = 0, y = 0, scale = 0, angle = 0, alpha = 0;
        float dx = 0, dy = 0, dScale = 0, dAngle = 0, dAlpha = 0;

        void restart (juce::Random&, float width, float height);

        /** One tick; false when the shape has faded or left the box by more than 150 pixels. */
        bool step (float width, float height);
    };

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::ShapeButton closeButton;
    juce::HyperlinkButton websiteLink, forumLink;
    juce::TextEditor text;
    std::array<Shape, 3> shapes;
    juce::Random random;

    void close();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
