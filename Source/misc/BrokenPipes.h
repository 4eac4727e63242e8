#pragma once

//==============================================================================
/**
    Makes a write to a socket or pipe whose reader went (libjack's to a server that dropped the
    program as it starved, a pipe to an encoder that quit) fail with EPIPE instead of ending the
    process with the user's work unsaved. A handler that does nothing rather than SIG_IGN: the
    programs the process starts get the default back when they exec.

    Called once at start-up, by the application and by every test program.
*/
void surviveBrokenPipes();
