// Pictures: JPEG and PNG decoding, JPEG encoding at a quality, cropping,
// and the table of sprites made from pictures at run time.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "engine/picture/Picture.h"
#include "engine/picture/PictureSprites.h"
#include "tests/platform/PictureFixtures.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

const Rgba kRed{230, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{30, 60, 220, 255}, kYellow{250, 220, 30, 255};

int MaxChannelDiff(const uint8_t* p, const Rgba& c) {
  int d = 0;
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(p[i]) - int(c[i])));
  return d;
}

uint32_t Crc32(const uint8_t* d, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= d[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void PutBe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
}

// A real PNG whose header claims another size (with a valid checksum, so
// only the size can be the reason for refusing it).
std::string PngClaiming(uint32_t w, uint32_t h) {
  Picture p = QuadrantPicture(4, 4, 2, 2, kRed, kGreen, kBlue, kYellow);
  std::string png = EncodePng(p);
  // Signature (8), then IHDR: length (4), "IHDR" (4), width, height, ...
  PutBe32(png, 16, w);
  PutBe32(png, 20, h);
  PutBe32(png, 29, Crc32(reinterpret_cast<const uint8_t*>(png.data()) + 12, 17));
  return png;
}

// A real JPEG whose frame header claims another size.
std::string JpegClaiming(uint16_t w, uint16_t h) {
  std::string jpg = JpegBytes(QuadrantPicture(16, 16, 8, 8, kRed, kGreen, kBlue, kYellow), 80);
  for (size_t i = 2; i + 9 < jpg.size(); ++i)
    if (uint8_t(jpg[i]) == 0xff && uint8_t(jpg[i + 1]) == 0xc0) {  // baseline frame: FFC0 len(2) bits(1) h w
      jpg[i + 5] = char(h >> 8), jpg[i + 6] = char(h & 0xff);
      jpg[i + 7] = char(w >> 8), jpg[i + 8] = char(w & 0xff);
      return jpg;
    }
  return {};
}

Picture Noise(int w, int h) {
  Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
  uint32_t s = 12345;
  for (auto& b : p.rgba) b = uint8_t((s = s * 1103515245u + 12345u) >> 24);
  return p;
}

}  // namespace

TEST(Picture, JpegRoundTripKeepsSizeAndColours) {
  struct Case {
    int w, h, quality, tolerance;
  } cases[] = {
      {60, 80, 60, 12},   // the race's live view
      {300, 200, 90, 6},  // an avatar larger than it is shown
      {17, 33, 10, 40},   // odd sizes, lowest useful quality
      {1, 1, 75, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " q" + std::to_string(c.quality));
    const int sx = c.w / 2, sy = c.h / 2;
    Picture in = QuadrantPicture(c.w, c.h, sx, sy, kRed, kGreen, kBlue, kYellow);
    std::vector<uint8_t> jpeg;
    std::string error;
    ASSERT_TRUE(EncodeJpeg(in, c.quality, jpeg, error)) << error;
    Picture out;
    ASSERT_TRUE(DecodePicture(jpeg.data(), jpeg.size(), out, error)) << error;
    ASSERT_EQ(out.width, c.w);
    ASSERT_EQ(out.height, c.h);
    ASSERT_EQ(out.rgba.size(), size_t(c.w) * size_t(c.h) * 4);
    // The middle of each quadrant, away from the blurred edges between them.
    struct Probe {
      int x, y;
      Rgba colour;
    } probes[] = {{sx / 2, sy / 2, kRed},
                  {(sx + c.w) / 2, sy / 2, kGreen},
                  {sx / 2, (sy + c.h) / 2, kBlue},
                  {(sx + c.w) / 2, (sy + c.h) / 2, kYellow}};
    for (const Probe& p : probes) {
      if (c.w == 1 && p.colour != kYellow) continue;  // one pixel: only the bottom-right quadrant exists
      EXPECT_LE(MaxChannelDiff(out.At(p.x, p.y), p.colour), c.tolerance) << "at " << p.x << "," << p.y;
      EXPECT_EQ(out.At(p.x, p.y)[3], 255) << "a JPEG is opaque";
    }
  }
}

TEST(Picture, JpegQualityIsHonouredAndClamped) {
  Picture noise = Noise(64, 64);
  std::vector<uint8_t> low, high, below, above;
  std::string error;
  ASSERT_TRUE(EncodeJpeg(noise, 20, low, error)) << error;
  ASSERT_TRUE(EncodeJpeg(noise, 95, high, error)) << error;
  EXPECT_GT(high.size(), low.size() * 2) << "a higher quality keeps more detail";
  ASSERT_TRUE(EncodeJpeg(noise, 0, below, error)) << "clamped to 1: " << error;
  ASSERT_TRUE(EncodeJpeg(noise, 500, above, error)) << "clamped to 100: " << error;
  EXPECT_LT(below.size(), low.size());
  EXPECT_GT(above.size(), high.size());

  Picture bad{4, 4, std::vector<uint8_t>(10)};
  EXPECT_FALSE(EncodeJpeg(bad, 60, low, error)) << "pixels that do not fill the size";
  EXPECT_TRUE(low.empty());
  EXPECT_FALSE(EncodeJpeg(Picture{}, 60, low, error));
}

TEST(Picture, PngKeepsAlphaAndConvertsEveryColourType) {
  // Three by two pixels, each different, with alpha from clear to opaque.
  const std::vector<uint8_t> px = {10,  20,  30,  0,   200, 100, 50, 64,  1, 2, 3, 128,
                                   255, 255, 255, 255, 90,  180, 45, 200, 0, 0, 0, 17};
  struct Case {
    const char* name;
    png_uint_32 format;
  } cases[] = {
      {"RGBA", PNG_FORMAT_RGBA}, {"RGB", PNG_FORMAT_RGB}, {"gray+alpha", PNG_FORMAT_GA}, {"gray", PNG_FORMAT_GRAY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string png = EncodePng(3, 2, px, c.format);
    ASSERT_FALSE(png.empty());
    Picture out;
    std::string error;
    ASSERT_TRUE(DecodePicture(png, out, error)) << error;
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    const bool gray = c.format == PNG_FORMAT_GA || c.format == PNG_FORMAT_GRAY;
    const bool alpha = c.format == PNG_FORMAT_RGBA || c.format == PNG_FORMAT_GA;
    for (size_t i = 0; i < 6; ++i) {
      const uint8_t* in = &px[i * 4];
      std::vector<uint8_t> want = {in[0], gray ? in[0] : in[1], gray ? in[0] : in[2], alpha ? in[3] : uint8_t(255)};
      std::vector<uint8_t> got(out.rgba.begin() + long(i) * 4, out.rgba.begin() + long(i) * 4 + 4);
      EXPECT_EQ(got, want) << "pixel " << i << " (rows from the top, alpha straight)";
    }
  }
}

TEST(Picture, BrokenAndOversizedInputsAreRefused) {
  const std::string png = EncodePng(QuadrantPicture(300, 200, 150, 100, kRed, kGreen, kBlue, kYellow));
  const std::string jpg = JpegBytes(Noise(300, 200), 80);
  ASSERT_GT(png.size(), 100u);
  ASSERT_GT(jpg.size(), 1000u);
  std::string damagedPng = png;
  damagedPng[damagedPng.size() / 2] = char(damagedPng[damagedPng.size() / 2] ^ 0x5a);  // inside the pixel data
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // a part of the error, when it must name the cause
  } cases[] = {
      {"nothing", "", nullptr},
      {"an error page", "<html><body>404 Not Found</body></html>", "not a JPEG or PNG"},
      {"a PNG signature alone", png.substr(0, 8), nullptr},
      {"a PNG cut in half", png.substr(0, png.size() / 2), nullptr},
      // (Only the end marker missing would still hold every pixel: that one is read.)
      {"a PNG cut inside its last data chunk", png.substr(0, png.size() - 20), nullptr},
      {"a damaged PNG", damagedPng, nullptr},
      {"a JPEG start alone", std::string("\xff\xd8\xff", 3), nullptr},
      {"a JPEG cut in half", jpg.substr(0, jpg.size() / 2), nullptr},
      {"a JPEG cut before its end marker", jpg.substr(0, jpg.size() - 2), nullptr},
      {"a PNG claiming 60000 x 60000", PngClaiming(60000, 60000), "60000 x 60000"},
      {"a PNG claiming 9000 x 1", PngClaiming(9000, 1), "9000 x 1"},
      {"a JPEG claiming 65000 x 65000", JpegClaiming(65000, 65000), "65000 x 65000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture out = QuadrantPicture(2, 2, 1, 1, kRed, kGreen, kBlue, kYellow);
    std::string error;
    EXPECT_FALSE(DecodePicture(c.bytes, out, error));
    EXPECT_TRUE(out.empty() && out.rgba.empty()) << "nothing half-decoded is handed out";
    EXPECT_FALSE(error.empty());
    if (c.reason) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  // The limits themselves are not refused.
  Picture out;
  std::string error;
  EXPECT_FALSE(DecodePicture(PngClaiming(8192, 1), out, error)) << "the claimed pixels are missing";
  EXPECT_EQ(error.find("too large"), std::string::npos) << error;
}

TEST(Picture, CropTakesTheRectangleClippedToThePicture) {
  // Each pixel tells where it came from: red = x, green = y.
  Picture p{10, 6, std::vector<uint8_t>(10 * 6 * 4)};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      uint8_t* q = p.rgba.data() + (y * 10 + x) * 4;
      q[0] = uint8_t(x), q[1] = uint8_t(y), q[2] = 7, q[3] = 255;
    }
  struct Case {
    int x, y, w, h;
    int wantX, wantY, wantW, wantH;
  } cases[] = {
      {2, 1, 3, 4, 2, 1, 3, 4},               // inside
      {0, 0, 10, 6, 0, 0, 10, 6},             // the whole picture
      {7, 4, 8, 8, 7, 4, 3, 2},               // past the right and bottom edges
      {-3, -2, 5, 4, 0, 0, 2, 2},             // before the left and top edges
      {0, 2, INT_MAX, INT_MAX, 0, 2, 10, 4},  // sizes that overflow when added
      {10, 0, 4, 4, 0, 0, 0, 0},              // entirely outside
      {3, 3, 0, 2, 0, 0, 0, 0},               // no width
      {-20, 0, 5, 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                 std::to_string(c.h));
    Picture r = Crop(p, c.x, c.y, c.w, c.h);
    ASSERT_EQ(r.width, c.wantW);
    ASSERT_EQ(r.height, c.wantH);
    ASSERT_EQ(r.rgba.size(), size_t(c.wantW) * size_t(c.wantH) * 4);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        ASSERT_EQ(r.At(x, y)[0], c.wantX + x);
        ASSERT_EQ(r.At(x, y)[1], c.wantY + y);
      }
  }
}

TEST(PictureSprites, OneEntryPerKeyBoundedAndFreed) {
  PictureSprites::Clear();
  const size_t liveBefore = ObjectRegistry::LiveCount();
  Picture a = QuadrantPicture(4, 2, 2, 1, kRed, kGreen, kBlue, kYellow);
  Ref<Sprite> s = PictureSprites::Put("http://x/a.png", a);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->texture);
  EXPECT_EQ(s->rect.width, 4);
  EXPECT_EQ(s->rect.height, 2);
  EXPECT_EQ(s->texture->pixels(), a.rgba);
  const uint32_t version = s->texture->version();

  // The same key again: the same sprite, showing the new pixels.
  Ref<Sprite> again = PictureSprites::Put("http://x/a.png", QuadrantPicture(3, 5, 1, 1, kRed, kRed, kRed, kRed));
  EXPECT_EQ(again, s);
  EXPECT_EQ(s->rect.width, 3);
  EXPECT_EQ(s->rect.height, 5);
  EXPECT_EQ(s->texture->width(), 3);
  EXPECT_NE(s->texture->version(), version) << "the renderer uploads it again";
  EXPECT_FALSE(PictureSprites::Put("http://x/a.png", Picture{})) << "an empty picture makes nothing";
  EXPECT_EQ(s->texture->width(), 3) << "and leaves the entry as it was";
  EXPECT_FALSE(PictureSprites::Put("http://x/new.png", Picture{}));
  EXPECT_EQ(PictureSprites::Count(), 1u);

  // A table of 30 rows rebuilt many times holds 30 entries, not thousands.
  for (int round = 0; round < 50; ++round)
    for (int row = 0; row < 30; ++row)
      PictureSprites::Put("http://x/" + std::to_string(row) + ".png",
                          QuadrantPicture(2, 2, 1, 1, kRed, kGreen, kBlue, kYellow));
  EXPECT_EQ(PictureSprites::Count(), 31u);
  EXPECT_EQ(ObjectRegistry::LiveCount(), liveBefore + 31 * 2) << "a texture and a sprite per entry";

  // Past the capacity the entry used longest ago goes; a found one counts as used.
  PictureSprites::SetCapacity(3);
  ASSERT_EQ(PictureSprites::Count(), 3u);
  Ref<Sprite> r27 = PictureSprites::Find("http://x/27.png"), r28 = PictureSprites::Find("http://x/28.png");
  ASSERT_TRUE(r27 && r28);
  EXPECT_FALSE(s) << "the first entry was dropped and reads as none";
  Ref<Sprite> r29 = PictureSprites::Find("http://x/29.png");
  PictureSprites::Find("http://x/27.png");
  PictureSprites::Put("http://x/b.png", a);
  EXPECT_TRUE(r27);
  EXPECT_FALSE(r28) << "the oldest use goes first";
  EXPECT_TRUE(r29);

  PictureSprites::Clear();
  EXPECT_FALSE(r27);
  EXPECT_EQ(ObjectRegistry::LiveCount(), liveBefore);
  PictureSprites::SetCapacity(256);
}
