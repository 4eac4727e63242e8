#include "VideoWindow.h"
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
        int x = 100, y = 100;
        double scale = 1.0;
        bool onTop = false;

        void read()
        {
            x = (int) GlobalFunctions::getSettingValue (SettingKeys::videoX);
            y = (int) GlobalFunctions::getSettingValue (SettingKeys::videoY);
            scale = (double) GlobalFunctions::getSettingValue (SettingKeys::videoScale);
            onTop = (bool) GlobalFunctions::getSettingValue (SettingKeys::videoOnTop);

            if (! (scale > 0.0))
                scale = 1.0;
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
}

//==============================================================================
VideoWindow::VideoWindow()
{
    placement.read();
    setName (TRANS ("Fervaline"));
    setOpaque (true);
    setAlwaysOnTop (placement.onTop);

    if (createPlayer)
        player = createPlayer();

    if (player != nullptr)
    {
        addChildComponent (player->getComponent());
        player->getComponent().addMouseListener (this, true);
    }

    resizeToFit();
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow);
}

VideoWindow::~VideoWindow()
{
    if (player != nullptr)
        player->getComponent().removeMouseListener (this);

    placement.write();
}

//==============================================================================
void VideoWindow::setFile (const juce::File& newFile, EditViewState* view)
{
    file = newFile;
    viewState = view;
    pastEnd = false;

    if (player != nullptr && player->load (newFile))
    {
        movieLength = player->getDuration();
        setMovieShown (true);
        resizeToFit();

        if (viewState != nullptr)
        {
            player->setPosition (viewState->cursorPosition.get());
            player->setVolume (viewState->edit.videoMuted.get() ? 0.0f : 1.0f);
        }

        setName (newFile.getFileName());
    }
    else
    {
        movieLength = 0.0;
        setMovieShown (false);
        setBounds (getX(), getY(), 400, 300);
    }

    resized();
    repaint();
}

void VideoWindow::updatePlayPosition (double t)
{
    if (movieLength > 0.0 && player != nullptr)
        player->setPosition (t < 0.0 ? 0.0 : juce::jmin (t, movieLength - 0.00001));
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
        drift = 0.9 * drift + 0.1 * std::abs (t - moviePosition);

        if (drift > 1.0 / 30.0 && driftSteps > 10)
            updatePlayPosition (t);
    }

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
        player->setVolume (juce::jlimit (0.0f, 1.0f, v));
}

void VideoWindow::setMovieShown (bool shown)
{
    if (player != nullptr)
        player->getComponent().setVisible (shown && isMovieLoaded() && ! pastEnd);
}

void VideoWindow::resizeToFit()
{
    if (! isMovieLoaded())
    {
        setBounds (placement.x, placement.y, juce::jmax (getWidth(), 400), juce::jmax (getHeight(), 300));
        return;
    }

    auto size = player->getMovieSize();
    setBounds (placement.x, placement.y, juce::roundToInt (size.getWidth() * placement.scale),
               juce::roundToInt (size.getHeight() * placement.scale));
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
            if (viewState != nullptr)
                viewState->videoActive = false;

            if (onHideRequest)
                onHideRequest();
            return;

        case keepOnTop:
            placement.onTop = ! placement.onTop;
            setAlwaysOnTop (placement.onTop);
            return;

        case muteAudio:
            if (viewState != nullptr)
            {
                auto& edit = viewState->edit;
                edit.videoMuted = ! edit.videoMuted.get();
                setMovieVolume (edit.videoMuted.get() ? 0.0f : 1.0f);
            }
            return;

        case quarterSize: case halfSize: case normalSize: case doubleSize: case quadrupleSize:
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
    constrainer.setSizeLimits (getWidth(), getHeight(), getWidth(), getHeight());

    if (isMovieLoaded() && ! pastEnd)
        player->getComponent().setBounds (getLocalBounds());
}

void VideoWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
        return;
    }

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
    placement.x = getX();
    placement.y = getY();
}
