#pragma once

#include <cstddef>

namespace fervaline_engine::PatchNamesArchive
{
    /** The program-name archive compiled into the engine: a zip of one program-set file per
        device, made at build time from the files in fervaline_engine/midi/patchnames. */
    const unsigned char* getData() noexcept;
    std::size_t getSize() noexcept;
}
