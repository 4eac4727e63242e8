/*
 * Gives tests a strip window over an Edit written as XML, without a main window or a tab around
 * it. A test composes the XML from the static helpers, passes it to open(), and then works on the
 * window, the view state and the track stack. After changing the model, it calls update() to have
 * the watcher's pending work done at once.
 */
#pragma once

#include "../support/WindowTest.h"
#include "ui/ColourScheme.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

//==============================================================================
/**
    An edit window over an Edit made from XML: 1000 x 600 pixels, the view on 0 .. 10 s, the
    side panels on the left (the default), its watcher's first update delivered.
*/
class EditWindowTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        // These two are static and outlast a window, so they are reset to keep one test's values
        // out of the next.
        StripWindow::lastMidiLossWarningTime = 0;
        TrackComponent::shiftAnchorIndex = -1;
    }

    void TearDown() override
    {
        // The window was built with a reference to the selection manager and to the Edit's
        // transport, so it goes first.
        window = nullptr;
        selection = nullptr;
        WindowTest::TearDown();
    }

    StripWindow& open (const juce::String& editXml, int width = 1000, int height = 600)
    {
        // A second call in one test must drop the old window before its Edit is replaced.
        window = nullptr;
        openEditFromXml (editXml, editProjectNumber);
        auto& v = view();
        // With 10 s across the view, a 1000 pixel width comes to about 100 pixels a second, less
        // whatever the side panels take.
        v.viewLeft = 0.0;
        v.viewRight = 10.0;
        v.snapToTimecode = false;
        selection = std::make_unique<fervaline_engine::SelectionManager>();
        selection->setEditViewState (&v, edit.get());
        window = std::make_unique<StripWindow> (v, edit->getTransport(), *selection);
        window->setBounds (0, 0, width, height);
        update();
        return *window;
    }

    /** Delivers the watcher's pending update (what the message loop would do next). */
    void update()
    {
        // Does nothing when no update is pending, so extra calls do no harm.
        window->getTreeWatcher().handleUpdateNowIfNeeded();
    }

public:
    // The text is not escaped, so an id must not contain quotes or markup. The name gets a "c" of
    // its own: id "c1" gives the name "cc1" and the mediaId "1234/c1".
    static juce::String clip (double start, double length, const juce::String& id)
    {
        return "<CLIP type=\"wave\" name=\"c" + id + "\" start=\"" + juce::String (start) + "\" length=\""
                 + juce::String (length) + "\" mediaId=\"1234/" + id + "\"/>";
    }

    static juce::String track (const juce::String& id, const juce::String& inside = {}, const juce::String& attributes = {})
    {
        return "<TRACK name=\"" + id + "\" mediaId=\"1234/" + id + "\" " + attributes + ">" + inside + "</TRACK>";
    }

    static juce::String folder (const juce::String& id, const juce::String& inside)
    {
        return "<FOLDERTRACK name=\"" + id + "\" mediaId=\"1234/" + id + "\">" + inside + "</FOLDERTRACK>";
    }

protected:
    fervaline_engine::EditViewState& view() const       { return edit->getViewState(); }
    TrackComponentHolder& stack() const                 { return window->getTrackStack(); }

    // Three tracks of height 50; only the first has a clip, from 1 s to 3 s, which lies within the
    // view that open() sets.
    static juce::String threeTracks()
    {
        const juce::String h ("height=\"50\"");
        return "<EDIT>" + track ("a1", clip (1.0, 2.0, "c1"), h) + track ("a2", {}, h) + track ("a3", {}, h) + "</EDIT>";
    }

    // Declared before the window so that, members being destroyed in reverse order, it outlives
    // the window that refers to it.
    std::unique_ptr<fervaline_engine::SelectionManager> selection;
    std::unique_ptr<StripWindow> window;

    /** The project the Edits that open() makes belong to (by number). */
    int editProjectNumber = projectNumber;
};

} // namespace fervaline_test
