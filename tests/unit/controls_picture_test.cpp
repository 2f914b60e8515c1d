// Pictures: the GIF walk with its delay and disposal rules, the animated picture's frame
// composition, malformed GIF data, PNG pictures and missing resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "controls/gdiplus_bitmap.h"
#include "controls/gif_reader.h"
#include "controls/page_painter.h"
#include "controls/picture_ex.h"

namespace {

// 8 x 4 screen; colour table white (background), red, blue, green.
// Frame 0: 8 x 4 red at (0, 0), delay 3, disposal 1 (keep).
// Frame 1: 4 x 4 blue at (4, 0), delay 5, disposal 3 (restore to previous).
// Frame 2: 4 x 4 green at (0, 0), delay 10, disposal 2 (restore to background).
const uint8_t kAnimatedGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x04, 0x00, 0xF1, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xA0, 0x00, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x04, 0x03, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x02, 0x13, 0x4C, 0x98, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x13, 0x26, 0x4C, 0x98, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x13, 0x26, 0x2C, 0x00, 0x21, 0xF9, 0x04, 0x0C, 0x05, 0x00, 0x00, 0x00, 0x2C, 0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02, 0x0A, 0x94, 0x28, 0x51, 0xA2, 0x44, 0x89, 0x12, 0x25, 0x4A, 0x2C, 0x00, 0x21, 0xF9, 0x04, 0x08, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02, 0x0A, 0xDC, 0xB8, 0x71, 0xE3, 0xC6, 0x8D, 0x1B, 0x37, 0x6E, 0x2C, 0x00, 0x3B};
const uint8_t kSingleGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x04, 0x00, 0xF1, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xA0, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x02, 0x13, 0x94, 0x28, 0x51, 0xA2, 0x44, 0x89, 0x12, 0x25, 0x4A, 0x94, 0x28, 0x51, 0xA2, 0x44, 0x89, 0x12, 0x25, 0x4A, 0x2C, 0x00, 0x3B};
const uint8_t kTinyPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x9F, 0x81, 0x81, 0x81, 0x01, 0x00, 0x0C, 0xFC, 0x01, 0xFF, 0xED, 0x3C, 0x64, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// (kSingleGif: one 8 x 4 blue frame. kTinyPng: 2 x 1, opaque red then fully transparent.)

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

// Copies a byte array into a vector so that a case can hold its own copy of the data and change
// it.
std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, data + size}; }

// A memory context with a white bitmap, for drawing tests.
class MemoryCanvas {
public:
    // The DC and bitmap are compatible with the screen, so GetPixel reads colours in the display's
    // format; the whole area starts white, which the drawing tests use to mean "nothing drawn".
    MemoryCanvas(int w, int h) {
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, w, h);
        ::ReleaseDC(nullptr, screen);
        // The object first selected into the DC is kept so the destructor can put it back before
        // deleting the bitmap, because a bitmap still selected into a DC must not be deleted.
        old = ::SelectObject(dc, bitmap);
        RECT rc{0, 0, w, h};
        ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    // Undoes the constructor in reverse order: restore the original object, then delete the
    // bitmap, then the DC.
    ~MemoryCanvas() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

}  // namespace

// Checks the screen size, the background colour taken from the colour table, and each frame's
// rectangle, delay in GIF hundredths of a second and disposal code, exactly as the header comment
// lists them.
TEST(ControlsGif, WalksFramesWithPlaceDelayAndDisposal) {
    controls::gif::Info info;
    ASSERT_TRUE(controls::gif::Parse(kAnimatedGif, sizeof kAnimatedGif, info));
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.background, kWhite);
    ASSERT_EQ(info.frames.size(), 3u);
    struct Expected { int left, top, width, height, delay, disposal; };
    const Expected expected[] = {{0, 0, 8, 4, 3, 1}, {4, 0, 4, 4, 5, 3}, {0, 0, 4, 4, 10, 2}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& f = info.frames[i];
        EXPECT_EQ(f.left, expected[i].left);
        EXPECT_EQ(f.top, expected[i].top);
        EXPECT_EQ(f.width, expected[i].width);
        EXPECT_EQ(f.height, expected[i].height);
        EXPECT_EQ(f.delay, expected[i].delay);
        EXPECT_EQ(f.disposal, expected[i].disposal);
    }
}

// As these cases show, delays from 0 to 4 all give 100 ms, while from 5 upward the delay is
// multiplied by ten, so 5 gives 50 ms and 250 gives 2500 ms.
TEST(ControlsGif, FrameTimeFollowsTheDelayRule) {
    struct Case { int delay; DWORD ms; };
    const Case cases[] = {{0, 100}, {1, 100}, {3, 100}, {4, 100}, {5, 50}, {10, 100}, {250, 2500}};
    for (const Case& c : cases) EXPECT_EQ(controls::gif::FrameDelayMs(c.delay), c.ms) << c.delay;
}

// BuildFrameGif makes a standalone GIF from one frame. Frame 1 is 4 x 4 at (4, 0) in the source,
// and the result has a 4 x 4 screen with the frame moved to (0, 0), still with its delay of 5 and
// disposal 3.
TEST(ControlsGif, FrameGifStandsAloneAtTheOrigin) {
    controls::gif::Info info;
    ASSERT_TRUE(controls::gif::Parse(kAnimatedGif, sizeof kAnimatedGif, info));
    std::vector<uint8_t> one = controls::gif::BuildFrameGif(kAnimatedGif, info, 1);
    controls::gif::Info single;
    ASSERT_TRUE(controls::gif::Parse(one.data(), one.size(), single));
    ASSERT_EQ(single.frames.size(), 1u);
    EXPECT_EQ(single.width, 4);
    EXPECT_EQ(single.height, 4);
    EXPECT_EQ(single.frames[0].left, 0);
    EXPECT_EQ(single.frames[0].top, 0);
    EXPECT_EQ(single.frames[0].delay, 5);
    EXPECT_EQ(single.frames[0].disposal, 3);
    // Index 3 lies past the last of the three frames, so no GIF is built and the result is empty.
    EXPECT_TRUE(controls::gif::BuildFrameGif(kAnimatedGif, info, 3).empty());
}

// Each corrupted case must fail both in the parser and in CPictureEx, which then has nothing to
// draw and no animation running.
TEST(ControlsGif, MalformedDataIsRefused) {
    const std::vector<uint8_t> good = Bytes(kAnimatedGif, sizeof kAnimatedGif);
    controls::gif::Info info;
    ASSERT_TRUE(controls::gif::Parse(good.data(), good.size(), info));
    // imageStart is the offset of the first frame's image separator, and the corruptions below are
    // made relative to it.
    const size_t firstImage = info.frames[0].imageStart;

    struct Case { const char* what; std::vector<uint8_t> data; };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not a GIF", {'P', 'N', 'G', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0}});
    // Ten bytes stop inside the screen descriptor.
    cases.push_back({"header cut", Bytes(kAnimatedGif, 10)});
    // Twenty bytes stop inside the colour table of four three-byte entries.
    cases.push_back({"colour table cut", Bytes(kAnimatedGif, 20)});
    auto unknownBlock = good;
    // The separator byte is replaced by a value the parser does not accept as a block.
    unknownBlock[firstImage] = 0x42;
    cases.push_back({"unknown block", unknownBlock});
    cases.push_back({"image data cut", Bytes(kAnimatedGif, firstImage + 14)});
    auto zeroWidth = good;
    // In a GIF image descriptor the width is the little-endian 16-bit value at offsets 5 and 6
    // after the separator, after left and top, so zeroing both bytes gives a frame of width 0.
    zeroWidth[firstImage + 5] = 0;
    zeroWidth[firstImage + 6] = 0;
    cases.push_back({"frame without width", zeroWidth});
    auto longBlock = good;
    longBlock[firstImage + 11] = 0xFF;  // first data block claims more than is there
    cases.push_back({"data block past the end", longBlock});
    // The first 13 + 12 bytes hold the header, the screen descriptor and the four colour entries,
    // so the data ends before any extension or frame.
    cases.push_back({"no frame", Bytes(kAnimatedGif, 13 + 12)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(controls::gif::Parse(c.data.data(), c.data.size(), info));
        CPictureEx picture;
        EXPECT_FALSE(picture.LoadFromMemory(c.data.data(), c.data.size()));
        EXPECT_FALSE(picture.Draw());
        EXPECT_FALSE(picture.IsPlaying());
    }
    // Every shorter cut of the file either fails cleanly or keeps only whole frames.
    for (size_t n = 0; n < good.size(); ++n) {
        // A successful parse of a prefix may list only frames whose image data ends within the
        // first n bytes, so a partial last frame must be dropped, not listed.
        if (controls::gif::Parse(good.data(), n, info)) {
            for (const auto& f : info.frames) EXPECT_LE(f.imageStart + f.imageSize, n);
        }
        CPictureEx picture;
        // The load result is not checked; the loader only has to return for every prefix length.
        picture.LoadFromMemory(good.data(), n);
    }
}

// The frames are stepped through by hand on the composed DC. Pixel (1, 1) lies inside frames 0 and
// 2, and pixel (6, 1) inside frames 0 and 1, so each disposal can be seen where it changes the
// picture and where it must not.
TEST(ControlsPictureEx, ComposesFramesWithTheirDisposal) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(kAnimatedGif, sizeof kAnimatedGif));
    ASSERT_TRUE(picture.IsGif());
    ASSERT_EQ(picture.FrameCount(), 3u);
    EXPECT_EQ(picture.GetSize().cx, 8);
    EXPECT_EQ(picture.GetSize().cy, 4);
    HDC dc = picture.ComposedDC();
    ASSERT_NE(dc, nullptr);
    auto left = [&] { return ::GetPixel(dc, 1, 1); };
    auto right = [&] { return ::GetPixel(dc, 6, 1); };

    picture.ShowFrame(0);
    EXPECT_EQ(left(), kRed);
    EXPECT_EQ(right(), kRed);
    picture.DisposeFrame(0);  // keep
    EXPECT_EQ(right(), kRed);

    picture.ShowFrame(1);
    EXPECT_EQ(right(), kBlue);
    EXPECT_EQ(left(), kRed);
    // Restore to previous puts back what was there before frame 1 was shown, which is frame 0's
    // red.
    picture.DisposeFrame(1);  // restore to previous
    EXPECT_EQ(right(), kRed);

    picture.ShowFrame(2);
    EXPECT_EQ(left(), kGreen);
    // Restore to background clears only frame 2's 4 x 4 area to the white background, so the left
    // pixel turns white while the right one keeps frame 0's red.
    picture.DisposeFrame(2);  // restore to background
    EXPECT_EQ(left(), kWhite);
    EXPECT_EQ(right(), kRed);
}

// A one-frame GIF is kept as a single picture: FrameCount stays 0, Draw paints it into the
// composed DC straight away, and no animation starts.
TEST(ControlsPictureEx, SingleFrameIsDrawnOnceWithoutThread) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(kSingleGif, sizeof kSingleGif));
    EXPECT_EQ(picture.FrameCount(), 0u);  // one picture, no frame list
    ASSERT_TRUE(picture.Draw());
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(::GetPixel(picture.ComposedDC(), 3, 2), kBlue);
}

// Draw starts playback of a multi-frame GIF and Stop ends it; a later Draw on the same object has
// to be able to start it again.
TEST(ControlsPictureEx, AnimationStopsOnStopAndStartsAgain) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(kAnimatedGif, sizeof kAnimatedGif));
    ASSERT_TRUE(picture.Draw());
    EXPECT_TRUE(picture.IsPlaying());
    picture.Stop();
    EXPECT_FALSE(picture.IsPlaying());
    ASSERT_TRUE(picture.Draw());  // starts again after a stop
    EXPECT_TRUE(picture.IsPlaying());
    picture.Stop();
    EXPECT_FALSE(picture.IsPlaying());
}

// Destroying the control's window must end playback by itself, with no call to Stop.
TEST(ControlsPictureEx, DestroyingTheWindowStopsTheAnimation) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(kAnimatedGif, sizeof kAnimatedGif));
    RECT rc{0, 0, 8, 4};
    // A real window is needed, so the test depends on a desktop session; on failure the message
    // reports GetLastError.
    ASSERT_TRUE(picture.CreateEx(0, L"", WS_POPUP, rc, nullptr, 0))
        << "the window could not be created (error " << ::GetLastError() << "); the tests run on a display";
    ASSERT_TRUE(picture.Draw());
    ASSERT_TRUE(picture.IsPlaying());
    picture.DestroyWindow();
    EXPECT_FALSE(picture.IsPlaying());
}

// Each loader is given a resource id that does not exist: the animation, the GDI+ bitmap and the
// page painter must all report failure and leave the white canvas untouched.
TEST(ControlsPictures, MissingResourcesDrawNothing) {
    // The test program carries no pictures, so every id is missing here.
    CPictureEx animation;
    EXPECT_FALSE(animation.Load(363u));
    EXPECT_FALSE(animation.Draw());

    CGdiPlusBitmapResource png;
    EXPECT_FALSE(png.Load(381u));
    EXPECT_TRUE(png.IsEmpty());
    EXPECT_EQ(png.Width(), 0u);
    MemoryCanvas canvas(4, 4);
    EXPECT_FALSE(png.Draw(canvas.dc, 0, 0, 4, 4));
    EXPECT_EQ(::GetPixel(canvas.dc, 1, 1), kWhite);

    controls::CPagePainter painter;
    // AddImage still returns an index for an image whose resource is missing, and IsLoaded then
    // reports that image as not loaded.
    int index = painter.AddImage(381, 0, 0, 4, 4);
    EXPECT_FALSE(painter.IsLoaded(index));
    RECT rc{0, 0, 4, 4};
    // Compose is called with a null first argument, and the missing image must leave the canvas
    // white.
    painter.Compose(nullptr, canvas.dc, rc);
    EXPECT_EQ(::GetPixel(canvas.dc, 1, 1), kWhite);
}

// The 2 x 1 PNG is drawn over a canvas whose right pixel was made blue beforehand, so the result
// shows whether the transparent pixel is blended rather than painted over.
TEST(ControlsPictures, PngIsDrawnWithAlpha) {
    CGdiPlusBitmapResource png;
    ASSERT_TRUE(png.LoadFromMemory(kTinyPng, sizeof kTinyPng));
    EXPECT_EQ(png.Width(), 2u);
    EXPECT_EQ(png.Height(), 1u);
    MemoryCanvas canvas(2, 1);
    ::SetPixel(canvas.dc, 1, 0, kBlue);
    ASSERT_TRUE(png.Draw(canvas.dc, 0, 0));
    EXPECT_EQ(::GetPixel(canvas.dc, 0, 0), kRed);
    EXPECT_EQ(::GetPixel(canvas.dc, 1, 0), kBlue);  // the transparent pixel leaves what was there
    // Loading something that is not a picture leaves the image empty.
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    // A failed load after a successful one drops the earlier image, leaving the bitmap empty
    // instead of keeping the old picture.
    EXPECT_FALSE(png.LoadFromMemory(junk, sizeof junk));
    EXPECT_TRUE(png.IsEmpty());
}
