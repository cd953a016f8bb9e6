// Painting of the window kit, read back from rendered bitmaps:
//  - pictures: dest cut at the control's edge, the check picture of an option, nine-part
//    corners, transparent corners, missing pictures, loose files, the repaint area
//  - state pictures of buttons, options and combos, driven by pointer input, and the
//    notifications that input sends
//  - progress fills with the source kept
//  - text: the alpha rule of transparent windows, alignment and text padding, clipping, markup
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "kit/button.h"
#include "kit/combo.h"
#include "kit/progress.h"
#include "kit_fixture.h"

using kitfixture::Built;
using kitfixture::CountWhere;
using kitfixture::DrawnBounds;
using kitfixture::EncodePng;
using kitfixture::Member;
using kitfixture::NotEmpty;
using kitfixture::Solid;
using kitfixture::Window;

namespace {

// Pixels are 0xAARRGGBB. All three constants carry alpha 255, so an equality check against one of
// them proves full opacity as well as the colour.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Looks at alpha alone and ignores the colour, so it also fits blended glyph edges. The text tests
// pass it to CountWhere as the predicate.
bool IsOpaque(std::uint32_t pixel) { return (pixel >> 24) == 0xFF; }

// ---------------------------------------------------------------------------------------------
// pictures

TEST(PaintPictures, DestIsCutAtTheControlsEdge) {
  // 30 wide: left half red, right half blue. The dest reaches 20 pixels past the label's right
  // edge, so it is cut there and the whole picture is drawn into what remains.
  kitfixture::Pixels halves = Solid(30, 10, kRed);
  // Pixels are stored row by row, so (x, y) sits at y * 30 + x. Columns 15 to 29 turn blue, which
  // puts the seam exactly in the middle.
  for (int y = 0; y < 10; ++y) {
    for (int x = 15; x < 30; ++x) halves.argb[static_cast<std::size_t>(y) * 30 + x] = kBlue;
  }
  Built built(Window(60, 20,
                     "<Container><Label float=\"true\" pos=\"5,5,0,0\" width=\"20\" height=\"10\" "
                     "bkimage=\"file='halves.png' dest='10,0,40,10'\" /></Container>"),
              {{"halves.png", EncodePng(halves)}});
  // An assertion that ends the test, because reading pixels of a window that was not built would
  // tell nothing.
  ASSERT_TRUE(built.ok);
  // The dest is relative to the label, so its left edge is 5 + 10 = 15 and its right edge would be
  // 5 + 40 = 45. The label ends at 5 + 20 = 25, which leaves 10 columns. Right and bottom are
  // exclusive in these rectangles.
  EXPECT_EQ(DrawnBounds(built.surface, {0, 0, 60, 20}, NotEmpty), (core::PixelRect{15, 5, 25, 15}));
  // Thirty source columns squeezed into 10 pixels give 3 columns per pixel, so the seam lands 5
  // pixels in: 15 to 19 are red and 20 to 24 blue. Cropping the picture instead of scaling it
  // would show source columns 0 to 9, all red.
  EXPECT_EQ(built.At(15, 5), kRed);
  EXPECT_EQ(built.At(19, 14), kRed);
  EXPECT_EQ(built.At(20, 5), kBlue);
  EXPECT_EQ(built.At(24, 14), kBlue);
}

// The option is 200x16 and its picture 15x15, so stretching the picture over the control, or
// painting it a second time elsewhere, would enlarge the drawn bounds.
TEST(PaintPictures, CheckPictureSitsAtTheOptionsTopLeftAndNowhereElse) {
  Built built(Window(240, 40,
                     "<Container><Option name=\"ck\" float=\"true\" pos=\"20,10,0,0\" width=\"200\" height=\"16\" "
                     "normalimage=\"file='ck_norm.png' dest='0,0,15,15'\" "
                     "selectedimage=\"file='ck_down.png' dest='0,0,15,15'\" selected=\"true\" /></Container>"),
              {{"ck_down.png", EncodePng(Solid(15, 15, kGreen))},
               {"ck_norm.png", EncodePng(Solid(15, 15, kBlue))}});
  ASSERT_TRUE(built.ok);
  // The dest 0,0,15,15 moved by the option's position 20,10. The option itself reaches to 220,26.
  const core::PixelRect check{20, 10, 35, 25};
  EXPECT_EQ(DrawnBounds(built.surface, {0, 0, 240, 40}, NotEmpty), check);
  // All 225 pixels must be green, so nothing of the blue normal picture shows while the option is
  // selected.
  EXPECT_EQ(CountWhere(built.surface, check, [](std::uint32_t p) { return p == kGreen; }), 15 * 15);

  // Unselected, the normal picture takes the same place.
  dynamic_cast<kit::COptionUI*>(built.Find(L"ck"))->Selected(false);
  // At and the counting helpers read the last rendered bitmap, so a state change has to be
  // rendered before it can be checked.
  built.Render();
  EXPECT_EQ(DrawnBounds(built.surface, {0, 0, 240, 40}, NotEmpty), check);
  EXPECT_EQ(CountWhere(built.surface, check, [](std::uint32_t p) { return p == kBlue; }), 15 * 15);
}

TEST(PaintPictures, NinePartKeepsCornersUnscaled) {
  // 6x6: a 2-pixel red frame around a green middle, drawn 30x20 with 2-pixel corners.
  kitfixture::Pixels framed = Solid(6, 6, kRed);
  // Rows and columns 2 and 3 become green, which leaves a red border 2 pixels thick on each side.
  for (int y = 2; y < 4; ++y) {
    for (int x = 2; x < 4; ++x) framed.argb[static_cast<std::size_t>(y) * 6 + x] = kGreen;
  }
  Built built(Window(30, 20, "<Container bkimage=\"file='framed.png' corner='2,2,2,2'\" />"),
              {{"framed.png", EncodePng(framed)}});
  ASSERT_TRUE(built.ok);
  // With 2-pixel borders the middle measures 30 - 4 = 26 by 20 - 4 = 16 pixels. Scaling the
  // picture as a whole would make the side borders 10 pixels wide, since 30 / 6 = 5, and this
  // count would drop.
  EXPECT_EQ(CountWhere(built.surface, {2, 2, 28, 18}, [](std::uint32_t p) { return p == kGreen; }), 26 * 16);
  // The remaining 600 - 416 = 184 pixels are red. Together the two counts cover the whole surface,
  // so no pixel may be a blend of red and green at the seams.
  EXPECT_EQ(CountWhere(built.surface, {0, 0, 30, 20}, [](std::uint32_t p) { return p == kRed; }),
            30 * 20 - 26 * 16);
}

TEST(PaintPictures, TransparentCornersStayFullyTransparent) {
  // A background whose corner pixels have alpha 0, as the windows' rounded backgrounds do.
  kitfixture::Pixels rounded = Solid(20, 20, 0xFF3060C0u);
  // The four corners as x, y pairs. Their pixels become white with alpha 0, so a painter that
  // ignored alpha would leave visible white there.
  for (const auto& corner : {std::pair<int, int>{0, 0}, {19, 0}, {0, 19}, {19, 19}}) {
    rounded.argb[static_cast<std::size_t>(corner.second) * 20 + corner.first] = 0x00FFFFFFu;
  }
  // Half-covered edge pixels keep their own alpha.
  rounded.argb[1] = 0x80204080u;
  Built built(Window(20, 20, "<VerticalLayout bkimage=\"rounded.png\" />"), {{"rounded.png", EncodePng(rounded)}});
  ASSERT_TRUE(built.ok);
  // The whole pixel must be 0, not just its alpha: the white stored in the picture's transparent
  // corners may not reach the surface.
  for (const POINT& corner : {POINT{0, 0}, POINT{19, 0}, POINT{0, 19}, POINT{19, 19}}) {
    EXPECT_EQ(built.At(corner.x, corner.y), 0u) << corner.x << "," << corner.y;
  }
  // Compares alpha alone, 0x80 as in the picture. The colour channels of this half-covered pixel
  // are left unchecked.
  EXPECT_EQ(built.At(1, 0) >> 24, 0x80u);
  EXPECT_EQ(built.At(10, 10), 0xFF3060C0u);
}

// The missing name is tried as a bare file name and in the file='...' form with a dest. Two labels
// with an existing picture in the same window show that a failed load does not stop the others
// from being painted.
TEST(PaintPictures, AMissingPictureDrawsNothing) {
  Built built(Window(60, 20,
                     "<Container>"
                     "<Label float=\"true\" pos=\"0,0,0,0\" width=\"20\" height=\"20\" bkimage=\"nowhere.png\" />"
                     "<Button float=\"true\" pos=\"0,0,0,0\" width=\"20\" height=\"20\" normalimage=\"file='nowhere.png' dest='0,0,5,5'\" />"
                     "<Label float=\"true\" pos=\"20,0,0,0\" width=\"20\" height=\"20\" bkimage=\"here.png\" />"
                     "<Label float=\"true\" pos=\"40,0,0,0\" width=\"20\" height=\"20\" bkimage=\"HERE.PNG\" />"
                     "</Container>"),
              {{"here.png", EncodePng(Solid(4, 4, kRed))}});
  ASSERT_TRUE(built.ok);
  // The first label and the button lie on the same 20x20 square, so one count covers both. The
  // label's picture would have filled it, the button's its top left 5x5.
  EXPECT_EQ(CountWhere(built.surface, {0, 0, 20, 20}, NotEmpty), 0);
  // The 4x4 picture has no dest and is stretched over the whole label: 20 * 20 = 400 pixels.
  EXPECT_EQ(CountWhere(built.surface, {20, 0, 40, 20}, [](std::uint32_t p) { return p == kRed; }), 400);
  // A member named in another letter case is the same picture.
  EXPECT_EQ(CountWhere(built.surface, {40, 0, 60, 20}, [](std::uint32_t p) { return p == kRed; }), 400);
}

// The current folder belongs to the whole process, so this test must put it back before anything
// can end it early.
TEST(PaintPictures, APictureNotInThePackageIsReadFromTheCurrentFolder) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  std::wstring dir = std::wstring(folder) + L"kit_paint_loose";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  const std::string png = EncodePng(Solid(3, 3, kGreen));
  {
    // The inner block closes the file through the fclose deleter, which flushes the bytes to disk
    // before the window tries to read them. The deleter is not called for a null pointer, so a
    // failed open ends at the assertion.
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen((dir + L"\\loose.png").c_str(), L"wb"), &fclose);
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file.get());
  }
  // Remembered so that the folder can be restored once the window is built.
  wchar_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(dir.c_str()));
  // No pictures are handed over here, so the name can be found only on disk. The folder is
  // restored right after construction and ahead of the check on ok, because a failing assertion
  // returns at once and would leave later tests in the temp folder.
  Built built(Window(10, 10, "<Container bkimage=\"loose.png\" />"));
  ::SetCurrentDirectoryW(previous);
  ASSERT_TRUE(built.ok);
  // The 3x3 picture fills the 10x10 container, hence 100 green pixels.
  EXPECT_EQ(CountWhere(built.surface, {0, 0, 10, 10}, [](std::uint32_t p) { return p == kGreen; }), 100);
}

// Both windows use the same layout and picture name but different picture data, so pictures shared
// by name across managers would give one of them the wrong colour.
TEST(PaintPictures, EachManagerKeepsItsOwnPictures) {
  const std::string layout = Window(4, 4, "<Container bkimage=\"same.png\" />");
  Built red(layout, {{"same.png", EncodePng(Solid(2, 2, kRed))}});
  Built blue(layout, {{"same.png", EncodePng(Solid(2, 2, kBlue))}});
  ASSERT_TRUE(red.ok && blue.ok);
  // The red window is painted again after the blue one has loaded its picture. Without this, red's
  // bitmap would date from before blue existed and could not reveal a mix-up.
  red.Render();
  EXPECT_EQ(red.At(1, 1), kRed);
  EXPECT_EQ(blue.At(1, 1), kBlue);
  // Painting twice still leaves a single entry for the picture.
  EXPECT_EQ(red.manager.GetLoadedPictureNames(), (std::vector<std::wstring>{L"same.png"}));
}

TEST(PaintPictures, RenderingStaysInsideTheRepaintArea) {
  Built built(Window(30, 30, "<Container bkcolor=\"#FFFF0000\" />"));
  ASSERT_TRUE(built.ok);
  // The fixture's own surface already holds a full frame. A second, empty one shows exactly which
  // pixels a partial render touches.
  kit::DrawingSurface fresh;
  ASSERT_TRUE(fresh.Create(30, 30));
  built.manager.Render(fresh, core::PixelRect{5, 6, 12, 20});
  // The container is red over all 30x30 pixels, so the drawn bounds equal the repaint area only if
  // painting is cut there on all four sides.
  EXPECT_EQ(DrawnBounds(fresh, {0, 0, 30, 30}, NotEmpty), (core::PixelRect{5, 6, 12, 20}));
  EXPECT_EQ(fresh.PixelAt(5, 6), kRed);
}

TEST(PaintPictures, ChangesMarkWhatMustBeRepainted) {
  Built built(Window(60, 40,
                     "<Container><Label name=\"a\" float=\"true\" pos=\"5,5,0,0\" width=\"20\" height=\"10\" />"
                     "<Progress name=\"p\" float=\"true\" pos=\"0,30,0,0\" width=\"50\" height=\"4\" /></Container>"));
  ASSERT_TRUE(built.ok);
  // Building the window has already rendered it once, so the steps below start with nothing
  // marked.
  EXPECT_TRUE(built.manager.GetDirtyRect().IsEmpty()) << "a frame forgets what it painted";
  struct Step {
    const char* what;
    std::function<void()> change;
    // In window coordinates, as it stands after the change and before the next render. An empty
    // rectangle means that nothing needs painting.
    core::PixelRect dirty;
  };
  // The order matters, since the steps share one window: "same text again" relies on the step
  // before it having set "x". The expected rectangles are the controls' own bounds, for example 5
  // + 20 = 25 and 5 + 10 = 15 for the label.
  const Step steps[] = {
      {"text", [&] { built.Find(L"a")->SetText(L"x"); }, {5, 5, 25, 15}},
      {"same text again", [&] { built.Find(L"a")->SetText(L"x"); }, {}},
      {"progress value", [&] { dynamic_cast<kit::CProgressUI*>(built.Find(L"p"))->SetValue(3); }, {0, 30, 50, 34}},
      // Hiding lays the window out again: anything may have moved.
      {"visibility", [&] { built.Find(L"a")->SetVisible(false); }, {0, 0, 60, 40}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Read before Render, which clears the mark. Rendering at the end of each pass keeps one
    // step's area from adding to the next.
    EXPECT_EQ(built.manager.GetDirtyRect(), step.dirty);
    built.Render();
  }
}

// ---------------------------------------------------------------------------------------------
// state pictures and input

struct Receiver : kit::INotifyUI {
  // Entries have the form type:name in order of arrival. The list is not cleared between steps, so
  // each comparison checks the whole history, including that nothing extra was sent.
  std::vector<std::wstring> seen;
  void Notify(kit::TNotifyUI& message) override {
    seen.push_back(message.sType + L":" + message.pSender->GetName());
  }
};

// Each state has its own solid colour, so one pixel tells which picture was painted. The static
// list is encoded on the first call and shared by the tests that follow.
const std::vector<Member>& StatePictures() {
  static const std::vector<Member> pictures = {
      {"norm.png", EncodePng(Solid(4, 4, kRed))},
      {"hot.png", EncodePng(Solid(4, 4, kGreen))},
      {"down.png", EncodePng(Solid(4, 4, kBlue))},
      {"sel.png", EncodePng(Solid(4, 4, 0xFFFFFF00u))},
  };
  return pictures;
}

TEST(PaintStates, ButtonShowsThePictureOfItsStateAndClicksOnRelease) {
  Built built(Window(50, 20,
                     "<Container>"
                     "<Button name=\"b\" float=\"true\" pos=\"0,0,0,0\" width=\"20\" height=\"20\" normalimage=\"norm.png\" hotimage=\"hot.png\" pushedimage=\"down.png\" />"
                     "<Button name=\"plain\" float=\"true\" pos=\"25,0,0,0\" width=\"20\" height=\"20\" normalimage=\"norm.png\" />"
                     "</Container>"),
              StatePictures());
  ASSERT_TRUE(built.ok);
  Receiver receiver;
  built.manager.AddNotifier(&receiver);
  struct Step {
    const char* what;
    // A pointer to a member function, so that one table can mix moves, presses and releases.
    void (kit::CPaintManagerUI::*event)(POINT);
    POINT at;
    std::uint32_t button;  // colour of "b"
    std::uint32_t plain;   // colour of "plain", which has only a normal picture
    // Everything received since the start of the test, not just what this step sent.
    std::vector<std::wstring> notified;
  };
  using M = kit::CPaintManagerUI;
  // The steps run on one window and each builds on the state the last one left. Point 49,19 lies
  // outside both buttons, which cover x 0 to 19 and 25 to 44. A release at 6,6 after a press at
  // 5,5 still clicks, while a release at 49,19 does not. The plain button keeps its normal picture
  // when hovered or pressed, because it has no other.
  const Step steps[] = {
      {"idle", &M::OnPointerMove, {49, 19}, kRed, kRed, {}},
      {"hover b", &M::OnPointerMove, {5, 5}, kGreen, kRed, {}},
      {"press b", &M::OnPointerDown, {5, 5}, kBlue, kRed, {}},
      {"release over b", &M::OnPointerUp, {6, 6}, kGreen, kRed, {L"click:b"}},
      {"press b again", &M::OnPointerDown, {6, 6}, kBlue, kRed, {L"click:b"}},
      {"release elsewhere", &M::OnPointerUp, {49, 19}, kRed, kRed, {L"click:b"}},
      {"hover plain", &M::OnPointerMove, {30, 5}, kRed, kRed, {L"click:b"}},
      {"press plain", &M::OnPointerDown, {30, 5}, kRed, kRed, {L"click:b"}},
      {"release plain", &M::OnPointerUp, {30, 5}, kRed, kRed, {L"click:b", L"click:plain"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    (built.manager.*step.event)(step.at);
    built.Render();
    // The sampled points are the middles of the two buttons, 10,10 and 25 + 10 = 35,10.
    EXPECT_EQ(built.At(10, 10), step.button);
    EXPECT_EQ(built.At(35, 10), step.plain);
    EXPECT_EQ(receiver.seen, step.notified);
  }
}

TEST(PaintStates, DisabledButtonTakesNoInput) {
  Built built(Window(20, 20,
                     "<Container><Button name=\"b\" float=\"true\" pos=\"0,0,0,0\" width=\"20\" height=\"20\" normalimage=\"norm.png\" hotimage=\"hot.png\" pushedimage=\"down.png\" /></Container>"),
              StatePictures());
  ASSERT_TRUE(built.ok);
  Receiver receiver;
  built.manager.AddNotifier(&receiver);
  // Disabled before the press, so that neither the pushed nor the hot picture may appear.
  built.Find(L"b")->SetEnabled(false);
  built.manager.OnPointerDown(POINT{5, 5});
  built.Render();
  EXPECT_EQ(built.At(10, 10), kRed);
  // Press and release at the same point would click an enabled button. Here the list must stay
  // empty.
  built.manager.OnPointerUp(POINT{5, 5});
  EXPECT_TRUE(receiver.seen.empty());
}

TEST(PaintStates, OptionTogglesShowsSelectedAndNeverItsPushedPicture) {
  Built built(Window(20, 20,
                     "<Container><Option name=\"o\" float=\"true\" pos=\"0,0,0,0\" width=\"20\" height=\"20\" normalimage=\"norm.png\" hotimage=\"hot.png\" pushedimage=\"down.png\" selectedimage=\"sel.png\" /></Container>"),
              StatePictures());
  ASSERT_TRUE(built.ok);
  Receiver receiver;
  built.manager.AddNotifier(&receiver);
  auto* option = dynamic_cast<kit::COptionUI*>(built.Find(L"o"));
  ASSERT_NE(option, nullptr);
  // Pressed without a move beforehand, so the press itself has to put the option into its hot
  // state.
  built.manager.OnPointerDown(POINT{5, 5});
  built.Render();
  EXPECT_EQ(built.At(10, 10), kGreen) << "pressed, not yet selected: the hot picture";
  built.manager.OnPointerUp(POINT{5, 5});
  built.Render();
  EXPECT_TRUE(option->IsSelected());
  // The pointer is still over the option, so the selected picture takes precedence over the hot
  // one.
  EXPECT_EQ(built.At(10, 10), 0xFFFFFF00u);
  // One release sends both notifications, and the click comes first.
  EXPECT_EQ(receiver.seen, (std::vector<std::wstring>{L"click:o", L"selectchanged:o"}));
  // Activated again (Space or Enter with focus) it toggles back.
  option->Activate();
  // The pointer last stood over the option, so it has to leave before the normal picture can be
  // expected.
  built.manager.OnPointerLeave();
  built.Render();
  EXPECT_FALSE(option->IsSelected());
  EXPECT_EQ(built.At(10, 10), kRed);
}

TEST(PaintStates, ComboShowsItsFacesAndSendsDropDownWithAZeroBox) {
  Built built(Window(40, 20,
                     "<Container><Combo name=\"c\" float=\"true\" pos=\"0,0,0,0\" width=\"40\" height=\"20\" normalimage=\"norm.png\" hotimage=\"hot.png\" dropboxsize=\"0,0\" font=\"3\" textcolor=\"#FF00FF00\" /></Container>"),
              StatePictures());
  ASSERT_TRUE(built.ok);
  Receiver receiver;
  built.manager.AddNotifier(&receiver);
  // Construction has already painted the first frame, so no Render is needed here.
  EXPECT_EQ(built.At(20, 10), kRed);
  built.manager.OnPointerMove(POINT{20, 10});
  built.Render();
  EXPECT_EQ(built.At(20, 10), kGreen);
  built.manager.OnPointerDown(POINT{20, 10});
  built.manager.OnPointerUp(POINT{20, 10});
  // Press and release send a single dropdown and no click.
  EXPECT_EQ(receiver.seen, (std::vector<std::wstring>{L"dropdown:c"}));
  auto* combo = dynamic_cast<kit::CComboUI*>(built.Find(L"c"));
  // With a dropboxsize of 0,0 the width comes out as the combo's own 40 pixels and the height
  // stays 0, whatever the 60 passed in.
  const SIZE box = combo->DropBoxSizeFor(60);
  EXPECT_EQ(box.cx, 40);
  EXPECT_EQ(box.cy, 0);
}

// ---------------------------------------------------------------------------------------------
// progress

TEST(PaintProgress, FillFollowsTheHeldValue) {
  struct Case {
    int value;
    int filled;  // of 200 columns
  };
  // The range is 0 to 100 over 200 columns, so 45 fills 45 * 200 / 100 = 90. Values outside are
  // held at the ends: 150 fills as much as 100, and -5 as little as 0.
  const Case cases[] = {{0, 0}, {45, 90}, {100, 200}, {150, 200}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Built built(Window(220, 20,
                       "<Container><Progress name=\"p\" float=\"true\" pos=\"10,6,0,0\" width=\"200\" height=\"8\" "
                       "foreimage=\"file='fill.png' corner='1,1,1,1'\" /></Container>"),
                {{"fill.png", EncodePng(Solid(20, 4, kGreen))}});
    ASSERT_TRUE(built.ok);
    dynamic_cast<kit::CProgressUI*>(built.Find(L"p"))->SetValue(c.value);
    built.Render();
    // When nothing is drawn the bounds are a default rectangle, so the zero case cannot be written
    // as 10,6,10,14, which is empty too but compares unequal.
    const core::PixelRect expected =
        c.filled == 0 ? core::PixelRect{} : core::PixelRect{10, 6, 10 + c.filled, 14};
    EXPECT_EQ(DrawnBounds(built.surface, {0, 0, 220, 20}, NotEmpty), expected);
    // The bar is 8 rows high, so 45 gives 90 * 8 = 720 pixels. Matching both bounds and count
    // means the fill has no gaps and no blended edge.
    EXPECT_EQ(CountWhere(built.surface, {0, 0, 220, 20}, [](std::uint32_t p) { return p == kGreen; }),
              c.filled * 8);
  }
}

TEST(PaintProgress, DestIsReplacedAndSourceKept) {
  // The uninstall window's fore image for 27: the left 119 columns stretched over 118 pixels.
  Built built(Window(460, 20,
                     "<Container><Progress name=\"p\" float=\"true\" pos=\"0,0,0,0\" width=\"440\" height=\"8\" /></Container>"),
              {{"prg_full.png", EncodePng(kitfixture::Columns(443, 9))}});
  ASSERT_TRUE(built.ok);
  auto* progress = dynamic_cast<kit::CProgressUI*>(built.Find(L"p"));
  // 27 * 440 / 100 = 118.8, which is cut down to 118 columns.
  progress->SetValue(27);
  progress->SetForeImage(L"file='prg_full.png' source='0,0,119,9' dest='0,0,119,9'");
  built.Render();
  // The dest in the string asks for 119x9. The drawn area is 118x8, so it follows from the held
  // value and the control's height instead.
  EXPECT_EQ(DrawnBounds(built.surface, {0, 0, 460, 20}, NotEmpty), (core::PixelRect{0, 0, 118, 8}));
  // The picture encodes its column number in each pixel, and ColumnOf reads it back, so the
  // surface shows which source column landed where.
  EXPECT_EQ(kitfixture::ColumnOf(built.At(0, 4)), 0);
  // The last pixel shows column 118, the last one of the source 0 to 118. Cropping the source to
  // the new dest would end at 117, and using the whole picture would end near 442.
  EXPECT_EQ(kitfixture::ColumnOf(built.At(117, 4)), 118);
  // Columns may be dropped by the scaling but must never run backwards. The assertion stops at the
  // first bad x and prints it.
  for (int x = 1; x < 118; ++x) {
    ASSERT_GE(kitfixture::ColumnOf(built.At(x, 4)), kitfixture::ColumnOf(built.At(x - 1, 4))) << x;
  }
}

// ---------------------------------------------------------------------------------------------
// text

TEST(PaintText, TransparentWindowMakesTextOpaqueAndKeepsBlackVisible) {
  struct Case {
    const char* colour;
    std::uint32_t solid;  // the pixel inside a thick stroke
  };
  // Black is expected as 0xFF000001, one step of blue away from pure black. The six-digit form has
  // no alpha part and counts as fully opaque.
  const Case cases[] = {{"#FF000000", 0xFF000001u}, {"#FFFF0000", 0xFFFF0000u}, {"#0000FF", 0xFF0000FFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    Built built(Window(120, 60,
                       std::string("<Container><Label name=\"t\" float=\"true\" pos=\"0,0,0,0\" width=\"120\" height=\"60\" "
                                   "text=\"HH\" font=\"0\" textcolor=\"") + c.colour + "\" /></Container>",
                       "<Font name=\"Tahoma\" size=\"48\" bold=\"true\" />"));
    ASSERT_TRUE(built.ok);
    const int drawn = CountWhere(built.surface, {0, 0, 120, 60}, NotEmpty);
    // Guards the next check, which would hold trivially with zero pixels on both sides.
    EXPECT_GT(drawn, 100);
    // Whatever was drawn became opaque; nothing is left half transparent or invisible.
    EXPECT_EQ(CountWhere(built.surface, {0, 0, 120, 60}, IsOpaque), drawn);
    // Counts the exact text colour, which is found inside the thick strokes of the large bold
    // face. Smoothed edge pixels may differ, so a lower bound is used.
    EXPECT_GT(CountWhere(built.surface, {0, 0, 120, 60}, [&](std::uint32_t p) { return p == c.solid; }), 20);
  }
}

TEST(PaintText, TextOverAnOpaqueGroundStaysOpaque) {
  struct Case {
    const char* colour;
    std::uint32_t solid;
  };
  // Both a plain face and the layouts' own, which the system smooths.
  const Case cases[] = {{"#FFFFFFFF", 0xFFFFFFFFu}, {"#FF000000", 0xFF000001u}, {"#FFFF0000", 0xFFFF0000u}};
  for (const char* face : {"Tahoma", "微软雅黑"}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(face) + " " + c.colour);
    Built built(Window(120, 60,
                       std::string("<Container><Label float=\"true\" pos=\"0,0,0,0\" width=\"120\" height=\"60\" "
                                   "bkimage=\"ground.png\" text=\"安装\" font=\"0\" textcolor=\"") + c.colour + "\" /></Container>",
                       std::string("<Font name=\"") + face + "\" size=\"48\" bold=\"true\" />"),
                {{"ground.png", EncodePng(Solid(8, 8, 0xFF2D73EFu))}});
    ASSERT_TRUE(built.ok);
    // All 7200 pixels have to be opaque, including the glyph edges where text and ground mix.
    EXPECT_EQ(CountWhere(built.surface, {0, 0, 120, 60}, IsOpaque), 120 * 60);
    // Proves that the text was really painted, since the ground alone would pass the opacity
    // check. Black shows up as 0xFF000001 here too.
    EXPECT_GT(CountWhere(built.surface, {0, 0, 120, 60}, [&](std::uint32_t p) { return p == c.solid; }), 20);
  }
  }
}

TEST(PaintText, AlignmentAndTextPaddingPlaceTheText) {
  struct Case {
    const char* attributes;
    const char* element;
    // Expected bounds of the drawn text in a 200x40 control at 0,0, each side within `slack`.
    int left, top, right, bottom;
  };
  // Checks are one-sided where the glyph width depends on the font the system gives.
  Built probe(Window(200, 40,
                     "<Container><Label name=\"t\" float=\"true\" pos=\"0,0,0,0\" width=\"200\" height=\"40\" text=\"III\" font=\"0\" textcolor=\"#FFFF0000\" /></Container>"));
  ASSERT_TRUE(probe.ok);
  // The size of "III" in the same font with no alignment set. The cases below compare against it,
  // so no glyph measurements are written into the test.
  const core::PixelRect natural = DrawnBounds(probe.surface, {0, 0, 200, 40}, NotEmpty);
  ASSERT_FALSE(natural.IsEmpty());
  const int width = natural.Width();
  const int height = natural.Height();
  struct Placement {
    const char* attributes;
    const char* element;
    // Judges the bounds of the drawn text. The control sits at 0,0, so window and control
    // coordinates are the same.
    std::function<bool(const core::PixelRect&)> expected;
  };
  // Centring is tested on the sum of two edges: |left + right - 200| <= 3 puts the middle within
  // 1.5 pixels of 100. By default a label is left and vertically centred, a button centred both
  // ways. "left" and "right" also move the text to the top, "bottom" keeps it left, and "vcenter"
  // centres a label horizontally as well. A right padding of 30 puts the right edge near 200 - 30
  // = 170.
  const Placement cases[] = {
      {"", "Label", [&](const core::PixelRect& r) { return r.left < 4 && std::abs((r.top + r.bottom) - 40) <= 3; }},
      {"", "Button", [&](const core::PixelRect& r) { return std::abs((r.left + r.right) - 200) <= 3 && std::abs((r.top + r.bottom) - 40) <= 3; }},
      {"align=\"right\"", "Label", [&](const core::PixelRect& r) { return r.right > 196 && r.top < 8; }},
      {"align=\"left\" textpadding=\"22,0,0,0\"", "Label", [&](const core::PixelRect& r) { return r.left >= 22 && r.left < 26 && r.top < 8; }},
      // "center" leaves the label's vertical centring as it was
      {"align=\"center\"", "Label", [&](const core::PixelRect& r) { return std::abs((r.left + r.right) - 200) <= 3 && std::abs((r.top + r.bottom) - 40) <= 3; }},
      {"align=\"left\"", "Button", [&](const core::PixelRect& r) { return r.left < 4 && r.top < 8; }},
      {"align=\"vcenter\"", "Label", [&](const core::PixelRect& r) { return std::abs((r.left + r.right) - 200) <= 3 && std::abs((r.top + r.bottom) - 40) <= 3; }},
      {"align=\"bottom\"", "Label", [&](const core::PixelRect& r) { return r.left < 4 && r.bottom > 34; }},
      {"align=\"right\" textpadding=\"0,0,30,0\"", "Label", [&](const core::PixelRect& r) { return r.right <= 170 && r.right > 166; }},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.attributes);
    Built built(Window(200, 40,
                       std::string("<Container><") + c.element +
                           " name=\"t\" float=\"true\" pos=\"0,0,0,0\" width=\"200\" height=\"40\" text=\"III\" font=\"0\" textcolor=\"#FFFF0000\" " +
                           c.attributes + " /></Container>"));
    ASSERT_TRUE(built.ok);
    const core::PixelRect drawn = DrawnBounds(built.surface, {0, 0, 200, 40}, NotEmpty);
    // Alignment and padding may move the text but not cut or scale it, so its size must equal the
    // probe's.
    EXPECT_EQ(drawn.Width(), width);
    EXPECT_EQ(drawn.Height(), height);
    EXPECT_TRUE(c.expected(drawn)) << drawn.left << "," << drawn.top << "," << drawn.right << "," << drawn.bottom;
  }
}

// The W's alone are much wider than the 40-pixel label and contain no space, so the text is
// certain to reach the cut.
TEST(PaintText, TextIsCutAtItsRectangleOnOneLine) {
  Built built(Window(200, 60,
                     "<Container><Label float=\"true\" pos=\"10,10,0,0\" width=\"40\" height=\"14\" "
                     "text=\"WWWWWWWWWWWWWWWWWWWW &amp; more\" font=\"0\" textcolor=\"#FFFF0000\" /></Container>"));
  ASSERT_TRUE(built.ok);
  const core::PixelRect drawn = DrawnBounds(built.surface, {0, 0, 200, 60}, NotEmpty);
  ASSERT_FALSE(drawn.IsEmpty());
  // The label covers 10 to 50 across and 10 to 24 down. The window is far larger, so text spilling
  // over any side would be seen.
  EXPECT_GE(drawn.left, 10);
  EXPECT_LE(drawn.right, 50);
  EXPECT_GE(drawn.top, 10);
  EXPECT_LE(drawn.bottom, 24);
  EXPECT_GT(drawn.right, 44) << "the line runs on to the edge rather than wrapping";
}

TEST(PaintText, MarkupUnderlines) {
  // "o o": without an underline no row of pixels runs across the gap between the letters.
  auto longestRun = [](Built& built) {
    int longest = 0;
    for (int y = 0; y < 30; ++y) {
      // Starts again at 0 in each row, so that a run cannot continue from the end of one row into
      // the next.
      int run = 0;
      for (int x = 0; x < 100; ++x) {
        // The first blank pixel ends the run. Any nonzero pixel counts, smoothed edges included.
        run = built.At(x, y) != 0 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return longest;
  };
  // Returns each window on the heap, so that all three stay alive and their surfaces can be
  // compared at the end.
  auto build = [](const char* text, const char* html) {
    return std::make_unique<Built>(Window(100, 30,
                                          std::string("<Container><Label float=\"true\" pos=\"0,0,0,0\" width=\"100\" height=\"30\" font=\"0\" align=\"center\" showhtml=\"") +
                                              html + "\" text=\"" + text + "\" /></Container>",
                                          "<Font name=\"Tahoma\" size=\"20\" />"));
  };
  // The tags of the next two are escaped because they stand inside an XML attribute: &lt;u&gt;
  // reaches the label as <u>. Those two differ only in showhtml, so any difference between them
  // comes from reading the markup.
  auto plain = build("o o", "true");
  auto underlined = build("&lt;u&gt;o o&lt;/u&gt;", "true");
  auto literal = build("&lt;u&gt;o o&lt;/u&gt;", "false");
  ASSERT_TRUE(plain->ok && underlined->ok && literal->ok);
  const int textWidth = DrawnBounds(plain->surface, {0, 0, 100, 30}, NotEmpty).Width();
  // Without an underline the longest run lies within one letter, well below half of the full
  // width.
  EXPECT_LT(longestRun(*plain), textWidth / 2);
  // The underline has to cover the gap as well, so it runs almost from edge to edge. Two pixels of
  // slack allow for the letters' outer edges.
  EXPECT_GE(longestRun(*underlined), textWidth - 2);
  // Without showhtml the tags are ordinary text and make it wider.
  EXPECT_GT(DrawnBounds(literal->surface, {0, 0, 100, 30}, NotEmpty).Width(), textWidth + 10);
}

}  // namespace
