/*
 * Reads a GIF's block structure without decoding pixels. Parse records the logical screen, the
 * global colour table size and, for each image descriptor, the byte span of the descriptor and its
 * data along with the graphic control extension that came before it. BuildFrameGif joins the
 * header, the global table, that extension and that image into a new GIF, so each frame can go to
 * a picture loader on its own. Offsets in Info point into the buffer Parse read, so BuildFrameGif
 * must be given that same buffer.
 */
#include "controls/gif_reader.h"

#include <cstring>

namespace controls::gif {

namespace {

constexpr size_t kHeaderSize = 13;  // signature, logical screen descriptor

// A little-endian 16-bit field: the bytes 0x40, 0x01 give 320.
int Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Skips a chain of data sub-blocks starting at pos; returns the position after the
// terminating zero-length block, or 0 when the chain runs past the end.
size_t SkipSubBlocks(const uint8_t* data, size_t size, size_t pos) {
    // Each sub-block is a length byte followed by that many bytes; with 3, a, b, c, 0 at position
    // 10 the walk returns 15. A successful result always lies past a length byte, so it is never
    // 0, which leaves 0 free to mark failure.
    while (pos < size) {
        size_t len = data[pos];
        ++pos;
        if (len == 0) return pos;
        if (len > size - pos) return 0;
        pos += len;
    }
    return 0;
}

// The low three bits n give 2^(n+1) entries of three bytes each: n = 2 gives 24 bytes, and n = 7
// gives the largest table, 768 bytes.
size_t ColourTableBytes(uint8_t packed) { return 3u * (1u << ((packed & 7) + 1)); }

}  // namespace

bool HasGifSignature(const uint8_t* data, size_t size) {
    return data && size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

bool Parse(const uint8_t* data, size_t size, Info& info) {
    info = Info{};
    if (!HasGifSignature(data, size) || size < kHeaderSize) return false;
    info.width = Word(data + 6);
    info.height = Word(data + 8);
    uint8_t packed = data[10];
    size_t pos = kHeaderSize;
    if (packed & 0x80) {
        info.hasGlobalTable = true;
        info.globalTableSize = ColourTableBytes(packed);
        if (info.globalTableSize > size - pos) return false;
        size_t index = data[11];
        // The whole triple for the index must lie inside the table; otherwise the background stays
        // white.
        if (index * 3 + 2 < info.globalTableSize) {
            const uint8_t* rgb = data + pos + index * 3;
            info.background = RGB(rgb[0], rgb[1], rgb[2]);
        }
        pos += info.globalTableSize;
    }

    Frame pending;  // the graphic control extension waiting for its image
    bool ended = false;
    while (pos < size && !ended) {
        switch (data[pos]) {
        case 0x21: {  // extension
            if (size - pos < 2) return false;
            uint8_t label = data[pos + 1];
            size_t start = pos;
            // Label 0xF9 is the graphic control extension, a fixed 8 bytes with block size 4; bits
            // 2 to 4 of its packed byte hold the disposal method, and the next two bytes hold the
            // delay. The three other accepted labels are only skipped, and any other label fails
            // the parse.
            if (label == 0xF9) {
                if (size - pos < 8 || data[pos + 2] != 4) return false;
                pending.disposal = (data[pos + 3] >> 2) & 7;
                pending.delay = Word(data + pos + 4);
            } else if (label != 0xFE && label != 0x01 && label != 0xFF) {
                return false;
            }
            size_t next = SkipSubBlocks(data, size, pos + 2);
            if (next == 0) return false;
            // The whole extension, from introducer to terminator, is kept so BuildFrameGif can
            // copy it unchanged; a second extension before the same image replaces the first.
            if (label == 0xF9) {
                pending.controlStart = start;
                pending.controlSize = next - start;
            }
            pos = next;
            break;
        }
        case 0x2C: {  // image descriptor
            if (size - pos < 10) return false;
            // The image takes the pending delay and disposal, which are then cleared so that a
            // later image without its own extension gets neither.
            Frame f = pending;
            pending = Frame{};
            f.imageStart = pos;
            f.left = Word(data + pos + 1);
            f.top = Word(data + pos + 3);
            f.width = Word(data + pos + 5);
            f.height = Word(data + pos + 7);
            uint8_t imagePacked = data[pos + 9];
            pos += 10;
            if (imagePacked & 0x80) {
                size_t table = ColourTableBytes(imagePacked);
                if (table > size - pos) return false;
                pos += table;
            }
            if (pos >= size) return false;  // the LZW code size byte
            ++pos;
            size_t next = SkipSubBlocks(data, size, pos);
            // A frame of zero width or height fails the whole parse, not only that frame.
            if (next == 0 || f.width == 0 || f.height == 0) return false;
            f.imageSize = next - f.imageStart;
            info.frames.push_back(f);
            pos = next;
            break;
        }
        case 0x3B:  // trailer
            ended = true;
            break;
        default:
            return false;
        }
    }
    // Some writers leave out the trailer; frames read up to the end still count.
    return !info.frames.empty();
}

std::vector<uint8_t> BuildFrameGif(const uint8_t* data, const Info& info, size_t index) {
    if (index >= info.frames.size()) return {};
    const Frame& f = info.frames[index];
    // The output is header, global table, extension, image and one trailer byte: a 768-byte table,
    // an 8-byte extension and a 500-byte image give 13 + 768 + 8 + 500 + 1 = 1290 bytes.
    std::vector<uint8_t> out(kHeaderSize + info.globalTableSize + f.controlSize + f.imageSize + 1);
    uint8_t* p = out.data();
    std::memcpy(p, "GIF89a", 6);
    p[6] = static_cast<uint8_t>(f.width & 0xFF);
    p[7] = static_cast<uint8_t>(f.width >> 8);
    p[8] = static_cast<uint8_t>(f.height & 0xFF);
    p[9] = static_cast<uint8_t>(f.height >> 8);
    // The packed byte is copied as it is, so its global table flag and size still describe the
    // table copied next.
    std::memcpy(p + 10, data + 10, 3);  // packed fields, background index, aspect
    p += kHeaderSize;
    std::memcpy(p, data + kHeaderSize, info.globalTableSize);
    p += info.globalTableSize;
    if (f.controlSize) std::memcpy(p, data + f.controlStart, f.controlSize);
    p += f.controlSize;
    std::memcpy(p, data + f.imageStart, f.imageSize);
    std::memset(p + 1, 0, 4);  // left and top: the frame stands alone
    p += f.imageSize;
    *p = 0x3B;
    return out;
}

// The delay is in hundredths of a second: 5 gives 50 ms, while 0 to 4 and negative values give 100
// ms.
DWORD FrameDelayMs(int delay) { return delay > 4 ? static_cast<DWORD>(delay) * 10 : 100; }

}  // namespace controls::gif
