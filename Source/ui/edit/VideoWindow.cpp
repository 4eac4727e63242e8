/*
 * Shows a movie in a desktop window and keeps it in step with the transport. setFile loads the
 * movie and sets movieLength, which the other methods test before they touch the player;
 * setPosition then seeks on a jump, or lets the movie run and corrects it once it has drifted.
 * Place, scale and on-top switch lie in one file-wide placement, read from the settings when a
 * window opens and written back when one closes.
 */
#include "VideoWindow.h"
#include "DragStepYield.h"
#include "GStreamerMoviePlayer.h"
#include "VideoOnTopCommand.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    /** What every video window shares: read from the settings by each window that opens,
        written back by each window that closes. */
    struct SharedPlacement
    {
        // These hold until the first window opens and calls read(). isKeptOnTop() and
        // setKeptOnTop() work on this copy alone and leave the settings as they are.
        int x = 100, y = 100;
        double scale = 1.0;
        bool onTop = false;

        void read()
        {
            x = (int) GlobalFunctions::getSettingValue (SettingKeys::videoX);
            y = (int) GlobalFunctions::getSettingValue (SettingKeys::videoY);
            scale = (double) GlobalFunctions::getSettingValue (SettingKeys::videoScale);
            onTop = (bool) GlobalFunctions::getSettingValue (SettingKeys::videoOnTop);

            // Mended: a scale from the file outside the menu's sizes, and a place that no screen
            // shows any more (a monitor unplugged), would leave the window out of reach.
            scale = std::isfinite (scale) ? juce::jlimit (0.25, 4.0, scale) : 1.0;
            bringOntoAScreen();
        }

        // Tests the window's top left corner only, so a corner at (-50, 200) stays when a monitor
        // lies to the left of the main one. With no display at all the place is left as it is.
        void bringOntoAScreen()
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            const juce::Point<int> corner (x, y);

            for (auto& d : displays.displays)
                if (d.totalArea.contains (corner))
                    return;

            if (auto* main = displays.getPrimaryDisplay())
            {
                x = main->userArea.getX() + 100;
                y = main->userArea.getY() + 100;
            }
        }

        void write() const
        {
            GlobalFunctions::setSettingValue (SettingKeys::videoX, x);
            GlobalFunctions::setSettingValue (SettingKeys::videoY, y);
            GlobalFunctions::setSettingValue (SettingKeys::videoScale, scale);
            GlobalFunctions::setSettingValue (SettingKeys::videoOnTop, onTop);
        }
    };

    SharedPlacement placement;

    /** The last of the sizes whose upper bound the scale stays within ticks. */
    bool isScaleOfItem (double scale, int item)
    {
        // The bands join end to end, each without its lower bound and with its upper one, so a
        // scale fits one item at most: 0.3 is above 0.26 and within 0.51, which ticks the half
        // size.
        struct Band { int item; double upper; };
        const Band bands[] = { { VideoWindow::quarterSize, 0.26 }, { VideoWindow::halfSize, 0.51 },
                               { VideoWindow::normalSize, 1.01 }, { VideoWindow::doubleSize, 2.01 },
                               { VideoWindow::quadrupleSize, 4.01 } };
        double lower = -1.0;

        for (auto& b : bands)
        {
            if (b.item == item)
                return scale > lower && scale <= b.upper;

            lower = b.upper;
        }

        return false;
    }

    /** A window larger than the screen it is on is shrunk to fit it, keeping its shape. */
    juce::Rectangle<int> heldToScreen (juce::Rectangle<int> r)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = displays.getDisplayForPoint (r.getPosition());

        // An empty rectangle has to leave here, as its width and height are divisors below.
        if (display == nullptr || r.isEmpty())
            return r;

        const auto area = display->userArea;

        if (r.getWidth() > area.getWidth() || r.getHeight() > area.getHeight())
        {
            // The smaller ratio makes both sides fit: 3840 x 2160 on an area of 1920 x 1040 gives
            // 0.5 and 0.4815, so the window becomes 1849 x 1040. The place is not changed.
            const auto k = juce::jmin (area.getWidth() / (double) r.getWidth(), area.getHeight() / (double) r.getHeight());
            r.setSize (juce::jmax (1, juce::roundToInt (r.getWidth() * k)), juce::jmax (1, juce::roundToInt (r.getHeight() * k)));
        }

        return r;
    }
}

bool VideoWindow::isKeptOnTop()             { return placement.onTop; }
void VideoWindow::setKeptOnTop (bool onTop) { placement.onTop = onTop; }

//==============================================================================
VideoWindow::VideoWindow()
{
    // Comes first, since the on-top flag and resizeToFit() below take their values from the
    // placement.
    placement.read();
    setName (TRANS ("Fervaline"));
    setOpaque (true);
    setAlwaysOnTop (placement.onTop);

    player = createPlayer ? createPlayer() : std::make_unique<GStreamerMoviePlayer>();
    // Holds on to the player, which therefore has to be made before it and, in the destructor,
    // deleted after it.
    movie = std::make_unique<MovieComponent> (*player);
    addChildComponent (*movie);
    // The movie covers the window and would take its clicks; listening to it and its children
    // brings them to mouseDown and mouseDrag here.
    movie->addMouseListener (this, true);

    resizeToFit();
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow);
}

VideoWindow::~VideoWindow()
{
    movie->removeMouseListener (this);

    // Its streaming threads end before the component they draw into goes.
    player->close();
    movie = nullptr;
    player = nullptr;
    placement.write();
}

//==============================================================================
void VideoWindow::setFile (const juce::File& newFile, EditViewState* view)
{
    file = newFile;
    viewState = view;
    // Cleared before setMovieShown(), which keeps the movie hidden while this is set.
    pastEnd = false;

    if (player->load (newFile).wasOk() && player->getDuration() > 0.0)
    {
        // Set before the calls below: each of them does nothing, or falls back to the empty
        // window's size, while the length is 0.
        movieLength = player->getDuration();
        setMovieShown (true);
        resizeToFit();

        if (viewState != nullptr)
        {
            updatePlayPosition (viewState->cursorPosition.get());
            setMovieVolume (viewState->edit.videoMuted.get() ? 0.0f : 1.0f);
        }

        setName (newFile.getFileName());
    }
    else
    {
        movieLength = 0.0;
        setMovieShown (false);
        setBounds (getX(), getY(), 400, 300);
    }

    // Called by hand because setBounds() calls it only when the size changes, and a new movie
    // needs its bounds even in a window of the same size.
    resized();
    repaint();
}

void VideoWindow::updatePlayPosition (double t)
{
    // Stops just short of the end: for a movie of 10 seconds, a time of 12 seeks to 9.99999.
    if (movieLength > 0.0)
        player->seek (t < 0.0 ? 0.0 : juce::jmin (t, movieLength - 0.00001));
}

void VideoWindow::setPosition (double t, bool jumped)
{
    if (jumped)
    {
        updatePlayPosition (t);
        drift = 0.0;
        driftSteps = 0;
    }
    else
    {
        const auto moviePosition = isMovieLoaded() ? player->getPosition() : 0.0;
        ++driftSteps;
        // A running average, so that one late reading does not cause a seek: a single error of 0.3
        // s adds 0.03, less than the limit of 1/30. A steady error of 0.05 s passes it at the
        // eleventh step, which is also the first that the step count allows after a jump.
        drift = 0.9 * drift + 0.1 * std::abs (t - moviePosition);

        if (drift > 1.0 / 30.0 && driftSteps > 10)
            updatePlayPosition (t);
    }

    // Acts only when the end is crossed, not at every step beyond it. Without a movie the length
    // is 0 and this is set too, but paint() asks for a movie first and still says that none is
    // open.
    if (! pastEnd && t > movieLength)
    {
        pastEnd = true;
        setMovieShown (false);
        repaint();
    }
    else if (pastEnd && movieLength >= t)
    {
        pastEnd = false;
        setMovieShown (true);
        // While past the end, resized() leaves the movie's bounds alone; this catches up with any
        // change of size made meanwhile.
        resized();
    }
}

void VideoWindow::play()
{
    if (isMovieLoaded())
        player->play();
}

void VideoWindow::stop()
{
    if (isMovieLoaded())
        player->stop();
}

void VideoWindow::setMovieVolume (float v)
{
    if (isMovieLoaded())
        player->setVolumeLevel (MoviePlayer::levelForVolume (v));
}

void VideoWindow::setMovieShown (bool shown)
{
    movie->setVisible (shown && isMovieLoaded() && ! pastEnd);
}

void VideoWindow::resizeToFit()
{
    if (! isMovieLoaded())
    {
        // An empty window keeps its present size if that is larger than 400 x 300.
        setBounds (placement.x, placement.y, juce::jmax (getWidth(), 400), juce::jmax (getHeight(), 300));
        return;
    }

    auto size = player->getMovieSize();
    setBounds (heldToScreen ({ placement.x, placement.y, juce::roundToInt (size.getWidth() * placement.scale),
                               juce::roundToInt (size.getHeight() * placement.scale) }));
}

//==============================================================================
juce::PopupMenu VideoWindow::createMenu() const
{
    juce::PopupMenu m;
    m.addItem (hideWindow, TRANS ("Hide window"));
    m.addItem (keepOnTop, TRANS ("Keep window on top"), true, placement.onTop);
    m.addSeparator();

    struct Size { MenuItem item; const char* text; };
    const Size sizes[] = { { quarterSize, "Quarter size" }, { halfSize, "Half size" }, { normalSize, "Normal size" },
                           { doubleSize, "Double size" }, { quadrupleSize, "Quadruple size" } };

    for (auto& s : sizes)
        m.addItem (s.item, TRANS (s.text), true, isScaleOfItem (placement.scale, s.item));

    m.addSeparator();
    m.addItem (muteAudio, TRANS ("Mute audio track"), viewState != nullptr,
               viewState != nullptr && viewState->edit.videoMuted.get());
    return m;
}

void VideoWindow::handleMenuResult (int result)
{
    switch (result)
    {
        case hideWindow:
            // Switched off before the request, so that its handler already finds the view without
            // a video.
            if (viewState != nullptr)
                viewState->videoActive = false;

            if (onHideRequest)
                onHideRequest();
            return;

        case keepOnTop:
            // Every tab's window is made again, on top or not: later, as this one goes too.
            VideoOnTopCommand::toggleLater();
            return;

        case muteAudio:
            // The Edit tab's watcher sets the movie's volume from the new value.
            if (viewState != nullptr)
                viewState->edit.videoMuted = ! viewState->edit.videoMuted.get();
            return;

        case quarterSize: case halfSize: case normalSize: case doubleSize: case quadrupleSize:
            // The size items' numbers are 256ths of the scale: 64 gives 0.25 and 1024 gives 4.0.
            // Renumbering them would change the sizes.
            placement.scale = result / 256.0;
            resizeToFit();
            return;

        default:
            return;
    }
}

//==============================================================================
void VideoWindow::paint (juce::Graphics& g)
{
    // The window is declared opaque, so every pixel has to be painted here.
    g.fillAll (dark);

    if (isMovieLoaded() && ! pastEnd)
        return;

    g.setColour (light);
    g.setFont (14.0f);
    g.drawText (isMovieLoaded() ? TRANS ("End of file") : TRANS ("No movie open"), getLocalBounds(),
                juce::Justification::centred, true);
}

void VideoWindow::resized()
{
    // Least and greatest size are both the present one, so a drag through the constrainer can move
    // the window but not resize it.
    constrainer.setSizeLimits (getWidth(), getHeight(), getWidth(), getHeight());

    if (isMovieLoaded() && ! pastEnd)
        movie->setBounds (getLocalBounds());
}

void VideoWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        // The event may come from the movie component, so it is converted to this window's
        // coordinates.
        dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
        return;
    }

    // The menu is answered later, when the window may have been deleted.
    juce::Component::SafePointer<VideoWindow> safe (this);
    createMenu().showMenuAsync ({}, [safe] (int result)
    {
        if (safe != nullptr)
            safe->handleMenuResult (result);
    });
}

void VideoWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    dragger.dragComponent (this, e.getEventRelativeTo (this), &constrainer);
    // Kept in the shared placement, or the next resizeToFit() would put the window back where it
    // was before the drag.
    placement.x = getX();
    placement.y = getY();
    yieldAfterDragStep();
}
