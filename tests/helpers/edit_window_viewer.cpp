// Shows the edit window over a small generated Edit (three tracks with clips by default) in a
// window of its own, for a look under Xvfb: `edit_window_viewer [tracks] [cursor seconds]`.
// With "--move" the cursor steps right by a second every 500 ms, as it would while playing;
// "--seconds" or "--frames" shows the time in that format in place of bars and beats.
// with "--tall" the rows are 70 pixels high, so that the clips are components of their own.

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace
{
    // Writes the Edit as XML text into a folder made for this run alone. That matters at the end:
    // shutdown() deletes the file's whole parent folder, so the file must not be put in a shared
    // one.
    juce::File writeEdit (int numTracks, bool tall)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("edit_window_viewer", {});
        folder.createDirectory();
        juce::String text ("<EDIT>");
        // One counter serves tracks and clips, so no two items share a mediaId. It is written in
        // hex: the first track takes 1 and its clips 2 to 7, the second track takes 8 and its
        // clips 9 to e.
        int id = 1;

        for (int t = 0; t < numTracks; ++t)
        {
            text << "<TRACK name=\"Track " << (t + 1) << "\" mediaId=\"1234/" << juce::String::toHexString (id++) << "\""
                 << (tall ? " height=\"70\"" : "") << ">";

            for (int c = 0; c < 6; ++c)
                text << "<CLIP type=\"wave\" name=\"Clip " << (c + 1) << "\" start=\"" << (c * 5.0 + t) << "\" length=\"3\""
                     << " mediaId=\"1234/" << juce::String::toHexString (id++) << "\"/>";

            text << "</TRACK>";
        }

        auto file = folder.getChildFile ("viewer.fervalineedit");
        file.replaceWithText (text + "</EDIT>");
        return file;
    }

    // Owns the Edit, the strip that shows it and the window around the strip. initialise() builds
    // them in that order, as each needs the one before, and shutdown() takes them down in reverse.
    class ViewerApp  : public juce::JUCEApplication,
                       private juce::Timer
    {
    public:
        const juce::String getApplicationName() override        { return "Edit window viewer"; }
        const juce::String getApplicationVersion() override     { return "1"; }
        bool moreThanOneInstanceAllowed() override              { return true; }

        void initialise (const juce::String& commandLine) override
        {
            auto args = juce::StringArray::fromTokens (commandLine, true);
            moving = args.contains ("--move");
            // Options are taken out of the list as they are read, so that the numbers left over
            // are found by position: "--move 5 10" leaves 5 tracks and the cursor at 10.
            args.removeString ("--move");
            // If both formats are given, "--seconds" wins.
            const auto format = args.contains ("--seconds") ? TimeDisplayFormat::millisecs
                              : args.contains ("--frames")  ? TimeDisplayFormat::fps25
                                                            : TimeDisplayFormat::barsBeats;
            args.removeString ("--seconds");
            args.removeString ("--frames");
            const bool tall = args.contains ("--tall");
            args.removeString ("--tall");
            // Text that is not a number reads as 0, which the limit raises to one track.
            auto numTracks = args.size() > 0 ? juce::jlimit (1, 500, args[0].getIntValue()) : 3;
            auto cursor = args.size() > 1 ? args[1].getDoubleValue() : 4.0;

            applyColourScheme (ColourScheme());
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            SelectableUpdateTimer::getInstance();

            editFile = writeEdit (numTracks, tall);
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), editFile);
            edit->setTimecodeFormat (format);
            auto& v = edit->getViewState();
            v.viewLeft = 0.0;
            v.viewRight = 30.0;
            v.cursorPosition = cursor;
            v.setMarkInAndOut (6.0, 12.0);
            selection.setEditViewState (&v, edit.get());

            strip = std::make_unique<StripWindow> (v, edit->getTransport(), selection);
            window = std::make_unique<juce::DocumentWindow> ("Edit window viewer", juce::Colours::black, juce::DocumentWindow::allButtons);
            window->setUsingNativeTitleBar (true);
            // The window does not own the strip, which stays with its unique_ptr; false keeps the
            // window from sizing itself to the strip, as centreWithSize() sets the size.
            window->setContentNonOwned (strip.get(), false);
            window->centreWithSize (1200, 700);
            window->setVisible (true);

            if (moving)
                startTimer (500);
        }

        void shutdown() override
        {
            // The timer goes first because its callback dereferences the edit. The window must let
            // go of the strip before that is deleted, and the strip was built on the edit's view
            // state and transport.
            stopTimer();
            window = nullptr;
            strip = nullptr;
            edit = nullptr;
            // The default is a plain pointer to a member of this object, so it is cleared before
            // the member goes.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            editFile.getParentDirectory().deleteRecursively();
        }

        void systemRequestedQuit() override                     { quit(); }

    private:
        DarkLookAndFeel lookAndFeel;
        juce::File editFile;
        std::unique_ptr<Edit> edit;
        SelectionManager selection;
        std::unique_ptr<StripWindow> strip;
        std::unique_ptr<juce::DocumentWindow> window;
        bool moving = false;

        void timerCallback() override
        {
            auto& v = edit->getViewState();
            // Nothing stops the cursor at the view's right edge: from the default 4.0 it reaches
            // 30.0 after 26 ticks, or 13 seconds.
            v.cursorPosition = v.cursorPosition.get() + 1.0;
        }
    };
}

START_JUCE_APPLICATION (ViewerApp)
