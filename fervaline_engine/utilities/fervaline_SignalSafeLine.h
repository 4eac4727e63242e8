#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace fervaline_engine
{

/** A line built in a fixed buffer and written with write(2): nothing that allocates or locks, so
    that a signal handler may use it. Text past the buffer is cut off. */
struct SignalSafeLine
{
    explicit SignalSafeLine (int f) noexcept : fd (f) {}

    SignalSafeLine& operator<< (const char* text) noexcept
    {
        for (; text != nullptr && *text != 0 && length < sizeof (buffer) - 1; ++text)
            buffer[length++] = *text;

        return *this;
    }

    SignalSafeLine& operator<< (int number) noexcept
    {
        char digits[12];
        int n = 0;
        auto value = (unsigned int) (number < 0 ? -(juce::int64) number : number);

        do { digits[n++] = (char) ('0' + value % 10); value /= 10; } while (value != 0 && n < 11);

        if (number < 0 && length < sizeof (buffer) - 1)
            buffer[length++] = '-';

        while (n > 0 && length < sizeof (buffer) - 1)
            buffer[length++] = digits[--n];

        return *this;
    }

    /** Writes the line and a newline, and starts the next line empty. */
    void end() noexcept
    {
        buffer[length++] = '\n';

        for (size_t done = 0; done < length;)
        {
            auto written = ::write (fd, buffer + done, length - done);

            if (written <= 0)
                break;

            done += (size_t) written;
        }

        length = 0;
    }

    int fd;
    char buffer[1024];
    size_t length = 0;
};

} // namespace fervaline_engine
