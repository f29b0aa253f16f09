// Pixmaps, image layouts and transfers between drawables and images.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tests/kit/display_fixture.h"
#include "winx11/x11_internal.h"

namespace {

using Words = std::vector<std::uint32_t>;

// Moves pixels between pixmaps, images and plain arrays and compares the results word by word. A
// pixmap holds one 32-bit word per pixel, which find_drawable exposes for direct writes, while an
// image holds either packed bits or 32-bit words. Image transfers read zero outside their source,
// whereas XCopyArea leaves the matching destination pixels as they were. The top byte of a word
// can be stored, but XGetPixel and XPutImage drop it.
class ImagesTest : public DisplayTest {};

TEST_F(ImagesTest, NewPixmapIsBlackAndBitmapBitsAreLsbFirst) {
  Pixmap p = XCreatePixmap(dpy, 1, 3, 2, 32);
  EXPECT_EQ(words(p, 3, 2), Words(6, 0u));
  // Bit 0 is the leftmost pixel: 0x05 is binary 101 and gives 1, 0, 1, and 0x02 is binary 010 and
  // gives 0, 1, 0.
  const char bits[] = {0x05, 0x02};
  Pixmap b = XCreateBitmapFromData(dpy, 1, bits, 3, 2);
  EXPECT_EQ(words(b, 3, 2), (Words{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(XCreatePixmap(dpy, 1, 0, 4, 32), 0u);
  EXPECT_EQ(XCreatePixmap(dpy, 1, 1u << 20, 1u << 20, 32), 0u) << "more than any store holds";
  EXPECT_EQ(XCreateBitmapFromData(dpy, 1, nullptr, 3, 2), 0u);
}

TEST_F(ImagesTest, BitmapRowsArePaddedToWholeBytes) {
  // Nine pixels take two bytes a row. Bit 0 of the second byte is pixel 8; the 0x02 in the last
  // byte sets bit 1, which is padding, so the second row must read as zeros.
  const char bits[] = {char(0xFF), 0x01, 0x00, 0x02};  // two rows of 9 pixels
  Pixmap b = XCreateBitmapFromData(dpy, 1, bits, 9, 2);
  EXPECT_EQ(words(b, 9, 2), (Words{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ImagesTest, GetImageReadsZeroOutsideAndKeepsTheTopByte) {
  Pixmap p = canvas(2, 2, 0x00112233);
  // Index 3 is pixel (1, 1) of the two-pixel-wide store. Writing it directly puts a non-zero top
  // byte there without going through a drawing call.
  winx11::find_drawable(p)->bits[3] = 0xAB445566;
  // The window covers x from -1 to 2 and y from 0 to 2, so its first and last columns and its last
  // row lie outside the pixmap and come back as zero.
  XImage* image = XGetImage(dpy, p, -1, 0, 4, 3, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bytes_per_line, 16);
  EXPECT_EQ(image->bits_per_pixel, 32);
  std::uint32_t raw[12];
  std::memcpy(raw, image->data, sizeof raw);
  EXPECT_EQ(Words(raw, raw + 12), (Words{0, 0x112233, 0x112233, 0,    //
                                         0, 0x112233, 0xAB445566, 0,  //
                                         0, 0, 0, 0}));
  EXPECT_EQ(XGetPixel(image, 2, 1), 0x445566u);
  XDestroyImage(image);
  EXPECT_EQ(XGetImage(dpy, 0, 0, 0, 1, 1, AllPlanes, ZPixmap), nullptr);
  EXPECT_EQ(XGetImage(dpy, 77, 0, 0, 1, 1, AllPlanes, ZPixmap), nullptr);
}

TEST_F(ImagesTest, CreateImagePicksItsLayoutFromTheDepth) {
  struct Case {
    unsigned depth, width;
    int bytes_per_line_in, bits_per_pixel, bytes_per_line;
  };
  // With no line length given, ten 1-bit pixels round up to 2 bytes and ten 24-bit pixels take 40,
  // as each uses a 32-bit word. A given length wins over the computed one: three 32-bit pixels
  // need 12 bytes, but the 16 passed in is kept.
  for (const Case& c : {Case{1, 10, 0, 1, 2}, Case{1, 10, 4, 1, 4}, Case{24, 10, 0, 32, 40},
                        Case{32, 3, 16, 32, 16}}) {
    XImage* image = XCreateImage(dpy, nullptr, c.depth, ZPixmap, 0, nullptr, c.width, 2, 0,
                                 c.bytes_per_line_in);
    EXPECT_EQ(image->bits_per_pixel, c.bits_per_pixel);
    EXPECT_EQ(image->bytes_per_line, c.bytes_per_line);
    EXPECT_EQ(image->bitmap_pad, 32);
    EXPECT_EQ(image->byte_order, LSBFirst);
    EXPECT_EQ(XGetPixel(image, 0, 0), 0u) << "no data";
    XDestroyImage(image);
  }
}

TEST_F(ImagesTest, PixelsAreReadAndWrittenInBothLayouts) {
  // Twelve pixels need 2 bytes a row, so two rows fill the 4 bytes. The data comes from the C heap
  // because XDestroyImage releases it together with the image.
  XImage* bits = XCreateImage(dpy, nullptr, 1, XYBitmap, 0, static_cast<char*>(std::calloc(4, 1)),
                              12, 2, 0, 0);
  EXPECT_EQ(XPutPixel(bits, 9, 1, 7), 1);
  EXPECT_EQ(std::uint8_t(bits->data[3]), 0x02) << "row 1, byte 1, bit 1";
  EXPECT_EQ(XGetPixel(bits, 9, 1), 1u);
  XPutPixel(bits, 9, 1, 0);
  EXPECT_EQ(XGetPixel(bits, 9, 1), 0u);
  EXPECT_EQ(XPutPixel(bits, 12, 0, 1), 0) << "outside";
  XDestroyImage(bits);

  XImage* words =
      XCreateImage(dpy, nullptr, 32, ZPixmap, 0, static_cast<char*>(std::calloc(8, 4)), 4, 2, 0, 0);
  XPutPixel(words, 3, 1, 0xFF123456);
  std::uint32_t stored;
  // Row 1 starts after 4 pixels of 4 bytes, and pixel 3 is 12 bytes further on: offset 28, the
  // last word of the 32-byte buffer.
  std::memcpy(&stored, words->data + 1 * 16 + 3 * 4, 4);
  EXPECT_EQ(stored, 0xFF123456u) << "stored unmasked";
  EXPECT_EQ(XGetPixel(words, 3, 1), 0x123456u) << "read without the top byte";
  EXPECT_EQ(XGetPixel(words, -1, 0), 0u);
  EXPECT_EQ(XGetPixel(nullptr, 0, 0), 0u);
  XDestroyImage(words);
  EXPECT_EQ(XDestroyImage(nullptr), 0);
}

TEST_F(ImagesTest, PutImageClearsTheTopByteAndReadsZeroBeyondTheImage) {
  XImage* image =
      XCreateImage(dpy, nullptr, 32, ZPixmap, 0, static_cast<char*>(std::calloc(4, 4)), 2, 2, 0, 0);
  XPutPixel(image, 0, 0, 0xFF000001);
  XPutPixel(image, 1, 0, 0x00000002);
  XPutPixel(image, 0, 1, 0x00000003);
  XPutPixel(image, 1, 1, 0x7F000004);
  Pixmap p = canvas(4, 3);
  // Source from (1, 0), three wide, into (-1, 1): the first column falls off the drawable.
  EXPECT_EQ(XPutImage(dpy, p, nullptr, image, 1, 0, -1, 1, 3, 2), 1);
  // Source columns 2 and 3 land on x = 0 and 1. Both lie past the two-pixel-wide image, so they
  // overwrite the white with zero instead of leaving it.
  EXPECT_EQ(words(p, 4, 3), (Words{kWhite, kWhite, kWhite, kWhite,  //
                                   0, 0, kWhite, kWhite,            //
                                   0, 0, kWhite, kWhite}));
  XPutImage(dpy, p, nullptr, image, 0, 0, 2, 0, 2, 2);
  EXPECT_EQ(pixel(p, 2, 0), 1u);
  EXPECT_EQ(pixel(p, 3, 1), 4u);
  XPutImage(dpy, p, nullptr, image, -1, 0, 2, 2, 2, 1);
  EXPECT_EQ(pixel(p, 2, 2), 0u) << "left of the image";
  EXPECT_EQ(pixel(p, 3, 2), 1u);
  // The destination lies wholly off the drawable, yet the call still succeeds. Clipping must not
  // subtract such an origin in plain int, where the result would overflow.
  EXPECT_EQ(XPutImage(dpy, p, nullptr, image, 0, 0, INT_MIN, INT_MIN, 2, 2), 1) << "far away";
  EXPECT_EQ(XPutImage(dpy, 0, nullptr, image, 0, 0, 0, 0, 1, 1), 0);
  EXPECT_EQ(XPutImage(dpy, p, nullptr, nullptr, 0, 0, 0, 0, 1, 1), 0);
  XDestroyImage(image);
}

TEST_F(ImagesTest, PutImageOfABitmapWritesItsBits) {
  XImage* image =
      XCreateImage(dpy, nullptr, 1, XYBitmap, 0, static_cast<char*>(std::calloc(1, 1)), 3, 1, 0, 0);
  XPutPixel(image, 1, 0, 1);
  Pixmap p = canvas(3, 1);
  // The bits arrive as the pixel values 0 and 1, not as a pair of colours.
  XPutImage(dpy, p, nullptr, image, 0, 0, 0, 0, 3, 1);
  EXPECT_EQ(words(p, 3, 1), (Words{0, 1, 0}));
  XDestroyImage(image);
}

// A pattern where every pixel differs, so that a misplaced pixel always shows.
Pixmap pattern(Display* dpy, int size) {
  Pixmap p = XCreatePixmap(dpy, 1, size, size, 32);
  std::uint32_t* bits = winx11::find_drawable(p)->bits;
  // The multiplier is odd, so the low 24 bits of the product differ for each index below 2^24; the
  // mask therefore keeps the pixels distinct.
  for (int i = 0; i < size * size; ++i) bits[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
  return p;
}

TEST_F(ImagesTest, SelfOverlappingCopiesMatchACopyThroughABuffer) {
  constexpr int kSize = 16;
  struct Shift {
    int dx, dy;
  };
  // The spans cover columns 0 to 5 and 8 to 15. Columns 6 and 7 form a gap that the clipped copies
  // must leave untouched.
  XRectangle two_spans[] = {{0, 0, 6, 16}, {8, 0, 8, 16}};
  for (bool clipped : {false, true}) {
    for (Shift s : {Shift{1, 1}, Shift{-1, 0}, Shift{0, -1}, Shift{3, 0}, Shift{-2, 5},
                    Shift{1, -1}, Shift{0, 0}}) {
      SCOPED_TRACE(::testing::Message() << s.dx << "," << s.dy << (clipped ? " clipped" : ""));
      GC gc = make_gc();
      if (clipped) XSetClipRectangles(dpy, gc, 0, 0, two_spans, 2, Unsorted);
      Pixmap self = pattern(dpy, kSize), expected = pattern(dpy, kSize);
      Pixmap buffer = XCreatePixmap(dpy, 1, kSize, kSize, 32);
      // The expected picture goes through a separate pixmap, so its source is read in full before
      // a pixel is overwritten. The direct copy below has to choose its order instead: for a shift
      // of (1, 1), copying from the top left would read (3, 3) after (2, 2) had been written over
      // it.
      XCopyArea(dpy, expected, buffer, nullptr, 2, 2, 10, 10, 2, 2);
      XCopyArea(dpy, buffer, expected, gc, 2, 2, 10, 10, 2 + s.dx, 2 + s.dy);
      EXPECT_EQ(XCopyArea(dpy, self, self, gc, 2, 2, 10, 10, 2 + s.dx, 2 + s.dy), 1);
      EXPECT_EQ(words(self, kSize, kSize), words(expected, kSize, kSize));
    }
  }
}

TEST_F(ImagesTest, CopyAreaCutsToBothDrawables) {
  Pixmap src = canvas(3, 3, 0);
  Pixmap dst = canvas(4, 4);
  // The request reads x from -1 to 3 and y from 1 to 5. What exists of that is x 0 to 2 and y 1 to
  // 2, which lands on columns 1 to 3 of rows 0 and 1.
  XCopyArea(dpy, src, dst, nullptr, -1, 1, 5, 5, 0, 0);
  EXPECT_EQ(grid(dst, 4, 4), (std::vector<std::string>{".###", ".###", "....", "...."}));
  EXPECT_EQ(XCopyArea(dpy, src, dst, nullptr, INT_MAX, INT_MIN, 0xFFFFFFFFu, 9, INT_MIN, 0), 1);
  EXPECT_EQ(XCopyArea(dpy, src, dst, nullptr, 0, 0, 9, 9, INT_MAX, INT_MAX), 1);
  EXPECT_EQ(grid(dst, 4, 4), (std::vector<std::string>{".###", ".###", "....", "...."}));
}

TEST_F(ImagesTest, FreedPixmapsKeepTheirIdAndRefuseWork) {
  Pixmap p = canvas(2, 2);
  EXPECT_EQ(XFreePixmap(dpy, 1), 0) << "the root";
  EXPECT_EQ(XFreePixmap(dpy, 0), 0);
  EXPECT_EQ(XFreePixmap(dpy, p), 1);
  Pixmap q = canvas(2, 2);
  // The new pixmap takes the next id rather than the freed one, so a stale id cannot reach a newer
  // pixmap.
  EXPECT_EQ(q, p + 1);
  EXPECT_EQ(XCopyArea(dpy, p, q, nullptr, 0, 0, 1, 1, 0, 0), 0);
  EXPECT_EQ(XFillRectangle(dpy, p, nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(XGetImage(dpy, p, 0, 0, 1, 1, AllPlanes, ZPixmap), nullptr);
}

}  // namespace
