#pragma once

namespace fervaline_engine
{

/** The crash-trace report of CrashTracer::getReportLines, each line ended by a newline, written
    to the file descriptor without allocating or locking, so that a signal handler may call it.
    Threads beyond the first 64 with live records are left out. */
void writeCrashReport (int fileDescriptor) noexcept;

} // namespace fervaline_engine
