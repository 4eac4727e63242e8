#pragma once

//==============================================================================
/**
    The realtime option of the audio devices page: the engine setting "useRealtime", which lets
    the engine raise the process to realtime priority while it plays. Message thread.
*/
struct RealtimeOption
{
    /** The setting, false when absent. */
    static bool isRealtimeEnabled();

    /** Stores the setting, logs "Realtime on" or "Realtime off" and applies the priority the
        engine now wants (it changes only while something plays). */
    static void setRealtimeEnabled (bool);

    /** The start-up's line: "Realtime on" when the setting is on, nothing otherwise. */
    static void logRealtimeSetting();
};
