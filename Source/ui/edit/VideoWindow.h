#pragma once

#include "MovieComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine
{
    class EditViewState;
}

//==============================================================================
/**
    The movie of an Edit in a borderless window of its own that the user drags about. It follows
    the transport (seeking when told the play head jumped, and when the movie drifts more than a
    frame away during playback), shows "End of file" past the movie's end, and offers on a right
    click to hide, to stay on top, five sizes and muting. Its place, scale and on-top switch are
    shared by every video window ("videoX", "videoY", "videoScale", "videoOnTop").

    The movie plays through a MoviePlayer (GStreamer's unless createPlayer says otherwise) and is
    drawn by a MovieComponent filling the window. A stored place off every screen is brought onto
    the main one, the scale is held to 0.25 .. 4, and a movie larger than the screen is shown
    smaller, so that the window can always be reached.

    Owned by its Edit tab, which creates it while the view's "videoActive" is on and the Edit
    names a movie. Message thread only.
*/
class VideoWindow  : public juce::Component
{
public:
    VideoWindow();
    ~VideoWindow() override;

    //==============================================================================
    /** Makes the players of new windows; null makes the program's (GStreamerMoviePlayer). */
    static inline std::function<std::unique_ptr<MoviePlayer>()> createPlayer;

    /** The on-top switch every video window shares ("videoOnTop"); windows made later follow it. */
    static bool isKeptOnTop();
    static void setKeptOnTop (bool);

    //==============================================================================
    /** Loads the movie; with a view state the movie starts at its cursor and is muted as its
        Edit's "videoMuted" says. A movie that does not load leaves a 400 x 300 window saying
        "No movie open". */
    void setFile (const juce::File&, fervaline_engine::EditViewState*);

    /** The file last given, loaded or not. */
    juce::File getFile() const                      { return file; }

    bool isMovieLoaded() const noexcept             { return movieLength > 0.0; }

    /** Follows the transport: the time in the movie (the transport's less the Edit's
        "videoOffset", at least 0) and whether the play head jumped there. */
    void setPosition (double time, bool jumped);

    void play();
    void stop();

    /** 0 silent .. 1 full; nothing without a movie. */
    void setMovieVolume (float);

    /** The window's size: the movie's times "videoScale", at "videoX", "videoY". */
    void resizeToFit();

    bool isPastEnd() const noexcept                 { return pastEnd; }

    //==============================================================================
    enum MenuItem
    {
        hideWindow = 1,
        keepOnTop = 2,
        muteAudio = 3,
        quarterSize = 64,
        halfSize = 128,
        normalSize = 256,
        doubleSize = 512,
        quadrupleSize = 1024
    };

    /** The right-click menu for the present settings and view. */
    juce::PopupMenu createMenu() const;

    /** Carries out an item of the menu; 0 (dismissed) does nothing. Hiding asks the Edit tab to
        hide the window, which may delete it: the call returns at once after that. */
    void handleMenuResult (int result);

    /** Called when the user hides the window from its menu (the Edit tab hides it). */
    std::function<void()> onHideRequest;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** The player, for tests. */
    MoviePlayer& getPlayer() const noexcept         { return *player; }
    MovieComponent& getMovieComponent() const noexcept { return *movie; }

private:
    std::unique_ptr<MoviePlayer> player;
    std::unique_ptr<MovieComponent> movie;
    fervaline_engine::EditViewState* viewState = nullptr;
    juce::File file;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ComponentDragger dragger;
    double drift = 0.0;
    int driftSteps = 0;
    double movieLength = 0.0;
    bool pastEnd = false;

    void updatePlayPosition (double time);
    void setMovieShown (bool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoWindow)
};
