// Frames after the first, from the module's own skin package (carried by this program):
//  - later frames and partial repaints of every page give the first frame's pixels, also once
//    stretched parts are kept
//  - a full repaint of a page allocates nothing once its parts are kept
//  - kept parts stay within their bounds, and a part past the pixel budget is never kept
//  - kept parts go with the pictures they were made from
//  - marked-up text measured once follows a change of its text
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "heap_count.h"
#include "kit/progress.h"
#include "kit_fixture.h"

using kitfixture::Built;
using kitfixture::EncodePng;
using kitfixture::Solid;
using kitfixture::Window;

namespace {

// The module's package, as the windows read it.
const kit::SkinPackage& ModulePackage() {
  static kit::SkinPackage package;
  if (!package.IsOpen()) {
    std::vector<unsigned char> archive;
    if (kit::LoadSkinPackageResource(::GetModuleHandleW(nullptr), &archive)) {
      package.Open(std::move(archive));
    }
  }
  return package;
}

// One page of a window: its layout and the control states the window's code sets for it.
struct Page {
  const char* what;
  const wchar_t* layout;
  std::function<void(kit::CPaintManagerUI&)> show;
  bool stretches;  // draws pictures at other sizes than their own
};

void SetVisible(kit::CPaintManagerUI& manager, const wchar_t* name, bool visible) {
  if (kit::CControlUI* control = manager.FindControl(name)) control->SetVisible(visible);
}

void SetText(kit::CPaintManagerUI& manager, const wchar_t* name, const wchar_t* text) {
  if (kit::CControlUI* control = manager.FindControl(name)) control->SetText(text);
}

const Page kPages[] = {
    {"install start", L"InputSettingInst.xml",
     [](kit::CPaintManagerUI& m) { m.FindControl(L"btnCustom")->SetBkImage(L"btnCustomDown.png"); },
     true},
    {"install custom panel", L"InputSettingInst.xml",
     [](kit::CPaintManagerUI& m) {
       m.FindControl(L"btnCustom")->SetBkImage(L"btnCustomUp.png");
       SetText(m, L"btnInstallNow", L"立即安装");
       SetText(m, L"btnCustomShow", L"收起");
       for (const wchar_t* name : {L"lbInstPath", L"comSelectPath", L"edtSetInstallPath",
                                   L"btnLicense", L"lbInstallNote"}) {
         SetVisible(m, name, true);
       }
       SetText(m, L"edtSetInstallPath", L"C:\\Program Files (x86)\\vantrime");
       SetVisible(m, L"ckSetDefaultInput", false);
     },
     true},
    {"installing", L"InputSettingInst.xml",
     [](kit::CPaintManagerUI& m) {
       SetVisible(m, L"pageStart", false);
       SetVisible(m, L"pageInstallOn", true);
       static_cast<kit::CProgressUI*>(m.FindControl(L"prgInstall"))->SetValue(45);
       SetText(m, L"lbProgInstallStep", L"45%");
     },
     true},
    {"message box", L"ComboxInputSettingInst.xml", [](kit::CPaintManagerUI&) {}, false},
    {"uninstall reasons", L"InputSettingUninst.xml", [](kit::CPaintManagerUI&) {}, false},
};

struct PageFrames {
  kit::CPaintManagerUI manager;
  kit::DrawingSurface surface;
  bool ok = false;

  PageFrames(const Page& page, int dpi) {
    manager.SetDpi(dpi);
    manager.SetPackage(&ModulePackage());
    kit::CDialogBuilder builder;
    manager.AttachDialog(builder.Create(page.layout, nullptr, &manager));
    if (manager.GetRoot() == nullptr) return;
    page.show(manager);
    ok = manager.CreateSurface(surface);
  }
  core::PixelRect Whole() const {
    const SIZE size = manager.GetClientSize();
    return core::PixelRect{0, 0, size.cx, size.cy};
  }
  void Render(const core::PixelRect& area) { manager.Render(surface, area); }
  std::vector<std::uint32_t> Pixels() {
    const core::PixelView view = surface.Pixels();
    return std::vector<std::uint32_t>(view.pixels, view.pixels + view.width * view.height);
  }
};

// 100 %, 150 % (the double-size pictures drawn smaller) and 200 %.
constexpr int kDpis[] = {96, 144, 192};

TEST(Frames, LaterFramesAndPartialRepaintsRepeatTheFirstFramesPixels) {
  ASSERT_TRUE(ModulePackage().IsOpen());
  for (const int dpi : kDpis) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(testing::Message() << page.what << " at " << dpi << " DPI");
      PageFrames frames(page, dpi);
      ASSERT_TRUE(frames.ok);
      frames.Render(frames.Whole());
      const std::vector<std::uint32_t> first = frames.Pixels();
      for (int frame = 2; frame <= 4; ++frame) {
        frames.Render(frames.Whole());
        EXPECT_EQ(frames.Pixels(), first) << "frame " << frame;
      }
      if (page.stretches) {
        EXPECT_GT(frames.manager.GetScaledParts().PartCount(), 0u) << "nothing was kept";
      }
      // Repaints of strips across the window draw the kept parts clipped, as a hover does.
      const core::PixelRect whole = frames.Whole();
      for (const core::PixelRect& strip :
           {core::PixelRect{0, 0, whole.right, 30}, core::PixelRect{150, 200, 400, 300},
            core::PixelRect{whole.right - 7, 0, whole.right, whole.bottom}}) {
        frames.Render(strip);
        EXPECT_EQ(frames.Pixels(), first) << "strip " << strip.left << "," << strip.top;
      }
    }
  }
}

TEST(Frames, AFullRepaintAllocatesNothingOnceItsPartsAreKept) {
  for (const int dpi : kDpis) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(testing::Message() << page.what << " at " << dpi << " DPI");
      PageFrames frames(page, dpi);
      ASSERT_TRUE(frames.ok);
      frames.Render(frames.Whole());
      frames.Render(frames.Whole());
      const core::PixelRect whole = frames.Whole();
      const long before = heapcount::g_allocations.load();
      frames.Render(whole);
      EXPECT_EQ(heapcount::g_allocations.load() - before, 0);
    }
  }
}

// A nine-part bar whose fill changes width at every step, as the install progress does.
std::string BarLayout(int value) {
  return Window(200, 20,
                "<Container><Progress name=\"bar\" float=\"true\" pos=\"5,5,0,0\" width=\"180\" "
                "height=\"10\" value=\"" +
                    std::to_string(value) +
                    "\" foreimage=\"file='bar.png' corner='2,2,2,2'\" /></Container>");
}

kitfixture::Pixels BarPicture() {
  kitfixture::Pixels bar = kitfixture::Columns(37, 9);
  // Translucent rows, so the parts are blended rather than copied.
  for (int x = 0; x < 37; ++x) bar.argb[static_cast<std::size_t>(4) * 37 + x] = 0x80FF8040u;
  return bar;
}

TEST(Frames, KeptPartsStayWithinTheirBoundsAndDrawAsAFreshWindow) {
  const std::string png = EncodePng(BarPicture());
  Built live(BarLayout(0), {{"bar.png", png}});
  ASSERT_TRUE(live.ok);
  auto* bar = dynamic_cast<kit::CProgressUI*>(live.Find(L"bar"));
  ASSERT_NE(bar, nullptr);
  for (int value = 1; value <= 100; value += 3) {
    SCOPED_TRACE(value);
    bar->SetValue(value);
    live.Render();
    live.Render();  // the second drawing of a size keeps its parts
    const kit::ScaledPartCache& kept = live.manager.GetScaledParts();
    const kit::Picture* picture = live.manager.GetPicture(L"bar.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(kept.PartCountOf(*picture), kit::ScaledPartCache::kMaxPartsPerPicture);
    EXPECT_LE(kept.PartCount(), kit::ScaledPartCache::kMaxParts);
    EXPECT_LE(kept.PixelCount(), kit::ScaledPartCache::kPixelBudget);
    Built fresh(BarLayout(value), {{"bar.png", png}});
    ASSERT_TRUE(fresh.ok);
    bool same = true;
    for (int y = 0; y < 20 && same; ++y) {
      for (int x = 0; x < 200 && same; ++x) same = live.At(x, y) == fresh.At(x, y);
    }
    EXPECT_TRUE(same);
  }
  EXPECT_GT(live.manager.GetScaledParts().PartCount(), 0u);
}

TEST(Frames, APartPastThePixelBudgetIsStretchedAtEveryFrameAndNeverKept) {
  // 1,100 x 1,000 pixels: more than the budget of one window.
  Built built(Window(1100, 1000, "<Container bkimage=\"wide.png\" />"),
              {{"wide.png", EncodePng(kitfixture::Columns(300, 7))}});
  ASSERT_TRUE(built.ok);
  const std::uint32_t first = built.At(1099, 999);
  built.Render();
  built.Render();
  EXPECT_EQ(built.manager.GetScaledParts().PartCount(), 0u);
  EXPECT_EQ(built.At(1099, 999), first);
  EXPECT_EQ(kitfixture::ColumnOf(built.At(1099, 999)), 299);
}

TEST(Frames, KeptPartsGoWithThePicturesTheyWereMadeFrom) {
  const std::string layout = Window(30, 30, "<Container bkimage=\"same.png\" />");
  Built built(layout, {{"same.png", EncodePng(Solid(7, 7, 0xFFFF0000u))}});
  ASSERT_TRUE(built.ok);
  built.Render();
  ASSERT_GT(built.manager.GetScaledParts().PartCount(), 0u);
  // Another package: the pictures and what was made of them are found again.
  auto other = kitfixture::Package({{"same.png", EncodePng(Solid(7, 7, 0xFF0000FFu))}});
  built.manager.SetPackage(other.get());
  EXPECT_EQ(built.manager.GetScaledParts().PartCount(), 0u);
  built.Render();
  built.Render();
  EXPECT_EQ(built.At(15, 15), 0xFF0000FFu);
}

TEST(Frames, MarkedUpTextMeasuredOnceFollowsItsText) {
  Built built(Window(
      200, 20,
      "<Container><Label name=\"link\" float=\"true\" pos=\"0,0,0,0\" width=\"200\" "
      "height=\"20\" showhtml=\"true\" textcolor=\"#FFFFFFFF\" text=\"&lt;u&gt;ab&lt;/u&gt;\" "
      "/></Container>"));
  ASSERT_TRUE(built.ok);
  const core::PixelRect shortText =
      kitfixture::DrawnBounds(built.surface, {0, 0, 200, 20}, kitfixture::NotEmpty);
  ASSERT_FALSE(shortText.IsEmpty());
  built.Find(L"link")->SetText(L"<u>abcdefgh</u>");
  built.Render();
  const core::PixelRect longText =
      kitfixture::DrawnBounds(built.surface, {0, 0, 200, 20}, kitfixture::NotEmpty);
  EXPECT_GT(longText.Width(), shortText.Width() + 10);
  built.Find(L"link")->SetText(L"<u>ab</u>");
  built.Render();
  EXPECT_EQ(kitfixture::DrawnBounds(built.surface, {0, 0, 200, 20}, kitfixture::NotEmpty),
            shortText);
}

}  // namespace
