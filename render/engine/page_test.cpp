/*
 * Opens engines on small pages and checks what they hold afterwards: brush geometry, pattern size,
 * cache length, dither tables and the scales of a rotated page. Each successful open is paired
 * with a close, which must null the holder it is given. The later tests check which holder
 * receives the engine and which status comes back for bad modes, a null page and bad module names.
 */
#include "render/engine/page.h"

#include <gtest/gtest.h>

#include "render/engine/brush/brush.h"
#include "render/engine/test/engine_test_support.h"
#include "render/engine/external/external.h"

namespace qx::render {
namespace {

TEST(OpenPage, BrushGeometryAndCacheSizePerFormat) {
  struct Case {
    uint32_t mode;
    uint8_t scale;
    uint16_t patternBytes;
    size_t entries;
  };
  // Pattern bytes follow from a square brush of 8 times the scale: 24-bit at scale 3 takes 24 * 24
  // * 3 = 1728. At that size the cache drops to 35 entries.
  const Case cases[] = {{kModeMono0, 1, 8, 255},   {kModePlanar, 1, 24, 255},  {kModeIndex8, 1, 64, 255},
                        {kModeRgb24, 1, 192, 255}, {kModeMono1, 3, 72, 255},   {kModeRgb24, 3, 1728, 35}};
  for (const Case& c : cases) {
    PAGESTUFFtag page = test::PageOf(64, 64, 64);
    page.bBrushScaleX = page.bBrushScaleY = c.scale;
    RenderEngine* e = test::OpenEngine(c.mode, page);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->brushWidth, 8 * c.scale);
    EXPECT_EQ(e->patternBytes, c.patternBytes) << c.mode;
    EXPECT_EQ(e->cache.size(), c.entries) << c.mode;
    REClosePage(&e);
    EXPECT_EQ(e, nullptr);
  }
}

TEST(OpenPage, MatricesAndRotatedGeometry) {
  PAGESTUFFtag page = test::PageOf(64, 64, 64);
  page.xOrg = 5;
  page.yOrg = 7;
  page.yExt = 100;
  page.bBrushScaleX = 2;
  page.bStyleScaleY = 3;
  RenderEngine* e = test::OpenEngine(kModeMono1, page);
  EXPECT_EQ(e->dither[1], kDitherMode1.data());
  EXPECT_EQ(e->ditherOriginX, 5);
  EXPECT_EQ(e->brushScaleX, 2);
  EXPECT_EQ(e->brushScaleY, 1) << "a scale of 0 becomes 1";
  REClosePage(&e);
  // The page values stay the same, so the changes below come from rotation alone.
  page.bRotated = 1;
  e = test::OpenEngine(kModePlanar, page);
  EXPECT_EQ(e->dither[2], kDitherPlanar[2].data());
  // 93 is yExt 100 less yOrg 7; the y origin takes xOrg 5, and the scales swap axes.
  EXPECT_EQ(e->ditherOriginX, 93);
  EXPECT_EQ(e->ditherOriginY, 5);
  EXPECT_EQ(e->brushScaleX, 1);
  EXPECT_EQ(e->brushScaleY, 2);
  EXPECT_EQ(e->styleScaleX, 3);
  REClosePage(&e);
}

TEST(OpenPage, EngineGoesToTheListHolderAndBadModesAreRefused) {
  PAGESTUFFtag page = test::PageOf(64, 64, 64);
  RenderPrimitiveList list;
  ASSERT_EQ(REOpenPage(&list, nullptr, kModeIndex8, nullptr, nullptr, &page, 0), 0);
  EXPECT_NE(list.engine, nullptr);
  EXPECT_EQ(REClosePage(&list.engine), 0);
  EXPECT_EQ(REClosePage(&list.engine), 0) << "an empty holder is left alone";
  RenderEngine* e = nullptr;
  for (const uintptr_t mode : {2, 3, 5, 9, 11, 14, 16, 17}) {
    EXPECT_EQ(REOpenPage(nullptr, &e, mode, nullptr, nullptr, &page, 0), kREUnsupported) << mode;
    EXPECT_EQ(e, nullptr);
  }
  EXPECT_EQ(REOpenPage(nullptr, &e, 0, nullptr, nullptr, nullptr, 0), kREFault);
}

TEST(OpenPage, RendererModulesComeOnlyFromTheDriverDirectory) {
  PAGESTUFFtag page = test::PageOf(64, 64, 64);
  RenderEngine* e = nullptr;
  for (const char16_t* name : {u"QELTANOSUCH", u"/tmp/QELTAR24", u"..\\QELTAR24", u"sub/QELTAR24", u""}) {
    // The mode argument also carries a module name, passed as the string's address.
    EXPECT_EQ(REOpenPage(nullptr, &e, reinterpret_cast<uintptr_t>(name), nullptr, nullptr, &page, 0), kRELoadFailed);
    EXPECT_EQ(e, nullptr);
  }
}

}  // namespace
}  // namespace qx::render
