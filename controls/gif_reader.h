// The GIF walk behind the animated pictures: the logical screen, the background colour and
// every frame with its place, delay and disposal, read from the file's blocks; and a
// stand-alone one-frame GIF built for each frame, for the system's picture loader.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace controls::gif {

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;     // hundredths of a second, as stored
    int disposal = 0;  // 0 none, 1 keep, 2 restore to background, 3 restore to previous
    size_t controlStart = 0, controlSize = 0;  // graphic control extension (0 size: none)
    size_t imageStart = 0, imageSize = 0;      // image descriptor to its last data block
};

struct Info {
    int width = 0, height = 0;                // logical screen
    bool hasGlobalTable = false;
    COLORREF background = RGB(255, 255, 255);  // from the global table, else white
    size_t globalTableSize = 0;                // bytes, after the 13-byte header
    std::vector<Frame> frames;
};

// True when the data begins with "GIF87a" or "GIF89a".
bool HasGifSignature(const uint8_t* data, size_t size);
// Walks the GIF; false for data that is not a well-formed GIF (cut short, unknown block,
// frame outside the bounds of the data) or that holds no frame.
bool Parse(const uint8_t* data, size_t size, Info& info);
// A GIF holding only frame `index`, placed at (0, 0) on a screen of the frame's size.
std::vector<uint8_t> BuildFrameGif(const uint8_t* data, const Info& info, size_t index);
// How long a frame stays: its delay in milliseconds, or 100 ms for delays of 4 or less.
DWORD FrameDelayMs(int delay);

}  // namespace controls::gif
