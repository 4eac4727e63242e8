/*
 * Plays a movie file through a GStreamer playbin and passes its pictures to the message thread.
 * load() builds a new Pipeline, brings it to PAUSED and reads the picture's size and the length;
 * playing, stopping, seeking and resizing then act on that Pipeline, and a null one means that no
 * movie is open. Streaming threads fill one image and swap it into a shared slot, then post an
 * update; handleAsyncUpdate() answers it by logging errors and calling onNewFrame, and
 * getLatestFrame() swaps the shared picture out. Errors take the same route through a list with
 * its own lock.
 */
#include "GStreamerMoviePlayer.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <sys/stat.h>

#include <atomic>
#include <mutex>

namespace
{
    // Each side of the picture asked for is held between 1 and this, so a size of 10000 x 600 is
    // requested as 8192 x 600.
    constexpr int largestFrameSide = 8192;
    // load() blocks its caller for up to these ten seconds while the movie opens.
    constexpr gint64 loadTimeoutNs = 10 * GST_SECOND;

    // Takes ownership of the error: the message is copied into the string before the error is
    // freed, so a caller must not use the pointer again. Null gives "unknown error".
    juce::String takeErrorText (GError* error)
    {
        juce::String text (error != nullptr ? error->message : "unknown error");

        if (error != nullptr)
            g_error_free (error);

        return text;
    }

    /** Adaptive-streaming demuxers fetch what a playlist names over the network: a local
        "movie" must never turn into downloads, so they are never plugged. */
    void keepAdaptiveDemuxersOut()
    {
        // The list holds a reference to each factory, which gst_plugin_feature_list_free()
        // releases. Rank NONE leaves a factory registered but out of automatic plugging, and it
        // applies to the whole process.
        auto* features = gst_registry_get_feature_list (gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);

        for (auto* l = features; l != nullptr; l = l->next)
        {
            auto* factory = GST_ELEMENT_FACTORY (l->data);

            if (auto* klass = gst_element_factory_get_metadata (factory, GST_ELEMENT_METADATA_KLASS))
                if (juce::String (klass).contains ("Adaptive"))
                    gst_plugin_feature_set_rank (GST_PLUGIN_FEATURE (factory), GST_RANK_NONE);
        }

        gst_plugin_feature_list_free (features);
    }

    bool isRegularFile (const juce::File& f)
    {
        // stat() follows symbolic links, so a link to a regular file passes, while folders, pipes
        // and devices are refused before GStreamer tries to open them.
        struct stat info;
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}

//==============================================================================
/** The pipeline and what its streaming threads share with the message thread. */
struct GStreamerMoviePlayer::Pipeline
{
    Pipeline (GStreamerMoviePlayer& o) : owner (o) {}

    ~Pipeline()
    {
        // playbin is null when build() failed at its first step, and capsFilter when the picture
        // chain could not be parsed, so each is checked before it is released.
        if (playbin != nullptr)
        {
            // NULL comes first: the callbacks on the streaming threads use this object, so those
            // threads must have ended before anything here is released.
            gst_element_set_state (playbin, GST_STATE_NULL);

            if (auto* bus = gst_element_get_bus (playbin))
            {
                // With the handler gone, a message posted by somebody who still holds the bus
                // cannot reach a destroyed Pipeline.
                gst_bus_set_sync_handler (bus, nullptr, nullptr, nullptr);
                gst_object_unref (bus);
            }

            if (capsFilter != nullptr)
                gst_object_unref (capsFilter);

            gst_object_unref (playbin);
        }
    }

    // Connects everything while playbin is still in NULL, so that no picture, source element or
    // error can slip by before its handler is in place. After a failure the destructor releases
    // whatever had been made by then.
    juce::Result build (const Options& options, juce::Rectangle<int> frameSize)
    {
        playbin = gst_element_factory_make ("playbin", nullptr);

        if (playbin == nullptr)
            return juce::Result::fail ("GStreamer has no \"playbin\" (gstreamer1.0-plugins-base)");

        // A new element has a floating reference; sinking it makes it ours, to match the unref in
        // the destructor.
        gst_object_ref_sink (playbin);

        GError* error = nullptr;
        // TRUE gives the bin a ghost pad for the chain's open input, which is what playbin links
        // its decoded video to.
        auto* videoBin = gst_parse_bin_from_description (
            "videoscale ! videoconvert ! capsfilter name=scaled ! appsink name=frames", TRUE, &error);

        if (videoBin == nullptr)
            return juce::Result::fail ("The movie's picture chain cannot be built: " + takeErrorText (error));

        // Both lookups return a new reference. The filter's is kept so that setCaps() can change
        // the size later; the sink's is released once its callbacks are set.
        capsFilter = gst_bin_get_by_name (GST_BIN (videoBin), "scaled");
        auto* sink = gst_bin_get_by_name (GST_BIN (videoBin), "frames");
        setCaps (frameSize);

        // One queued buffer is enough because the callbacks pull each sample as it arrives, and
        // without a last sample the sink does not keep a decoded buffer alive.
        g_object_set (sink, "sync", options.inTime ? TRUE : FALSE, "enable-last-sample", FALSE,
                      "max-buffers", 1, nullptr);
        // The preroll callback delivers the picture that arrives while paused, after a load or a
        // seek; without it a stopped movie would show nothing new. The sink copies this structure,
        // so a local one will do.
        GstAppSinkCallbacks callbacks {};
        callbacks.new_preroll = [] (GstAppSink* s, gpointer self) { return static_cast<Pipeline*> (self)->takeFrame (gst_app_sink_pull_preroll (s)); };
        callbacks.new_sample  = [] (GstAppSink* s, gpointer self) { return static_cast<Pipeline*> (self)->takeFrame (gst_app_sink_pull_sample (s)); };
        gst_app_sink_set_callbacks (GST_APP_SINK (sink), &callbacks, this, nullptr);
        gst_object_unref (sink);

        // Subtitles and visualisations are not ours to show.
        g_object_set (playbin, "video-sink", videoBin, "audio-sink", makeAudioSink (options), "flags", 0x3, nullptr);

        // This signal reports elements added at any depth, so it also covers the sources that
        // playbin and its inner bins create for themselves.
        g_signal_connect (playbin, "deep-element-added", G_CALLBACK (+[] (GstBin*, GstBin*, GstElement* e, gpointer self)
        {
            static_cast<Pipeline*> (self)->refuseNonLocalSource (e);
        }), this);

        auto* bus = gst_element_get_bus (playbin);
        // The handler runs on whichever thread posts the message. Nothing reads the bus's queue,
        // so what matters is copied out in busMessage() and the message is dropped instead of
        // piling up.
        gst_bus_set_sync_handler (bus, [] (GstBus*, GstMessage* m, gpointer self)
        {
            static_cast<Pipeline*> (self)->busMessage (m);
            return GST_BUS_DROP;
        }, this, nullptr);
        gst_object_unref (bus);

        return juce::Result::ok();
    }

    /** The sound's way out; a sink that cannot start (no JACK server) gives way to a silent one. */
    static GstElement* makeAudioSink (const Options& options)
    {
        if (auto* sink = gst_element_factory_make (options.audioSink.toRawUTF8(), nullptr))
        {
            if (options.audioSink == "jackaudiosink")
                g_object_set (sink, "client-name", "Fervaline video", nullptr);

            // Going to READY makes the sink open its output, which shows here whether it can
            // start. Left until the load, the same failure would be a pipeline error and the movie
            // would not open at all.
            if (options.audioSink == "fakesink" || gst_element_set_state (sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE)
            {
                // The trial is over: playbin gets the sink in NULL and moves it through the states
                // together with the rest.
                gst_element_set_state (sink, GST_STATE_NULL);
                g_object_set (sink, "sync", options.inTime ? TRUE : FALSE, nullptr);
                return sink;
            }

            gst_element_set_state (sink, GST_STATE_NULL);
            // This sink was never given to a bin, so its floating reference is sunk and dropped
            // here, after it has gone back to NULL as an element must before it is destroyed.
            gst_object_unref (gst_object_ref_sink (sink));
        }

        fervaline_engine::logError ("The movie's sound cannot play through \"" + options.audioSink
                                    + "\"; the movie plays without sound");
        auto* silent = gst_element_factory_make ("fakesink", nullptr);
        g_object_set (silent, "sync", options.inTime ? TRUE : FALSE, nullptr);
        return silent;
    }

    void setCaps (juce::Rectangle<int> size)
    {
        // takeFrame() copies 32-bit pixels as they stand, so it depends on this format. The 1/1
        // ratio asks for square pixels, as an image on screen has.
        auto* caps = gst_caps_new_simple ("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                          "width", G_TYPE_INT, juce::jlimit (1, largestFrameSide, size.getWidth()),
                                          "height", G_TYPE_INT, juce::jlimit (1, largestFrameSide, size.getHeight()),
                                          "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        // The filter takes its own reference to the caps, so ours is released. On a running
        // pipeline the new size is negotiated for the pictures that follow.
        g_object_set (capsFilter, "caps", caps, nullptr);
        gst_caps_unref (caps);
    }

    //==============================================================================
    // Streaming threads

    GstFlowReturn takeFrame (GstSample* sample)
    {
        // A pull gives null when the sink has stopped or reached the end; that is no error of the
        // stream.
        if (sample == nullptr)
            return GST_FLOW_OK;

        GstVideoInfo info;
        GstVideoFrame frame;

        // A picture that cannot be described or mapped is skipped, and the stream goes on with the
        // next one.
        if (gst_video_info_from_caps (&info, gst_sample_get_caps (sample))
             && gst_video_frame_map (&frame, &info, gst_sample_get_buffer (sample), GST_MAP_READ))
        {
            // The size is taken from the frame and not from the player's setting, since pictures
            // of the old size can still arrive after a change.
            const int w = GST_VIDEO_FRAME_WIDTH (&frame), h = GST_VIDEO_FRAME_HEIGHT (&frame);

            // A picture still held elsewhere (or of another size) is not written over.
            if (back.getWidth() != w || back.getHeight() != h || back.getReferenceCount() > 1)
                back = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());

            {
                // The block ends this writer before the swap below hands the image's pixels over.
                const juce::Image::BitmapData out (back, juce::Image::BitmapData::writeOnly);
                auto* in = static_cast<const uint8_t*> (GST_VIDEO_FRAME_PLANE_DATA (&frame, 0));
                // Source rows are found by the stride rather than by four bytes per pixel, because
                // a plane's rows may be padded.
                const auto stride = GST_VIDEO_FRAME_PLANE_STRIDE (&frame, 0);

                // BGRx in memory is the toolkit's ARGB on this little-endian machine, less the alpha.
                for (int y = 0; y < h; ++y)
                {
                    auto* src = reinterpret_cast<const uint32_t*> (in + (size_t) y * (size_t) stride);
                    auto* dst = reinterpret_cast<uint32_t*> (out.getLinePointer (y));

                    // The bytes 10 20 30 00 (hex) read as 0x00302010 and are stored as 0xff302010.
                    // At full alpha the colours need no premultiplying.
                    for (int x = 0; x < w; ++x)
                        dst[x] = src[x] | 0xff000000u;
                }
            }

            gst_video_frame_unmap (&frame);

            {
                // The lock covers the swap and not the copying. A picture the message thread has
                // not fetched comes back as the next one to write over, so a slow reader skips
                // pictures and does not hold up decoding.
                const std::lock_guard<std::mutex> l (frameLock);
                std::swap (back, ready);
                readyIsNew = true;
            }

            // Updates posted before the message thread gets to them merge into one, so onNewFrame
            // can come less often than this count rises.
            ++framesDelivered;
            owner.triggerAsyncUpdate();
        }

        // Pulling made the sample ours, so it is released whether or not its picture could be
        // used.
        gst_sample_unref (sample);
        return GST_FLOW_OK;
    }

    void busMessage (GstMessage* m)
    {
        switch (GST_MESSAGE_TYPE (m))
        {
            // The end posts no update; a caller learns of it by asking hasReachedEnd(). The next
            // seek() clears the flag.
            case GST_MESSAGE_EOS:
                reachedEnd = true;
                break;

            case GST_MESSAGE_ERROR:
            {
                GError* error = nullptr;
                gst_message_parse_error (m, &error, nullptr);
                // The text waits here for whichever comes first: load(), to explain its failure,
                // or handleAsyncUpdate(), to log it.
                const std::lock_guard<std::mutex> l (errorLock);
                errors.add (takeErrorText (error));
                owner.triggerAsyncUpdate();
                break;
            }

            default:
                break;
        }
    }

    void refuseNonLocalSource (GstElement* element)
    {
        // Demuxers, decoders and sinks are no URI sources and pass at once.
        if (! GST_IS_URI_HANDLER (element) || gst_uri_handler_get_uri_type (GST_URI_HANDLER (element)) != GST_URI_SRC)
            return;

        // One "file" among the protocols is enough to pass. A source that lists no protocols is
        // refused like a remote one.
        if (auto* protocols = gst_uri_handler_get_protocols (GST_URI_HANDLER (element)))
            for (auto* p = protocols; *p != nullptr; ++p)
                if (juce::String (*p) == "file")
                    return;

        // Locked, it stays in NULL and never opens what it was given; the error ends the load.
        gst_element_set_locked_state (element, TRUE);
        // The message copies the error, so ours is freed, and posting hands the message over. It
        // arrives in busMessage() like any other element's error.
        auto* error = g_error_new_literal (GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ,
                                           "Only local files are played; the movie names a remote source");
        gst_element_post_message (element, gst_message_new_error (GST_OBJECT (element), error, nullptr));
        g_error_free (error);
    }

    //==============================================================================
    // Message thread

    juce::Image takeLatestFrame()
    {
        const std::lock_guard<std::mutex> l (frameLock);

        // Without a new picture the previous one is returned again, and before the first a null
        // image. The caller's copy shares its pixels with front, which is why takeFrame() checks
        // the reference count before it reuses an image.
        if (readyIsNew)
        {
            std::swap (ready, front);
            readyIsNew = false;
        }

        return front;
    }

    juce::StringArray takeErrors()
    {
        const std::lock_guard<std::mutex> l (errorLock);
        // Copied and cleared under one lock, so that each error is handed out once and none added
        // meanwhile is lost.
        auto e = errors;
        errors.clear();
        return e;
    }

    GStreamerMoviePlayer& owner;
    GstElement* playbin = nullptr;
    GstElement* capsFilter = nullptr;

    juce::Image back;                   // streaming threads only
    juce::Image ready;                  // under frameLock
    juce::Image front;                  // message thread only
    bool readyIsNew = false;            // under frameLock
    std::mutex frameLock;

    juce::StringArray errors;           // under errorLock
    std::mutex errorLock;

    // Written on streaming threads and read on the message thread without a lock, hence atomic.
    std::atomic<int> framesDelivered { 0 };
    std::atomic<bool> reachedEnd { false };

    // These three are used on the message thread alone and need no lock. lastSeek is the target of
    // the latest seek in seconds, which getPosition() falls back on.
    juce::Rectangle<int> movieSize;
    double duration = 0.0;
    double lastSeek = 0.0;
};

//==============================================================================
GStreamerMoviePlayer::GStreamerMoviePlayer() : GStreamerMoviePlayer (Options()) {}

GStreamerMoviePlayer::GStreamerMoviePlayer (Options o) : options (std::move (o)) {}

GStreamerMoviePlayer::~GStreamerMoviePlayer()
{
    // The pipeline goes first: until its threads have ended they could post another update after
    // the cancel.
    close();
    cancelPendingUpdate();
}

juce::Result GStreamerMoviePlayer::initialiseGStreamer()
{
    // A failure is kept as well, so a GStreamer that could not start is not tried again in this
    // process.
    static const juce::Result result = []
    {
        GError* error = nullptr;

        if (! gst_init_check (nullptr, nullptr, &error))
            return juce::Result::fail ("GStreamer cannot start: " + takeErrorText (error));

        // This needs the registry, which gst_init_check() has just set up, and must come before
        // the first playbin picks its elements.
        keepAdaptiveDemuxersOut();
        return juce::Result::ok();
    }();

    return result;
}

juce::Result GStreamerMoviePlayer::load (const juce::File& file)
{
    close();

    // Every failure below leaves through here, so a failed load() leaves no half-open pipeline,
    // and the reason is both logged and returned.
    auto fail = [this, &file] (const juce::String& why)
    {
        close();
        const auto r = juce::Result::fail ("Cannot play the movie " + file.getFullPathName().quoted() + ": " + why);
        fervaline_engine::logError (r.getErrorMessage());
        return r;
    };

    if (auto r = initialiseGStreamer(); r.failed())
        return fail (r.getErrorMessage());

    if (! isRegularFile (file))
        return fail ("not a local file");

    GError* error = nullptr;
    // Characters with a meaning in URIs are escaped: "My Film.mp4" ends as "My%20Film.mp4". The
    // string is ours to free on both ways out.
    auto* uri = gst_filename_to_uri (file.getFullPathName().toRawUTF8(), &error);

    if (uri == nullptr)
        return fail (takeErrorText (error));

    pipeline = std::make_unique<Pipeline> (*this);
    auto built = pipeline->build (options, frameSize);

    if (built.failed())
    {
        g_free (uri);
        return fail (built.getErrorMessage());
    }

    g_object_set (pipeline->playbin, "uri", uri, nullptr);
    g_free (uri);

    // PAUSED opens the file, finds its streams and decodes the first picture without starting to
    // play. The wait is needed because the size and length asked for below are known only after
    // that.
    gst_element_set_state (pipeline->playbin, GST_STATE_PAUSED);
    const auto change = gst_element_get_state (pipeline->playbin, nullptr, nullptr, loadTimeoutNs);

    if (change != GST_STATE_CHANGE_SUCCESS)
    {
        // The errors are still here to take: the message thread has been waiting above, so
        // handleAsyncUpdate() cannot have fetched them. ASYNC means that the time ran out.
        const auto errors = pipeline->takeErrors();
        return fail (errors.isEmpty() ? juce::String (change == GST_STATE_CHANGE_ASYNC ? "it took too long to open"
                                                                                       : "it cannot be opened")
                                      : errors[0]);
    }

    gint videoStreams = 0;
    g_object_get (pipeline->playbin, "n-video", &videoStreams, nullptr);
    GstPad* pad = nullptr;

    // The pad of the first video stream lies before the scaling chain, so its caps hold the
    // movie's own size and not the frame size. The signal returns a reference, released below.
    if (videoStreams > 0)
        g_signal_emit_by_name (pipeline->playbin, "get-video-pad", 0, &pad);

    if (pad != nullptr)
    {
        if (auto* caps = gst_pad_get_current_caps (pad))
        {
            GstVideoInfo info;

            if (gst_video_info_from_caps (&info, caps))
            {
                // Non-square pixels are turned into width: 720 x 576 at 16/15 becomes 768 x 576.
                // The lower limit of 1 keeps a zero ratio out of the division.
                const auto parN = juce::jmax (1, GST_VIDEO_INFO_PAR_N (&info)), parD = juce::jmax (1, GST_VIDEO_INFO_PAR_D (&info));
                pipeline->movieSize = { juce::roundToInt (GST_VIDEO_INFO_WIDTH (&info) * (double) parN / parD),
                                        GST_VIDEO_INFO_HEIGHT (&info) };
            }

            gst_caps_unref (caps);
        }

        gst_object_unref (pad);
    }

    // Still empty when there was no video stream, no pad or no usable caps.
    if (pipeline->movieSize.isEmpty())
        return fail ("it has no picture");

    gint64 length = 0;

    // A source without a known, positive length is refused, so getDuration() is above zero for
    // every loaded movie.
    if (! gst_element_query_duration (pipeline->playbin, GST_FORMAT_TIME, &length) || length <= 0)
        return fail ("its length is unknown");

    pipeline->duration = (double) length / GST_SECOND;
    return juce::Result::ok();
}

void GStreamerMoviePlayer::close()
{
    // The pipeline goes to NULL in its destructor, which waits for the streaming threads.
    pipeline = nullptr;
}

juce::Rectangle<int> GStreamerMoviePlayer::getMovieSize() const   { return pipeline != nullptr ? pipeline->movieSize : juce::Rectangle<int>(); }
double GStreamerMoviePlayer::getDuration() const                   { return pipeline != nullptr ? pipeline->duration : 0.0; }

double GStreamerMoviePlayer::getPosition() const
{
    if (pipeline == nullptr)
        return 0.0;

    gint64 position = 0;

    // Right after a flushing seek the pipeline may not know yet: it is where it was sent.
    if (! gst_element_query_position (pipeline->playbin, GST_FORMAT_TIME, &position) || position < 0)
        return pipeline->lastSeek;

    return (double) position / GST_SECOND;
}

void GStreamerMoviePlayer::seek (double seconds)
{
    if (pipeline == nullptr)
        return;

    // Times before the start become 0, and 1.5 is sent as 1500000000 ns. Both fields are set
    // before the seek, since afterwards the streaming threads could already report a new end,
    // which clearing the flag late would wipe out.
    pipeline->lastSeek = juce::jmax (0.0, seconds);
    pipeline->reachedEnd = false;
    // FLUSH drops what is in flight, so that a paused movie shows the new picture too; ACCURATE
    // goes to the time itself instead of a nearby key frame. The call does not wait for the
    // picture: waitUntilSettled() does.
    gst_element_seek_simple (pipeline->playbin, GST_FORMAT_TIME,
                             (GstSeekFlags) (GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                             (gint64) (pipeline->lastSeek * GST_SECOND));
}

void GStreamerMoviePlayer::play()
{
    if (pipeline != nullptr)
        gst_element_set_state (pipeline->playbin, GST_STATE_PLAYING);
}

void GStreamerMoviePlayer::stop()
{
    // PAUSED and not NULL: the position and the picture stay, and play() goes on from there.
    if (pipeline != nullptr)
        gst_element_set_state (pipeline->playbin, GST_STATE_PAUSED);
}

void GStreamerMoviePlayer::setVolumeLevel (int level)
{
    // The gain goes to the current playbin and the level is not stored here, so a call without a
    // movie has no effect on one loaded later.
    if (pipeline != nullptr)
        g_object_set (pipeline->playbin, "volume", gainForLevel (level), nullptr);
}

void GStreamerMoviePlayer::setFrameSize (juce::Rectangle<int> size)
{
    if (size.isEmpty() || size == frameSize)
        return;

    // Stored even without a movie, because load() builds its pipeline with this size.
    frameSize = size;

    if (pipeline == nullptr)
        return;

    pipeline->setCaps (size);

    // Paused, no picture flows that would carry the new size: a seek to where it stands makes one.
    GstState state = GST_STATE_NULL;
    // A timeout of 0 asks for the current state without waiting. While playing, the next picture
    // brings the new size by itself.
    gst_element_get_state (pipeline->playbin, &state, nullptr, 0);

    if (state != GST_STATE_PLAYING)
        seek (getPosition());
}

juce::Image GStreamerMoviePlayer::getLatestFrame()
{
    return pipeline != nullptr ? pipeline->takeLatestFrame() : juce::Image();
}

//==============================================================================
double GStreamerMoviePlayer::getPipelineVolume() const
{
    gdouble volume = 0.0;

    if (pipeline != nullptr)
        g_object_get (pipeline->playbin, "volume", &volume, nullptr);

    return volume;
}

int GStreamerMoviePlayer::getNumFramesDelivered() const noexcept  { return pipeline != nullptr ? pipeline->framesDelivered.load() : 0; }
bool GStreamerMoviePlayer::hasReachedEnd() const noexcept         { return pipeline != nullptr && pipeline->reachedEnd; }

bool GStreamerMoviePlayer::waitUntilSettled (int timeoutMs)
{
    // ASYNC is what a wait that ran out returns, so a state change that failed also counts as
    // settled. 500 ms are passed as 500000000 ns.
    return pipeline != nullptr
        && gst_element_get_state (pipeline->playbin, nullptr, nullptr, (GstClockTime) timeoutMs * GST_MSECOND)
               != GST_STATE_CHANGE_ASYNC;
}

void GStreamerMoviePlayer::handleAsyncUpdate()
{
    // An update posted before close() can still arrive after it.
    if (pipeline == nullptr)
        return;

    for (auto& e : pipeline->takeErrors())
        fervaline_engine::logError ("The movie player: " + e);

    // An update posted for an error ends here too, so a listener may find the same picture as
    // before.
    if (onNewFrame)
        onNewFrame();
}
