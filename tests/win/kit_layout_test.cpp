// The layout builder and placement of the window kit:
//  - the three windows' layouts from the skin: window attributes, fonts, and every named control
//    on its rectangle with its class, text and first visibility (one table per layout)
//  - builder rules: byte-order mark, attribute order, unknown elements, the callback, fonts,
//    refused documents, member names in another letter case
//  - placement: stacking, inset, padding, hidden controls, SetPos kept across layouts
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kit/button.h"
#include "kit/combo.h"
#include "kit/container.h"
#include "kit/label.h"
#include "heap_count.h"
#include "kit_fixture.h"

using kitfixture::Built;
using kitfixture::Window;


namespace {

// Reads a layout straight from the source tree, in binary mode so that line ends and a byte-order
// mark reach the builder unchanged. A file that cannot be opened yields an empty string, not an
// error, which is why ExpectLayout checks for that first.
std::string ReadSkinFile(const char* name) {
  std::ifstream file(std::string(VOVAVIZO_SOURCE_DIR) + "/skin/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// One expected control. The position is in window coordinates, not relative to the parent, because
// it is compared with Rect(): x 325, y 2, 23 by 23 stands for the edges {325, 2, 348, 25}.
struct ControlRow {
  const wchar_t* name;
  const wchar_t* className;
  int x, y, width, height;
  const wchar_t* text;  // null: not checked
  // Visibility as the layout leaves it, before anything is switched on. ExpectLayout shows the
  // ancestors of each row as it goes, so a container expected to be hidden has to be listed ahead
  // of the controls inside it.
  bool initiallyVisible;
};

struct WindowRow {
  const char* file;
  int width, height;
  // Compared as the layout states it, not as a finished rectangle. A right edge of 0 stands for a
  // strip that reaches the window's right edge, as DragStripEndsAreExcluded checks.
  core::PixelRect caption;
  // Positive heights in the order of the font numbers; the number of entries is checked as well.
  std::vector<int> fontSizes;
};

// Builds the layout, checks first visibility, then shows each listed control and its ancestors
// (as the windows do when they switch pages) and compares where the layout placed it.
void ExpectLayout(const WindowRow& window, const std::vector<ControlRow>& rows) {
  // Three tests share this function, so each failure message has to say which layout it came from.
  SCOPED_TRACE(window.file);
  const std::string layout = ReadSkinFile(window.file);
  ASSERT_FALSE(layout.empty());
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  // The manager takes over the finished tree. There is no package and no callback here: the bytes
  // alone have to be enough, and an element name the builder doesn't know would leave out its
  // controls, which the lookup below then reports.
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), nullptr, &manager));
  ASSERT_NE(manager.GetRoot(), nullptr);
  EXPECT_EQ(manager.GetInitSize().cx, window.width);
  EXPECT_EQ(manager.GetInitSize().cy, window.height);
  EXPECT_EQ(manager.GetCaptionRect(), window.caption);
  EXPECT_TRUE(manager.IsTransparent());
  // This has to stop the function on a mismatch, because the loop below runs to the manager's
  // count and uses it to index fontSizes.
  ASSERT_EQ(manager.GetFontCount(), static_cast<int>(window.fontSizes.size()));
  for (int i = 0; i < manager.GetFontCount(); ++i) {
    LOGFONTW font{};
    manager.DescribeFont(i, &font);
    // In a LOGFONT a negative height asks for the character height instead of the cell height, so
    // a size of 12 in the table appears as -12.
    EXPECT_EQ(font.lfHeight, -window.fontSizes[static_cast<std::size_t>(i)]) << "font " << i;
    EXPECT_EQ(font.lfWeight, FW_NORMAL) << "font " << i;
    EXPECT_STREQ(font.lfFaceName, L"微软雅黑") << "font " << i;
  }

  // Works in two passes. This one checks and changes visibility for every row, then a single
  // layout runs, and only after that are rectangles compared. Comparing inside this loop would
  // look at controls that have not been placed with all their neighbours shown.
  for (const ControlRow& row : rows) {
    kit::CControlUI* control = manager.FindControl(row.name);
    // Stops here when a name is missing, since the second pass uses the same lookup without
    // checking it again.
    ASSERT_NE(control, nullptr) << testing::PrintToString(std::wstring(row.name));
    EXPECT_EQ(control->IsVisible(), row.initiallyVisible) << testing::PrintToString(std::wstring(row.name));
    // Walks up to the root, because showing the control alone would leave it inside a hidden page.
    for (kit::CControlUI* shown = control; shown != nullptr; shown = shown->GetParent()) {
      shown->SetVisible(true);
    }
  }
  manager.DoLayout();
  // The root fills the client area whatever its own width.
  EXPECT_EQ(manager.GetRoot()->Rect(), (core::PixelRect{0, 0, window.width, window.height}));
  for (const ControlRow& row : rows) {
    const std::wstring name(row.name);
    kit::CControlUI* control = manager.FindControl(row.name);
    EXPECT_EQ(control->GetClass(), row.className) << testing::PrintToString(name);
    // The table holds sizes while Rect() holds edges, with right and bottom exclusive: btnOk at
    // 158, 126 with 84 by 36 becomes {158, 126, 242, 162}.
    EXPECT_EQ(control->Rect(), (core::PixelRect{row.x, row.y, row.x + row.width, row.y + row.height}))
        << testing::PrintToString(name);
    if (row.text != nullptr) EXPECT_EQ(control->GetText(), row.text) << testing::PrintToString(name);
  }
}

// btnCancel and btnOnlyOk share one rectangle and both start visible, so the layout itself does
// not choose between them; that is left to the code that uses the window.
TEST(SkinLayouts, MessageBoxWindow) {
  ExpectLayout({"ComboxInputSettingInst.xml", 353, 180, {0, 0, 0, 31}, {12}},
               {
                   {L"lbTipLogo", L"LabelUI", 30, 65, 35, 35, L"", true},
                   {L"lbTipInfo", L"LabelUI", 80, 75, 240, 14, L"", true},
                   {L"btnClose", L"ButtonUI", 325, 2, 23, 23, L"", true},
                   {L"btnOk", L"ButtonUI", 158, 126, 84, 36, L"确认", true},
                   {L"btnCancel", L"ButtonUI", 254, 126, 84, 36, L"取消", true},
                   {L"btnOnlyOk", L"ButtonUI", 254, 126, 84, 36, L"确认", true},
               });
}

// Controls without a name cannot be reached through FindControl, so this test goes by position in
// the tree: the root, then its first child.
TEST(SkinLayouts, MessageBoxWindowUnnamedControls) {
  const std::string layout = ReadSkinFile("ComboxInputSettingInst.xml");
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), nullptr, &manager));
  manager.DoLayout();
  kit::CContainerUI* root = manager.GetRoot()->AsContainer();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetClass(), L"VerticalLayoutUI");
  EXPECT_EQ(root->GetBkImage(), L"box_bk.png");
  const core::Margins inset = root->GetInset();
  // The margins are packed into a PixelRect only so that all four can be compared as one value, in
  // the order left, top, right, bottom.
  EXPECT_EQ((core::PixelRect{inset.left, inset.top, inset.right, inset.bottom}),
            (core::PixelRect{5, 2, 5, 8}));
  auto* title = dynamic_cast<kit::CLabelUI*>(root->GetItemAt(0));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Rect(), (core::PixelRect{10, 8, 140, 22}));
  EXPECT_EQ(title->GetText(), L"Vantri输入法");
  EXPECT_EQ(title->GetTextColor(), 0xFFFFFFFFu);
  EXPECT_EQ(title->GetFont(), 0);
}

// The table lists the controls of all pages together, although the window shows them at different
// times. Several rectangles overlap for that reason, for example pageStart and pageInstallOn,
// which both cover the full 520 by 391.
TEST(SkinLayouts, InstallWindow) {
  ExpectLayout(
      {"InputSettingInst.xml", 520, 391, {0, 0, 0, 300}, {12, 14}},
      {
          {L"pageStart", L"ContainerUI", 0, 0, 520, 391, nullptr, true},
          {L"btnMinPageStart", L"ButtonUI", 469, 1, 23, 23, L"", true},
          {L"btnClosePageStart", L"ButtonUI", 492, 1, 23, 23, L"", true},
          {L"lbBk", L"LabelUI", 196, 40, 118, 118, L"", true},
          {L"lbImage", L"LabelUI", 161, 172, 186, 58, L"", true},
          {L"lbInstPath", L"LabelUI", 44, 319, 70, 14, L"安装路径：", false},
          {L"btnInstallNow", L"ButtonUI", 185, 246, 150, 42, L"一键安装", true},
          {L"btnCustom", L"ButtonUI", 442, 279, 11, 7, L"", true},
          {L"btnCustomShow", L"ButtonUI", 400, 270, 40, 21, L"自定义", true},
          {L"comSelectPath", L"ComboUI", 114, 310, 366, 34, nullptr, false},
          {L"edtSetInstallPath", L"EditUI", 119, 314, 332, 26, nullptr, false},
          {L"lbInstallNote", L"LabelUI", 119, 355, 200, 14, L"继续安装视同您已了解并接受", false},
          {L"btnLicense", L"ButtonUI", 250, 355, 150, 14, L"<u>最终用户许可协议</u>", false},
          {L"ckSetDefaultInput", L"OptionUI", 200, 320, 120, 15, L"设置为默认输入法", true},
          {L"ckSetHomePage", L"OptionUI", 280, 320, 140, 15, L"设置导航为首页", false},
          {L"lbFinishBk", L"LabelUI", 80, 134, 270, 100, L"", false},
          {L"btnInstallFinish", L"ButtonUI", 211, 322, 100, 34, L"安装完成", false},
          {L"ckRecSoft1", L"OptionUI", 116, 354, 160, 15, L"", false},
          {L"ckRecSoft2", L"OptionUI", 280, 354, 160, 15, L"", false},
          {L"pageInstallOn", L"ContainerUI", 0, 0, 520, 391, nullptr, false},
          {L"lbStat", L"LabelUI", 40, 316, 120, 14, L"正在安装......", true},
          {L"lbProgInstallStep", L"LabelUI", 460, 316, 40, 14, L"", true},
          {L"btnMinPageOn", L"ButtonUI", 469, 1, 23, 23, L"", true},
          {L"btnClosePageOn", L"ButtonUI", 492, 1, 23, 23, L"", true},
          {L"prgInstall", L"ProgressUI", 35, 336, 440, 8, nullptr, true},
      });
}

// Covers what the rectangle table cannot hold: colours, selection, alignment, text padding and
// font numbers. These come from the attributes while the tree is built, so no layout pass is
// needed.
TEST(SkinLayouts, InstallWindowLooks) {
  const std::string layout = ReadSkinFile("InputSettingInst.xml");
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), nullptr, &manager));
  // The cast gives null both when the name is missing and when the control has another class, so
  // the one assertion after it covers both. The same pattern is used for the other controls below.
  auto* license = dynamic_cast<kit::CButtonUI*>(manager.FindControl(L"btnLicense"));
  ASSERT_NE(license, nullptr);
  EXPECT_TRUE(license->IsShowHtml());
  // The top byte of the colour is expected to stay 0, as opposed to being filled in to make the
  // colour opaque.
  EXPECT_EQ(license->GetTextColor(), 0x005d9efcu);
  auto* option = dynamic_cast<kit::COptionUI*>(manager.FindControl(L"ckSetDefaultInput"));
  ASSERT_NE(option, nullptr);
  EXPECT_TRUE(option->IsSelected());
  EXPECT_EQ(option->GetTextAlignment().horizontal, core::TextAlignment::Horizontal::Right);
  auto* custom = dynamic_cast<kit::CButtonUI*>(manager.FindControl(L"btnCustom"));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->GetTextPadding().left, 20);
  EXPECT_EQ(custom->GetFont(), 1);
  auto* combo = dynamic_cast<kit::CComboUI*>(manager.FindControl(L"comSelectPath"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetDropBoxSize().cx, 0);
  EXPECT_EQ(combo->GetDropBoxSize().cy, 0);
  EXPECT_EQ(combo->GetPadding().left, 2);
}

// Names have to match the skin letter for letter, including btnUnnstallFinish, because they are
// what FindControl searches for.
TEST(SkinLayouts, UninstallWindow) {
  ExpectLayout(
      {"InputSettingUninst.xml", 498, 342, {0, 0, 0, 180}, {12, 14, 18}},
      {
          {L"pageStart", L"ContainerUI", 0, 0, 498, 342, nullptr, true},
          {L"lbImage", L"LabelUI", 213, 90, 72, 72, L"", true},
          {L"lbImageText", L"LabelUI", 45, 60, 400, 36, L"请选择卸载原因帮助我们改进产品（多选）:", true},
          {L"WordDisappear", L"OptionUI", 45, 90, 200, 16, L"输入法打不出字", true},
          {L"Conflict", L"OptionUI", 230, 90, 200, 16, L"与其他软件或游戏冲突", true},
          {L"Slow", L"OptionUI", 45, 120, 200, 16, L"打字卡、反应慢", true},
          {L"NotFriendly", L"OptionUI", 230, 120, 200, 16, L"界面太挫", true},
          {L"WordWrong", L"OptionUI", 45, 150, 200, 16, L"经常打错字", true},
          {L"otherReason", L"OptionUI", 230, 150, 200, 16, L"其他原因", true},
          {L"btnMin", L"ButtonUI", 447, 2, 23, 23, L"", true},
          {L"btnClose", L"ButtonUI", 470, 2, 23, 23, L"", true},
          {L"btnUninstall", L"ButtonUI", 265, 287, 100, 34, L"开始卸载", true},
          {L"btnUseContinue", L"ButtonUI", 378, 287, 100, 34, L"取消", true},
          {L"btnUnnstallFinish", L"ButtonUI", 199, 287, 100, 34, L"完成", false},
          {L"lbInstallOn", L"LabelUI", 22, 282, 120, 14, L"正在卸载......", false},
          {L"prgInstall", L"ProgressUI", 22, 301, 440, 8, nullptr, false},
          {L"ckDeletePersonalConfig", L"OptionUI", 20, 296, 215, 15, L"删除个人配置和个人词库（不建议）", true},
          {L"reasonEdit", L"RichEditUI", 40, 185, 400, 60,
           L"请输入您的宝贵意见，留下联系方式就有机会获得我们赠送神秘礼品哦!", true},
      });
}

TEST(SkinLayouts, UninstallReasonsStartUnselectedAndPersonalDataSelected) {
  const std::string layout = ReadSkinFile("InputSettingUninst.xml");
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), nullptr, &manager));
  for (const wchar_t* name : {L"WordDisappear", L"Conflict", L"Slow", L"NotFriendly", L"WordWrong",
                              L"otherReason"}) {
    auto* option = dynamic_cast<kit::COptionUI*>(manager.FindControl(name));
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->IsSelected());
    EXPECT_EQ(option->GetTextPadding().left, 22);
  }
  auto* personal = dynamic_cast<kit::COptionUI*>(manager.FindControl(L"ckDeletePersonalConfig"));
  ASSERT_NE(personal, nullptr);
  EXPECT_TRUE(personal->IsSelected());
}

// The strip is {0, 0, 0, 31} on a window 353 wide, and both far ends are exclusive: x 352 and y 30
// are still inside, x 353 and y 31 are not. No layout pass runs first, so the answer must not
// depend on one.
TEST(SkinLayouts, DragStripEndsAreExcluded) {
  const std::string layout = ReadSkinFile("ComboxInputSettingInst.xml");
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), nullptr, &manager));
  struct Case {
    POINT point;
    bool inside;
  } cases[] = {{{0, 0}, true}, {{352, 30}, true}, {{353, 0}, false}, {{10, 31}, false}, {{-1, 5}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(manager.IsInCaption(c.point), c.inside) << c.point.x << "," << c.point.y;
  }
}

TEST(SkinLayouts, MessageBoxDragsByItsTitleButNotByItsCloseButton) {
  const std::string layout = ReadSkinFile("ComboxInputSettingInst.xml");
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), nullptr, &manager));
  manager.DoLayout();
  struct Case {
    const char* what;
    POINT point;
    bool drags;
  } cases[] = {
      {"title text", {20, 12}, true},
      {"empty strip", {200, 5}, true},
      {"close button", {330, 10}, false},
      {"below the strip", {200, 40}, false},
      {"a button below the strip", {170, 140}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager.IsDragPoint(c.point), c.drags) << c.what;
    // Asked at every mouse move over the window: no allocation, whatever the class name's length.
    const long before = heapcount::g_allocations.load();
    manager.IsDragPoint(c.point);
    EXPECT_EQ(heapcount::g_allocations.load() - before, 0) << c.what;
  }
  // A Text control counts as pressable, as a button does.
  const std::string text = Window(100, 50, "<Container><Text name=\"t\" float=\"true\" pos=\"0,0,0,0\" width=\"50\" height=\"20\" /></Container>");
  Built built(text);
  built.manager.SetCaptionRect(core::PixelRect{0, 0, 0, 30});
  EXPECT_FALSE(built.manager.IsDragPoint(POINT{10, 10}));
  EXPECT_TRUE(built.manager.IsDragPoint(POINT{60, 10}));
}

// ---------------------------------------------------------------------------------------------
// builder rules

TEST(DialogBuilder, ReadsTheLayoutWithAndWithoutByteOrderMark) {
  const std::string body = Window(40, 30, "<Container><Label name=\"a\" text=\"&lt;&amp;&gt;\" /></Container>");
  // The mark comes before the XML declaration, where ordinary characters would make the document
  // malformed. The escaped text also shows that entities are decoded.
  for (const std::string& layout : {body, std::string("\xEF\xBB\xBF") + body}) {
    Built built(layout);
    ASSERT_TRUE(built.ok);
    ASSERT_NE(built.Find(L"a"), nullptr);
    EXPECT_EQ(built.Find(L"a")->GetText(), L"<&>");
  }
}

TEST(DialogBuilder, KeepsTheXmlLibraryLoadedBetweenBuilds) {
  // Loading it again for every window's layout cost about as much as the build itself.
  const std::string layout = Window(10, 10, "<Container />");
  for (int build = 0; build < 2; ++build) {
    Built built(layout);
    ASSERT_TRUE(built.ok);
    EXPECT_NE(::GetModuleHandleW(L"xmllite.dll"), nullptr) << "after build " << build;
  }
}

// The same attributes give different results in a different order: width 30 and height 5 survive
// when written after pos "10,20,10,20", but end as 0 by 0 when written before it.
TEST(DialogBuilder, AttributesApplyInDocumentOrder) {
  struct Case {
    const char* attributes;
    core::PixelRect expected;
  };
  const Case cases[] = {
      // pos then width and height: the latter give the size
      {"pos=\"10,20,10,20\" width=\"30\" height=\"5\"", {10, 20, 40, 25}},
      // pos alone with right and bottom beyond x and y sizes the control
      {"pos=\"10,20,50,60\"", {10, 20, 50, 60}},
      // a later pos with r, b equal to x, y takes the size back to 0
      {"width=\"30\" height=\"5\" pos=\"10,20,10,20\"", {10, 20, 10, 20}},
      // r and b before x and y leave the size alone
      {"width=\"30\" height=\"5\" pos=\"10,20,0,0\"", {10, 20, 40, 25}},
      // a negative size is ignored
      {"pos=\"1,2,0,0\" width=\"-3\" height=\"8\"", {1, 2, 1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // The label floats, so its rectangle comes from its own attributes; otherwise the container
    // would stretch it. The container starts at 0, 0, which makes pos equal to window coordinates.
    Built built(Window(100, 100, std::string("<Container><Label name=\"c\" float=\"true\" ") +
                                     c.attributes + " /></Container>"));
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.Find(L"c")->Rect(), c.expected);
  }
}

TEST(DialogBuilder, UnknownElementsAreSkippedWithTheirSubtree) {
  Built built(Window(50, 50,
                     "<Container name=\"root\"><Default name=\"x\" />"
                     "<Gadget><Label name=\"inside\" /></Gadget>"
                     "<Label name=\"after\" /></Container>"));
  ASSERT_TRUE(built.ok);
  EXPECT_EQ(built.Find(L"inside"), nullptr);
  ASSERT_NE(built.Find(L"after"), nullptr);
  // Only the label named "after" remains as a child: neither the Default element nor the unknown
  // Gadget leaves a placeholder behind.
  EXPECT_EQ(built.Find(L"root")->AsContainer()->GetCount(), 1);
}

TEST(DialogBuilder, AsksTheCallbackForUnknownNames) {
  struct Callback : kit::IDialogBuilderCallback {
    std::vector<std::wstring> asked;
    std::unique_ptr<kit::CControlUI> CreateControl(std::wstring_view name) override {
      // The name arrives as a view, so it is copied into a string that can be read after the call
      // has returned.
      asked.emplace_back(name);
      // Returning a container lets the builder go on into the element's children. Returning null
      // drops the element with its whole subtree, as for Widget.
      if (name == L"Gadget") return std::make_unique<kit::CContainerUI>();
      return nullptr;
    }
  } callback;
  const std::string layout = Window(50, 50,
                                    "<Container><Gadget name=\"g\"><Label name=\"inside\" /></Gadget>"
                                    "<Widget><Label name=\"lost\" /></Widget></Container>");
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                               layout.size(), &callback, &manager));
  // Exactly two questions, in document order. Container and Label are known and never asked about,
  // and nothing inside Widget is reached once it has been refused.
  EXPECT_EQ(callback.asked, (std::vector<std::wstring>{L"Gadget", L"Widget"}));
  ASSERT_NE(manager.FindControl(L"g"), nullptr);
  ASSERT_NE(manager.FindControl(L"inside"), nullptr);
  EXPECT_EQ(manager.FindControl(L"inside")->GetParent(), manager.FindControl(L"g"));
  EXPECT_EQ(manager.FindControl(L"lost"), nullptr);
}

// The second font has no size and falls back to 12, and its "True" with a capital letter does not
// count as bold.
TEST(DialogBuilder, FontsTakeFaceHeightAndOnlyExactBold) {
  Built built(Window(10, 10, "<Container />",
                     "<Font name=\"Tahoma\" size=\"20\" bold=\"true\" />"
                     "<Font name=\"Tahoma\" bold=\"True\" />"
                     "<Font name=\"微软雅黑\" size=\"14\" />"));
  ASSERT_TRUE(built.ok);
  ASSERT_EQ(built.manager.GetFontCount(), 3);
  struct Expected {
    LONG height;
    LONG weight;
    const wchar_t* face;
  } expected[] = {{-20, FW_BOLD, L"Tahoma"}, {-12, FW_NORMAL, L"Tahoma"}, {-14, FW_NORMAL, L"微软雅黑"}};
  for (int i = 0; i < 3; ++i) {
    LOGFONTW font{};
    built.manager.DescribeFont(i, &font);
    EXPECT_EQ(font.lfHeight, expected[i].height) << i;
    EXPECT_EQ(font.lfWeight, expected[i].weight) << i;
    EXPECT_STREQ(font.lfFaceName, expected[i].face) << i;
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET) << i;
    // Number -1 gives the default font. Each listed font must differ from it, otherwise a failed
    // creation that fell back to the default would go unnoticed.
    EXPECT_NE(built.manager.GetFont(i), built.manager.GetFont(-1)) << i;
  }
  // A number outside the list is the kit's default font.
  EXPECT_EQ(built.manager.GetFont(7), built.manager.GetFont(-1));
}

TEST(DialogBuilder, RefusesDocumentsThatDoNotMakeATree) {
  struct Case {
    const char* what;
    std::string layout;
  };
  const Case cases[] = {
      {"not well-formed", Window(10, 10, "<Container><Label></Container>")},
      {"unclosed", "<?xml version=\"1.0\"?><Window size=\"10,10\"><Container>"},
      {"no control", Window(10, 10, "")},
      {"only unknown elements", Window(10, 10, "<Gadget><Label /></Gadget>")},
      {"root is not Window", "<?xml version=\"1.0\"?><Dialog><Container /></Dialog>"},
      {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE Window [<!ENTITY e \"x\">]>"
                          "<Window size=\"10,10\"><Container /></Window>"},
      {"empty", ""},
      {"nested past the bound", [] {
         // Both loops run to the bound inclusive, which makes one container more than allowed. The
         // tags balance, so depth is the only reason for the refusal.
         std::string nested;
         for (int i = 0; i <= kit::CDialogBuilder::kMaxNesting; ++i) nested += "<Container>";
         for (int i = 0; i <= kit::CDialogBuilder::kMaxNesting; ++i) nested += "</Container>";
         return Window(10, 10, nested);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built goes on to attach and render even without a tree, so each case also checks that the
    // manager copes with having no root.
    Built built(c.layout);
    EXPECT_FALSE(built.ok);
    EXPECT_EQ(built.manager.GetRoot(), nullptr);
  }
}

TEST(DialogBuilder, BuildsNestingUpToTheBound) {
  // The label counts as a level too: kMaxNesting containers with the label inside make kMaxNesting
  // + 1 levels.
  std::string nested;
  for (int i = 0; i < kit::CDialogBuilder::kMaxNesting; ++i) nested += "<Container>";
  nested += "<Label name=\"deep\" />";
  for (int i = 0; i < kit::CDialogBuilder::kMaxNesting; ++i) nested += "</Container>";
  Built built(Window(10, 10, nested));
  EXPECT_FALSE(built.ok) << "the label sits one level past the bound";
  // Cuts the first opening tag and the last closing tag, 11 and 12 characters. What remains is
  // kMaxNesting - 1 containers and the label, which is exactly the bound.
  nested = nested.substr(std::string("<Container>").size(),
                         nested.size() - std::string("<Container></Container>").size());
  Built within(Window(10, 10, nested));
  ASSERT_TRUE(within.ok);
  EXPECT_NE(within.Find(L"deep"), nullptr);
}

TEST(DialogBuilder, RefusesALayoutOverTheSizeBound) {
  std::string layout = Window(10, 10, "<Container />");
  // The padding is blank space before the closing tag, so the document stays well-formed and only
  // its length can be the reason for the refusal.
  layout.insert(layout.size() - std::string("</Window>").size(),
                std::string(kit::CDialogBuilder::kMaxLayoutBytes, ' '));
  Built built(layout);
  EXPECT_FALSE(built.ok);
}

TEST(DialogBuilder, FindsTheLayoutMemberWhateverItsLetterCase) {
  // The manager is handed a plain pointer to the package, so the package is declared first and
  // outlives it.
  auto package = kitfixture::Package({{"InputSettingInst.xml", ReadSkinFile("InputSettingInst.xml")}});
  kit::CPaintManagerUI manager;
  manager.SetPackage(package.get());
  kit::CDialogBuilder builder;
  EXPECT_NE(builder.Create(L"inputsettinginst.XML", nullptr, &manager), nullptr);
  // A name that is not in the package gives null, which shows that the match above ignores letter
  // case but not the name itself.
  EXPECT_EQ(builder.Create(L"InputSettingUninst.xml", nullptr, &manager), nullptr);
}

// ---------------------------------------------------------------------------------------------
// placement

TEST(Placement, VerticalLayoutStacksVisibleChildrenInItsInset) {
  Built built(Window(100, 100,
                     "<VerticalLayout inset=\"5,2,5,8\">"
                     "<Label name=\"fixed\" height=\"20\" />"
                     "<Label name=\"hidden\" height=\"30\" visible=\"false\" />"
                     "<Label name=\"padded\" padding=\"3,4,6,1\" />"
                     "<Label name=\"narrow\" width=\"10\" />"
                     "<Label name=\"floating\" float=\"true\" pos=\"1,1,0,0\" width=\"4\" height=\"4\" padding=\"9,9,9,9\" />"
                     "</VerticalLayout>"));
  ASSERT_TRUE(built.ok);
  // 90 high inside; 20 fixed, 5 of padding; the two without a height share 65.
  EXPECT_EQ(built.Find(L"fixed")->Rect(), (core::PixelRect{5, 2, 95, 22}));
  // Each sharing child gets 65 / 2 = 32. This one starts at 22 + 4 = 26 and ends at 58; sideways
  // its padding turns 5 to 95 into 8 to 89.
  EXPECT_EQ(built.Find(L"padded")->Rect(), (core::PixelRect{8, 26, 89, 58}));
  // Starts below the bottom padding of 1, at 59, and ends at 91. The pixel left over from the
  // division stays unused, since the inset ends at 92.
  EXPECT_EQ(built.Find(L"narrow")->Rect(), (core::PixelRect{5, 59, 15, 91}));
  // Floating children ignore both the inset and their own padding.
  EXPECT_EQ(built.Find(L"floating")->Rect(), (core::PixelRect{1, 1, 5, 5}));

  // Shown again, the hidden child takes its room back.
  built.Find(L"hidden")->SetVisible(true);
  // Rendering runs the pending layout first, so no separate DoLayout is needed before reading
  // rectangles.
  built.Render();
  EXPECT_EQ(built.Find(L"hidden")->Rect(), (core::PixelRect{5, 22, 95, 52}));
  // The shown child ends at 52, and the top padding of 4 makes 56.
  EXPECT_EQ(built.Find(L"padded")->Rect().top, 56);
}

TEST(Placement, ContainerChildrenFillItsInsetAndFloatFromItsCorner) {
  Built built(Window(100, 80,
                     "<Container><Container name=\"box\" float=\"true\" pos=\"10,10,0,0\" width=\"60\" height=\"50\" inset=\"4,3,2,1\">"
                     "<Label name=\"fill\" />"
                     "<Label name=\"float\" float=\"true\" pos=\"5,6,0,0\" width=\"7\" height=\"8\" />"
                     "</Container></Container>"));
  ASSERT_TRUE(built.ok);
  // The box covers {10, 10, 70, 60}; taking off the inset 4, 3, 2, 1 leaves {14, 13, 68, 59}.
  EXPECT_EQ(built.Find(L"fill")->Rect(), (core::PixelRect{14, 13, 68, 59}));
  // Measured from the box's corner without the inset: 10 + 5 and 10 + 6.
  EXPECT_EQ(built.Find(L"float")->Rect(), (core::PixelRect{15, 16, 22, 24}));
}

TEST(Placement, SetPosOnAFloatingControlIsKeptByLaterLayouts) {
  Built built(Window(200, 100,
                     "<Container><Container name=\"page\" float=\"true\" pos=\"20,10,0,0\" width=\"150\" height=\"80\">"
                     "<Label name=\"moved\" float=\"true\" pos=\"1,1,0,0\" width=\"5\" height=\"5\" />"
                     "<Label name=\"other\" float=\"true\" pos=\"2,2,0,0\" width=\"5\" height=\"5\" />"
                     "</Container></Container>"));
  ASSERT_TRUE(built.ok);
  kit::CControlUI* moved = built.Find(L"moved");
  // SetPos takes window coordinates. With the page at 20, 10 the control keeps an offset of 41, 7,
  // and its rectangle changes at once, without waiting for a layout.
  moved->SetPos(RECT{61, 17, 61 + 30, 17 + 20});
  EXPECT_EQ(moved->Rect(), (core::PixelRect{61, 17, 91, 37}));
  // Any change that lays the window out again keeps the move.
  built.Find(L"other")->SetVisible(false);
  built.Render();
  EXPECT_EQ(moved->Rect(), (core::PixelRect{61, 17, 91, 37}));
  // The offset was taken from the parent: moving the parent carries the control along.
  built.Find(L"page")->SetFixedXY(POINT{30, 10});
  built.Render();
  // The kept offset is added to the page's new place: 30 + 41 = 71 and 10 + 7 = 17.
  EXPECT_EQ(moved->Rect(), (core::PixelRect{71, 17, 101, 37}));
}

// The windows place controls right after creation, before anything has been painted, and may
// move a parent and a child in one go: the child's offset must come from where the parent
// really is, not from where the last layout (or none) left it.
TEST(Placement, SetPosBeforeTheNextLayoutMeasuresFromTheParentsRealPlace) {
  struct Case {
    const char* what;
    bool parentMovedFirst;
    core::PixelRect expected;
  };
  const Case cases[] = {
      {"before the first layout", false, core::PixelRect{61, 17, 91, 37}},
      {"parent moved, layout pending", true, core::PixelRect{61, 17, 91, 37}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string layout =
        Window(200, 100,
               "<Container><Container name=\"page\" float=\"true\" pos=\"20,10,0,0\" width=\"150\" height=\"80\">"
               "<Label name=\"moved\" float=\"true\" pos=\"1,1,0,0\" width=\"5\" height=\"5\" />"
               "</Container></Container>");
    // Built is not used here because it renders in its constructor, which would already have laid
    // the window out.
    kit::CPaintManagerUI manager;
    kit::CDialogBuilder builder;
    manager.AttachDialog(builder.CreateFromBytes(reinterpret_cast<const unsigned char*>(layout.data()),
                                                 layout.size(), nullptr, &manager));
    ASSERT_NE(manager.GetRoot(), nullptr);
    if (c.parentMovedFirst) {
      manager.DoLayout();
      // Leaves the page's rectangle stale on purpose: it was placed at 20, 10 and now belongs at
      // 40, 5. The right offset is 21, 12; one taken from the stale place would be 41, 7 and would
      // put the control at 81, 12 after the next layout.
      manager.FindControl(L"page")->SetFixedXY(POINT{40, 5});
    }
    kit::CControlUI* moved = manager.FindControl(L"moved");
    moved->SetPos(RECT{61, 17, 61 + 30, 17 + 20});
    // Checked before and after the layout. The first shows that SetPos takes effect immediately,
    // the second that the stored offset leads back to the same place.
    EXPECT_EQ(moved->Rect(), c.expected);
    manager.DoLayout();
    EXPECT_EQ(moved->Rect(), c.expected);
  }
}

}  // namespace
