/*
 * Puts a component into a desktop window whose peer has no native window behind it. Repaint
 * requests travel from the component up to that peer, which appends them to the recorder's list
 * instead of painting. The list starts empty after construction, so what it holds comes from later
 * changes, until the test clears it.
 */
#include "RepaintRecorder.h"

namespace fervaline_test
{

class RepaintRecorder::Peer  : public juce::ComponentPeer
{
public:
    Peer (RepaintRecorder& c, int flags)  : ComponentPeer (c, flags), owner (c)
    {
        bounds = c.getBounds();
    }

    void* getNativeHandle() const override                              { return nullptr; }
    void setVisible (bool) override                                     {}
    void setTitle (const juce::String&) override                        {}
    // Stores the new bounds without notifying the component.
    void setBounds (const juce::Rectangle<int>& r, bool) override      { bounds = r; }
    juce::Rectangle<int> getBounds() const override                     { return bounds; }
    // Screen and window coordinates differ by the window's origin: with bounds at (10, 20), local
    // (5, 5) is global (15, 25).
    juce::Point<float> localToGlobal (juce::Point<float> p) override   { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override   { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override                                   {}
    bool isMinimised() const override                                   { return false; }
    void setFullScreen (bool) override                                  {}
    bool isFullScreen() const override                                  { return false; }
    void setIcon (const juce::Image&) override                          {}
    // The point is relative to the window, so the origin is dropped: a 320 x 240 window contains
    // (0, 0) but not (320, 240), wherever it stands.
    bool contains (juce::Point<int> p, bool) const override             { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override           { return {}; }
    juce::BorderSize<int> getFrameSize() const override                 { return {}; }
    bool setAlwaysOnTop (bool) override                                 { return false; }
    void toFront (bool) override                                        {}
    void toBehind (ComponentPeer*) override                             {}
    bool isFocused() const override                                     { return false; }
    void grabFocus() override                                           {}
    // Areas are kept in the order they arrive, with repeats and overlaps left unmerged, so a test
    // can also count requests.
    void repaint (const juce::Rectangle<int>& area) override           { owner.areas.add (area); }
    void performAnyPendingRepaintsNow() override                        {}
    void setAlpha (float) override                                      {}
    juce::StringArray getAvailableRenderingEngines() override           { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    RepaintRecorder& owner;
    juce::Rectangle<int> bounds;
};

// The content is shown as a child that fills the window and stays owned by the caller.
RepaintRecorder::RepaintRecorder (juce::Component& content, int width, int height)
{
    setBounds (0, 0, width, height);
    addAndMakeVisible (content);
    content.setBounds (getLocalBounds());
    setVisible (true);
    addToDesktop (0);
    // Showing and sizing the content may itself ask for repaints; without this they would mix with
    // those the test causes.
    areas.clear();
}

RepaintRecorder::~RepaintRecorder()
{
    // Deletes the peer while the list it writes to still exists; the base class destructor would
    // run after the members are gone. The child is then detached, not deleted.
    removeFromDesktop();
    removeAllChildren();
}

juce::Rectangle<int> RepaintRecorder::getRepaintedBounds() const
{
    juce::Rectangle<int> all;

    // The result also covers gaps between areas: (10, 10, 20, 20) and (50, 40, 10, 10) give (10,
    // 10, 50, 40). Use the list itself to tell separate areas apart.
    for (auto& a : areas)
        all = all.isEmpty() ? a : all.getUnion (a);

    return all;
}

juce::ComponentPeer* RepaintRecorder::createNewPeer (int styleFlags, void*)
{
    // The toolkit calls this from addToDesktop and takes ownership of the peer, which
    // removeFromDesktop deletes.
    return new Peer (*this, styleFlags);
}

} // namespace fervaline_test
