// The toolkit with real windows: handles, command line, error box, dialogs, controls.
#include "WinTestSupport.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/win32/WideText.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/CommandLine.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Form.h"
#include "toolkit/Handle.h"
#include "toolkit/Help.h"
#include "toolkit/Hints.h"
#include "toolkit/Image.h"
#include "toolkit/PageControl.h"
#include "toolkit/StdControls.h"
#include "toolkit/WorkArea.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <dlgs.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tolmarin::testing {
namespace {

using namespace toolkit;

TEST(CommandLine, SplitsAtBlanksAndControlCharactersAndGroupsByQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"prog -a", {"prog", "-a"}},
        {"  prog   -A  ", {"prog", "-A"}},
        {"prog\t-a\x01x", {"prog", "-a", "x"}},
        {"\"C:\\Program Files\\t.exe\" \"-a \"", {"C:\\Program Files\\t.exe", "-a "}},
        {"prog x\"y z\"w", {"prog", "xy zw"}},
        {"prog \"\" -a", {"prog", "-a"}}, // an empty pair before an argument is skipped
        {"prog \"open end", {"prog", "open end"}},
        {"prog /a -a", {"prog", "/a", "-a"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.arguments) << c.line;
}

TEST(CommandLine, ParamStrCountsFromOneAndGivesEmptyWhenMissing) {
    const std::vector<std::string> arguments{"-a", "x"};
    EXPECT_EQ(ParamStr(arguments, 1), "-a");
    EXPECT_EQ(ParamStr(arguments, 2), "x");
    EXPECT_EQ(ParamStr(arguments, 3), "");
    EXPECT_EQ(ParamStr({}, 1), "");
}

TEST(CommandLine, QuotedDoubleByteTextKeepsItsTrailBytes) {
    const std::string name = "表示ソ.bmp"; // trail bytes 0x5C
    EXPECT_EQ(splitCommandLine("prog \"" + name + "\""), (std::vector<std::string>{"prog", name}));
}

TEST(ErrorBox, AppendsADotWhenTheLastCharacterIsAboveTheDot) {
    struct Case {
        std::string message, shown;
    } cases[] = {
        {"abc", "abc."}, {"abc.", "abc."},
        {"a!", "a!"},  // '!' lies below '.'
        {"a-", "a-"},  // so does '-'
        {"a/", "a/."}, // '/' lies above
        {"", ""},        {"ファイル x は開けません", "ファイル x は開けません."},
        {"表", "表."}, // a character of several bytes whatever its last byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
}

struct CountingTraits {
    using Handle = int*;
    static constexpr Handle invalid() { return nullptr; }
    static void close(Handle handle) { ++*handle; }
};

TEST(UniqueHandle, ClosesExactlyOnceWhateverPathOwnershipTakes) {
    int closesA = 0, closesB = 0;
    {
        UniqueHandle<CountingTraits> a(&closesA);
        UniqueHandle<CountingTraits> moved(std::move(a));
        EXPECT_FALSE(a);
        UniqueHandle<CountingTraits> b(&closesB);
        b = std::move(moved); // b's old handle closes now
        EXPECT_EQ(closesB, 1);
        EXPECT_EQ(closesA, 0);
        int* released = UniqueHandle<CountingTraits>(&closesB).release();
        EXPECT_EQ(released, &closesB);
        EXPECT_EQ(closesB, 1);
    }
    EXPECT_EQ(closesA, 1);
    EXPECT_EQ(closesB, 1);
}

TEST(BusyCursor, ShowsTheBusyCursorFromShowUntilItGoesThenThePreviousOne) {
    const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    const HCURSOR wait = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT));
    SetCursor(arrow);
    {
        BusyCursor busy;
        EXPECT_EQ(GetCursor(), arrow); // not before it is asked for
        busy.show();
        busy.show();
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), arrow);
}

TEST(Scale96, ScalesByTheDensityRoundingToNearest) {
    EXPECT_EQ(scale96(8, 96), 8);
    EXPECT_EQ(scale96(8, 144), 12);
    EXPECT_EQ(scale96(21, 144), 32); // 31.5
    EXPECT_EQ(scale96(485, 120), 606);
    const RECT r = scale96(Bounds96{8, 24, 221, 173}, 144);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.top, 36);
    EXPECT_EQ(r.right, 12 + 332);
    EXPECT_EQ(r.bottom, 36 + 260);
}

TEST(FileDialogFilter, SplitsAtBarsBetweenWholeCharacters) {
    EXPECT_EQ(fileDialogFilter("GIF|*.gif"), std::string("GIF\0*.gif\0\0", 11));
    const std::string label = "ポ"; // 0x83 0x7C: its trail byte is a bar
    EXPECT_EQ(fileDialogFilter(label + "|*.bmp"), label + std::string("\0*.bmp\0\0", 8));
}

TEST(HelpPages, ServeTheHelpFileFromTheProgramsHelpFolder) {
    const auto all = [](const std::string&) { return true; };
    const auto none = [](const std::string&) { return false; };
    const std::string exe = "C:\\apps\\tolmarin.exe";
    EXPECT_EQ(helpPagePath(exe, "tolmarin.hlp", HELP_CONTEXT, 15, all), "C:\\apps\\help\\15.html");
    EXPECT_EQ(helpPagePath(exe, "tolmarin.hlp", HELP_CONTEXT, 15, none), "C:\\apps\\help\\index.html");
    EXPECT_EQ(helpPagePath(exe, "tolmarin.hlp", HELP_FINDER, 0, all), "C:\\apps\\help\\index.html");
    EXPECT_EQ(helpPagePath(exe, "", HELP_FINDER, 0, all), "");
    EXPECT_EQ(helpPagePath(exe, "tolmarin.hlp", HELP_QUIT, 0, all), "");
    const std::string japanese = "C:\\表示\\tolmarin.exe"; // a trail byte 0x5C in the folder
    EXPECT_EQ(helpPagePath(japanese, "tolmarin.hlp", HELP_FINDER, 0, all), "C:\\表示\\help\\index.html");
}

// A small form of the program's kind, shown and in front.
class FormTest : public ::testing::Test {
protected:
    FormTest() {
        app.title = "Tolmarin";
        app.hintPause = 1;
    }
    void show() {
        form.setVisible(true);
        SetForegroundWindow(form.handle());
        pumpFor(app, 30);
    }
    Application app;
    Form form{app,
              {.caption = "Tolmarin",
               .clientWidth96 = 485,
               .clientHeight96 = 308,
               .font = {.face = "ＭＳ Ｐゴシック", .height96 = 12, .charset = SHIFTJIS_CHARSET}}};
};

TEST_F(FormTest, AnErrorInAHandlerShowsTheErrorBoxAndTheLoopCarriesOn) {
    Button button(form, {.caption = "Go", .bounds96 = {8, 8, 89, 21}, .tabOrder = 0});
    int clicks = 0;
    button.onClick = [&](Control&) {
        if (++clicks == 1) throw Error("ファイル C:\\x.ini は開けません");
    };
    show();
    DialogWatcher watcher;
    watcher.answers = {IDOK};
    PostMessageW(button.handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return clicks == 1 && watcher.shown.size() == 1; }));
    EXPECT_EQ(watcher.shown[0].caption, "Tolmarin");
    EXPECT_EQ(watcher.shown[0].text, "ファイル C:\\x.ini は開けません.");
    EXPECT_EQ(watcher.shown[0].icon, stopIcon());
    PostMessageW(button.handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(pumpUntil(app, [&] { return clicks == 2; }));
    EXPECT_EQ(watcher.shown.size(), 1u);
}

// A fault of the program's own (or an exception of no known kind) never shows its English text.
TEST_F(FormTest, AnInternalErrorShowsNoProgrammersTextInTheErrorBox) {
    DialogWatcher watcher;
    watcher.answers = {IDOK, IDOK};
    app.guard([] { throw ProgrammingError("Rows outside the picture"); });
    app.guard([] { throw 42; });
    ASSERT_EQ(watcher.shown.size(), 2u);
    for (const auto& shown : watcher.shown) {
        EXPECT_EQ(shown.caption, "Tolmarin");
        EXPECT_EQ(shown.text, "プログラムの内部エラーのため、この操作を中止しました.");
        EXPECT_EQ(shown.icon, stopIcon());
    }
}

// Nor does the standard library's text for memory run out ("std::bad_alloc").
TEST_F(FormTest, MemoryRunOutIsSaidInTheUsersWords) {
    DialogWatcher watcher;
    watcher.answers = {IDOK, IDOK};
    app.guard([] { throw std::bad_alloc(); });
    app.guard([] { std::vector<char>(std::vector<char>().max_size() + 1); });
    ASSERT_EQ(watcher.shown.size(), 2u);
    for (const auto& shown : watcher.shown)
        EXPECT_EQ(shown.text, "メモリが足りないため、この操作を中止しました.");
}

TEST_F(FormTest, MessageDialogsAreCaptionedAndLabelledByKind) {
    DialogWatcher watcher;
    watcher.answers = {IDOK, IDOK, IDYES, IDNO};
    EXPECT_EQ(MessageDlg(form.handle(), "注意", MessageKind::Warning, MessageButtons::Ok), ModalResult::Ok);
    EXPECT_EQ(MessageDlg(form.handle(), "済み", MessageKind::Information, MessageButtons::Ok),
              ModalResult::Ok);
    EXPECT_EQ(MessageDlg(form.handle(), "よろしいですか?", MessageKind::Warning, MessageButtons::YesNo),
              ModalResult::Yes);
    EXPECT_EQ(MessageDlg(form.handle(), "よろしいですか?", MessageKind::Warning, MessageButtons::YesNo),
              ModalResult::No);
    ASSERT_EQ(watcher.shown.size(), 4u);
    EXPECT_EQ(watcher.shown[0].caption, "警告");
    EXPECT_EQ(watcher.shown[0].text, "注意");
    EXPECT_EQ(watcher.shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(watcher.shown[0].icon, warningIcon());
    EXPECT_EQ(watcher.shown[1].caption, "情報");
    EXPECT_EQ(watcher.shown[1].icon, informationIcon());
    EXPECT_EQ(watcher.shown[2].buttons, (std::vector<std::string>{"はい(&Y)", "いいえ(&N)"}));
    EXPECT_EQ(watcher.shown[2].icon, warningIcon());
}

// An unattended run with nobody at the screen: its warning, information and error boxes close by
// themselves, as if OK had been pressed, and say so; a question, or any box once the window is shown,
// waits for the user.
TEST_F(FormTest, BoxesOfAnUnattendedRunCloseThemselves) {
    using namespace std::chrono_literals;
    app.setMainForm(form);
    EXPECT_EQ(app.boxAutoClose(), 0ms);
    app.unattended = [] { return true; };
    app.boxTimeout = 400ms;
    EXPECT_EQ(app.boxAutoClose(), 400ms);

    DialogWatcher watcher;
    watcher.onShown = [&](HWND box, const ShownDialog& shown) {
        if (shown.buttons.size() == 2) { // the question is answered
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
            return;
        }
        cancelIfStillUpAfter(box, 15'000); // a box that does not close by itself fails the test
    };
    EXPECT_EQ(MessageDlg(nullptr, "注意", MessageKind::Warning, MessageButtons::Ok, app.boxAutoClose()),
              ModalResult::Ok);
    EXPECT_EQ(MessageDlg(nullptr, "済み", MessageKind::Information, MessageButtons::Ok, app.boxAutoClose()),
              ModalResult::Ok);
    app.showErrorMessage("壁紙を設定できません");
    EXPECT_EQ(MessageDlg(nullptr, "よろしいですか?", MessageKind::Warning, MessageButtons::YesNo,
                         app.boxAutoClose()),
              ModalResult::Yes);
    ASSERT_EQ(watcher.shown.size(), 4u);
    for (int i : {0, 1, 2})
        EXPECT_NE(watcher.shown[i].text.find("秒後に自動的に閉じます"), std::string::npos)
            << watcher.shown[i].text;
    EXPECT_EQ(watcher.shown[2].text.rfind("壁紙を設定できません.", 0), 0u) << watcher.shown[2].text;
    EXPECT_EQ(watcher.shown[3].text, "よろしいですか?");

    // Once the window shows, the user is there.
    show();
    EXPECT_EQ(app.boxAutoClose(), 0ms);
}

// A box that closes by itself may open while another is up (a handler run inside the outer box's loop):
// each counts down its own time and closes by itself, whatever the other does.
ModalResult innerResult = ModalResult::Cancel;

void CALLBACK openInnerBox(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    innerResult = MessageDlg(nullptr, "内側", MessageKind::Information, MessageButtons::Ok,
                             std::chrono::milliseconds{200});
}

TEST_F(FormTest, ABoxOpenedOverAnotherLeavesBothToCloseByThemselves) {
    DialogWatcher watcher;
    watcher.onShown = [](HWND box, const ShownDialog&) { cancelIfStillUpAfter(box, 5'000); };
    innerResult = ModalResult::Cancel;
    SetTimer(nullptr, 0, 100, openInnerBox);
    EXPECT_EQ(MessageDlg(nullptr, "外側", MessageKind::Warning, MessageButtons::Ok,
                         std::chrono::milliseconds{1500}),
              ModalResult::Ok);
    EXPECT_EQ(innerResult, ModalResult::Ok);
    ASSERT_EQ(watcher.shown.size(), 2u);
    EXPECT_EQ(watcher.shown[0].text.rfind("外側", 0), 0u) << watcher.shown[0].text;
    EXPECT_EQ(watcher.shown[1].text.rfind("内側", 0), 0u) << watcher.shown[1].text;
}

// The system may refuse the hook that labels a box's buttons: a box that closes by itself still does.
TEST_F(FormTest, ABoxWhoseHookTheSystemRefusesStillClosesByItself) {
    struct Refused {
        Refused() { setMessageBoxHook = refuse; }
        ~Refused() { setMessageBoxHook = SetWindowsHookExW; }
        static HHOOK WINAPI refuse(int, HOOKPROC, HINSTANCE, DWORD) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    } refused;
    DialogWatcher watcher;
    watcher.onShown = [](HWND box, const ShownDialog&) { cancelIfStillUpAfter(box, 5'000); };
    EXPECT_EQ(
        MessageDlg(nullptr, "注意", MessageKind::Warning, MessageButtons::Ok, std::chrono::milliseconds{300}),
        ModalResult::Ok);
    ASSERT_EQ(watcher.shown.size(), 1u);
    EXPECT_NE(watcher.shown[0].text.find("秒後に自動的に閉じます"), std::string::npos)
        << watcher.shown[0].text;
}

TEST_F(FormTest, ListBoxKeepsEntriesAndFindsThemIgnoringCase) {
    ListBox list(form, {.bounds96 = {8, 8, 141, 173}, .tabOrder = 0});
    const std::string odd = "表ソ＼☕.bmp"; // outside ASCII, and outside every code page
    list.add("(none)");
    list.add("Sky.BMP");
    list.add(odd);
    list.add("ａｂｃ.bmp");
    list.add("ⱥ.bmp");
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.item(2), odd);
    EXPECT_EQ(list.indexOf("sky.bmp"), 1);
    EXPECT_EQ(list.indexOf("ＡＢＣ.BMP"), 3); // full-width letters too
    EXPECT_EQ(list.indexOf("Ⱥ.BMP"), 4);      // a capital shorter in UTF-8 than its letter
    EXPECT_EQ(list.indexOf("sky"), -1);
    list.setItemIndex(3);
    EXPECT_EQ(list.itemIndex(), 3);
    list.setItemIndex(5);
    EXPECT_EQ(list.itemIndex(), -1);

    ListBox copy(form, {.bounds96 = {160, 8, 141, 173}, .tabOrder = 1});
    copy.add("old");
    copy.setItemIndex(0);
    copy.assign(list.items());
    EXPECT_EQ(copy.count(), 5);
    EXPECT_EQ(copy.item(2), odd);
    EXPECT_EQ(copy.itemIndex(), -1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.itemIndex(), -1);
}

// A folder of thousands of pictures goes in as one update: every entry listed in order, the scroll bar
// covering them all, and the list updating itself again afterwards.
TEST_F(FormTest, ListBoxTakesThousandsOfEntriesAtOnce) {
    ListBox list(form, {.bounds96 = {8, 8, 141, 173}, .tabOrder = 0});
    list.add("(none)");
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("picture " + std::to_string(i) + ".bmp");
    list.addAll(names);
    show();
    ASSERT_EQ(list.count(), 3001);
    EXPECT_EQ(SendMessageW(list.handle(), LB_GETCOUNT, 0, 0), 3001);
    EXPECT_EQ(list.item(3000), "picture 2999.bmp");
    wchar_t text[32] = {};
    SendMessageW(list.handle(), LB_GETTEXT, 1501, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"picture 1500.bmp");
    EXPECT_EQ(list.indexOf("PICTURE 1500.BMP"), 1501);

    const auto scrollMax = [&] {
        SCROLLINFO info{sizeof info, SIF_RANGE};
        GetScrollInfo(list.handle(), SB_VERT, &info);
        return info.nMax;
    };
    EXPECT_EQ(scrollMax(), 3000);
    list.add("last.bmp");
    EXPECT_EQ(scrollMax(), 3001);
    list.addAll({});
    EXPECT_EQ(list.count(), 3002);
}

// A list box that goes while its hint is up takes the hint with it, and nothing refers to it afterwards.
TEST_F(FormTest, AListBoxGoneWhileItsHintIsUpTakesTheHintWithIt) {
    app.onShowHint = [](std::string& hint, bool&, HintInfo&) { hint = "the whole entry"; };
    auto list = std::make_unique<ListBox>(form, ListBoxArgs{.bounds96 = {8, 8, 141, 173}, .showHint = true});
    list->add("entry");
    show();
    PostMessageW(list->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
    ASSERT_TRUE(pumpUntil(
        app, [&] { return app.hints().shown(); }, 500));
    EXPECT_EQ(app.hints().control(), list.get());
    EXPECT_EQ(app.hints().text(), "the whole entry");

    const HWND gone = list->handle();
    list.reset();
    EXPECT_FALSE(app.hints().shown());
    EXPECT_EQ(app.hints().control(), nullptr);
    PostMessageW(gone, WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
    pumpFor(app, 30);
    EXPECT_FALSE(app.hints().shown());
}

// One way from a window to its control, one way for a window to end: its control's destructor, or the
// system destroying it (with its parent), after which the control holds no window and destroys none.
TEST_F(FormTest, EachWindowEndsOnceWithItsControlOrWithItsParent) {
    auto page = std::make_unique<Image>(form, ImageArgs{.bounds96 = {8, 8, 200, 150}});
    auto list = std::make_unique<ListBox>(*page, ListBoxArgs{.bounds96 = {4, 4, 100, 100}});
    Button button(form, {.caption = "OK", .bounds96 = {8, 200, 89, 21}});
    EXPECT_EQ(Control::fromHandle(form.handle()), &form);
    EXPECT_EQ(Control::fromHandle(list->handle()), list.get());
    EXPECT_EQ(Control::owning(list->handle()), list.get());
    EXPECT_EQ(Control::fromHandle(GetDesktopWindow()), nullptr); // a window of someone else's

    const HWND buttonWindow = button.handle(), listWindow = list->handle(), pageWindow = page->handle();
    // The system destroys the page's window, the list's with it: both controls let go.
    DestroyWindow(pageWindow);
    EXPECT_FALSE(IsWindow(listWindow));
    EXPECT_EQ(page->handle(), nullptr);
    EXPECT_EQ(list->handle(), nullptr);
    EXPECT_EQ(Control::fromHandle(listWindow), nullptr);
    // A window made since may get a freed handle's value: the controls going now must leave it alone.
    Button newcomer(form, {.caption = "x", .bounds96 = {120, 200, 89, 21}});
    list.reset();
    page.reset();
    EXPECT_TRUE(IsWindow(newcomer.handle()));
    EXPECT_EQ(Control::fromHandle(newcomer.handle()), &newcomer);
    EXPECT_TRUE(IsWindow(buttonWindow));
}

TEST_F(FormTest, AControlGoneTakesItsWindowAndItsChildrensWindowsWithIt) {
    auto page = std::make_unique<Image>(form, ImageArgs{.bounds96 = {8, 8, 200, 150}});
    ListBox list(*page, {.bounds96 = {4, 4, 100, 100}});
    const HWND pageWindow = page->handle(), listWindow = list.handle();
    page.reset(); // out of the usual order: the child control outlives its parent
    EXPECT_FALSE(IsWindow(pageWindow));
    EXPECT_FALSE(IsWindow(listWindow));
    EXPECT_EQ(list.handle(), nullptr);
    EXPECT_EQ(list.parent(), nullptr);
    EXPECT_EQ(Control::fromHandle(listWindow), nullptr);
}

// A form with many controls lets the system destroy its window with all of theirs in one call: every
// window goes, every control lets go of its own, and the main form going so ends no later message loop.
TEST_F(FormTest, AMainFormGoneWithItsControlsInOneCallLeavesNoWindowAndEndsNoLoop) {
    struct ManyControls : Form {
        explicit ManyControls(Application& application)
            : Form(application, {.caption = "Tolmarin", .clientWidth96 = 200, .clientHeight96 = 100}) {}
        ~ManyControls() override { destroyWindow(); }
        Image page{*this, {.bounds96 = {8, 8, 100, 80}}};
        ListBox list{page, {.bounds96 = {4, 4, 60, 60}, .showHint = true}};
        Button button{*this, {.caption = "OK", .bounds96 = {120, 8, 60, 21}}};
    };
    Application runApp;
    auto many = std::make_unique<ManyControls>(runApp);
    runApp.setMainForm(*many);
    many->list.add("entry");
    const HWND windows[] = {many->handle(), many->page.handle(), many->list.handle(), many->button.handle()};
    many.reset();
    for (const HWND window : windows) {
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(Control::fromHandle(window), nullptr);
    }
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FormTest, ListBoxClickFiresOnUserChangesOnly) {
    ListBox list(form, {.bounds96 = {8, 8, 141, 173}, .tabOrder = 0});
    for (const char* entry : {"a", "b", "c"})
        list.add(entry);
    int clicks = 0;
    list.onClick = [&](Control& sender) {
        EXPECT_EQ(&sender, &list);
        ++clicks;
    };
    show();
    list.setItemIndex(0);
    SendMessageW(list.handle(), LB_SETCURSEL, 1, 0);
    pumpFor(app, 20);
    EXPECT_EQ(clicks, 0);
    list.setFocus();
    pressKey(app, VK_DOWN);
    EXPECT_EQ(list.itemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    list.click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(FormTest, PageControlAsksBeforeTheUserChangesThePage) {
    PageControl pages(form, {.bounds96 = {8, 8, 469, 265}, .tabOrder = 0});
    TabSheet first(pages, {.caption = "one", .helpContext = 12});
    TabSheet second(pages, {.caption = "two", .helpContext = 13});
    bool allow = false;
    std::vector<int> asked; // the page active when the change was asked for
    pages.onChanging = [&](Control& sender, bool& allowChange) {
        EXPECT_EQ(&sender, &pages);
        asked.push_back(pages.itemIndex());
        allowChange = allow;
    };
    show();
    EXPECT_EQ(pages.activePage(), &first);
    EXPECT_TRUE(IsWindowVisible(first.handle()));
    pages.setFocus();
    pressKey(app, VK_RIGHT);
    EXPECT_EQ(pages.itemIndex(), 0);
    EXPECT_EQ(SendMessageW(pages.handle(), TCM_GETCURSEL, 0, 0), 0);
    allow = true;
    pressKey(app, VK_RIGHT);
    EXPECT_EQ(pages.itemIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(second.handle()));
    EXPECT_FALSE(IsWindowVisible(first.handle()));
    EXPECT_EQ(asked, (std::vector<int>{0, 0}));

    // Set by the program: no question asked; an index outside the pages shows none.
    pages.setItemIndex(0);
    EXPECT_EQ(pages.activePage(), &first);
    pages.setItemIndex(7);
    EXPECT_EQ(pages.itemIndex(), -1);
    EXPECT_EQ(pages.activePage(), nullptr);
    EXPECT_EQ(SendMessageW(pages.handle(), TCM_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(IsWindowVisible(first.handle()) || IsWindowVisible(second.handle()));
    EXPECT_EQ(asked.size(), 2u);
    // From no page the user's change is asked for with no page active.
    pages.selectNextPage(true);
    EXPECT_EQ(pages.itemIndex(), 0);
    EXPECT_EQ(asked.back(), -1);
}

// Ctrl+Tab turns the pages of the page control that holds the focus, or the form's page control when the
// focus lies outside it; with Shift backwards, round from the first page to the last. Each turn is a
// user's change, asked for first.
TEST_F(FormTest, CtrlTabTurnsThePagesWhereverTheFocusIs) {
    PageControl pages(form, {.bounds96 = {8, 8, 300, 200}, .tabOrder = 0});
    TabSheet first(pages, {.caption = "one"});
    TabSheet second(pages, {.caption = "two"});
    TabSheet third(pages, {.caption = "three"});
    Button inside(first, {.caption = "in", .bounds96 = {8, 8, 89, 21}, .tabOrder = 0});
    Button outside(form, {.caption = "out", .bounds96 = {8, 240, 89, 21}, .tabOrder = 1});
    int asked = 0;
    pages.onChanging = [&](Control&, bool&) { ++asked; };
    show();
    inside.setFocus();
    pressKey(app, VK_TAB, {.control = true});
    EXPECT_EQ(pages.itemIndex(), 1);
    outside.setFocus();
    pressKey(app, VK_TAB, {.shift = true, .control = true});
    EXPECT_EQ(pages.itemIndex(), 0);
    pressKey(app, VK_TAB, {.shift = true, .control = true});
    EXPECT_EQ(pages.itemIndex(), 2);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(GetFocus(), outside.handle()); // the focus stays where it was
}

TEST_F(FormTest, ImageDrawsItsBitmapAtItsOwnSizeFromTheTopLeft) {
    Image image(form, {.bounds96 = {8, 8, 208, 156}});
    Bitmap bitmap;
    bitmap.setSize(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* pixel = bitmap.scanLine(y) + 3 * x;
            pixel[0] = 0, pixel[1] = 0, pixel[2] = 255; // red
        }
    show();
    image.setBitmap(bitmap);
    EXPECT_FALSE(image.empty());
    UpdateWindow(image.handle());
    const WindowDc held = borrowDc(image.handle());
    const HDC dc = held.get().dc;
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, 100, 70), GetSysColor(COLOR_BTNFACE));
    image.clear();
    EXPECT_TRUE(image.empty());
    UpdateWindow(image.handle());
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(FormTest, ImageOfAnIconTakesTheIconsSize) {
    Image image(form, {.bounds96 = {32, 40, 100, 100}, .autoSize = true});
    image.setIcon(app.icon());
    EXPECT_EQ(image.width(), form.scale(32));
    EXPECT_EQ(image.height(), form.scale(32));
    EXPECT_EQ(image.icon(), app.icon());
}

TEST_F(FormTest, FolderBrowserOpensAtTheStartFolder) {
    // A folder every system has and whose place in the browser's tree is settled.
    char windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string folder = windows;
    DialogWatcher watcher;
    watcher.delayMs = 500;
    // The folder picker takes the folder that its name box names (Wine's keeps itself open on an empty
    // name); then it is cancelled.
    int shown = 0;
    watcher.onShown = [&](HWND box, const ShownDialog&) {
        if (shown++ == 0) SetDlgItemTextW(box, 1152, L"system32");
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(shown == 1 ? IDOK : IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_TRUE(
        utf8Text().sameText(narrow(BrowseForFolder(form.handle(), "title", folder)), folder + "\\system32"));
    EXPECT_EQ(BrowseForFolder(form.handle(), "title", folder), L"");
    ASSERT_EQ(watcher.shown.size(), 2u);
    EXPECT_EQ(watcher.shown[0].caption, "title");
}

TEST_F(FormTest, PictureDialogPreviewsTheSelectedFileAndReturnsTheChosenOne) {
    ScratchFolder folder;
    const std::string picture = folder.file("pic.bmp", "BM");
    OpenPictureDialog dialog(
        {.defaultExt = "bmp",
         .filter = "ビットマップ(*.bmp)|*.bmp",
         .options = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING});
    std::vector<std::string> loaded;
    SIZE paneAsked{};
    // A large picture, fitted into the pane by the loader; the size line shows the picture's own extents.
    dialog.loadPreview = [&](const std::string& path, int paneWidth, int paneHeight) {
        loaded.push_back(path);
        paneAsked = {paneWidth, paneHeight};
        PicturePreview preview{.width = 3000, .height = 2000};
        preview.bitmap.setSize(3, 2);
        return std::optional<PicturePreview>(std::move(preview));
    };
    DialogWatcher watcher;
    watcher.delayMs = 300;
    std::string filterShown, sizeShown;
    bool paneFound = false;
    watcher.onShown = [&](HWND box, const ShownDialog&) {
        filterShown = windowText(GetDlgItem(box, cmb1));
        // Selecting the file in the dialog's list shows it in the pane.
        const HWND view = FindWindowExW(box, nullptr, L"SHELLDLL_DefView", nullptr);
        const HWND list = FindWindowExW(view, nullptr, WC_LISTVIEWW, nullptr);
        LVITEMW item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, kPreviewPaneId)) {
                paneFound = true;
                sizeShown = windowText(GetDlgItem(child, kPreviewSizeId));
            }
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    dialog.fileName = picture; // opens in the picture's folder
    ASSERT_TRUE(dialog.execute(form.handle()));
    EXPECT_TRUE(utf8Text().sameText(narrow(dialog.path), picture)) << narrow(dialog.path);
    EXPECT_EQ(filterShown, "ビットマップ(*.bmp)");
    EXPECT_TRUE(paneFound);
    ASSERT_FALSE(loaded.empty());
    EXPECT_TRUE(utf8Text().sameText(loaded.back(), picture)) << loaded.back();
    EXPECT_EQ(sizeShown, "3000 x 2000");
    // The pane's inside at this density (160x120 at 96 DPI, less its edge).
    EXPECT_GT(paneAsked.cx, 100);
    EXPECT_GT(paneAsked.cy, 80);
    EXPECT_LT(paneAsked.cx, 1000);
}

TEST_F(FormTest, AMinimisedFormReportsAndMovesThePlaceItComesBackTo) {
    form.moveTo(100, 120);
    show();
    ShowWindow(form.handle(), SW_MINIMIZE);
    pumpFor(app, 30);
    ASSERT_TRUE(IsIconic(form.handle()));
    EXPECT_EQ(form.left(), 100);
    EXPECT_EQ(form.top(), 120);

    form.setLeft(140);
    form.setTop(160);
    EXPECT_EQ(form.left(), 140);
    EXPECT_EQ(form.top(), 160);
    EXPECT_TRUE(IsIconic(form.handle()));
    ShowWindow(form.handle(), SW_RESTORE);
    pumpFor(app, 30);
    RECT r{};
    GetWindowRect(form.handle(), &r);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 160);
}

TEST(CaptionReach, AWindowMovesTheLeastThatLetsTheMouseTakeHoldOfItsTitleBar) {
    const LONG b = GetSystemMetrics(SM_CXSIZE); // icon and each title-bar button
    const RECT left{0, 0, 1024, 740}, right{1024, 0, 2048, 740}, lowRight{1024, 200, 2048, 968};
    struct Case {
        const char* name;
        LONG x, y; // the window is 500 x 300, its client area 30 below its top
        std::vector<RECT> areas;
        POINT expected;
    } cases[] = {
        {"inside", 100, 100, {left}, {0, 0}},
        {"title bar 3 px above the top", 100, -3, {left}, {0, 3}},
        {"a 4 px strip at the right edge", 1020, 100, {left}, {-60 - b, 0}},
        {"mostly off the left, title bar still wide", -200, 100, {left}, {0, 0}},
        {"off the left but the buttons", -480, 100, {left}, {44 + 3 * b, 0}},
        {"title bar below the bottom", 100, 735, {left}, {0, -25}},
        {"across two monitors", 1020, 100, {left, right}, {0, 0}},
        {"nearest is the monitor below", 1500, 100, {left, lowRight}, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT window{c.x, c.y, c.x + 500, c.y + 300};
        const POINT moved = keepCaptionReachable(window, c.y + 30, 64, c.areas);
        EXPECT_EQ(moved.x, c.expected.x);
        EXPECT_EQ(moved.y, c.expected.y);
    }
}

TEST(WorkArea, AWindowMovesInsideByTheLeastDistanceAndALargerOneTakesTheTopLeftEdge) {
    const RECT work{0, 0, 1024, 740};
    struct Case {
        const char* name;
        RECT window, expected;
    } cases[] = {
        {"inside", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"off the right and the bottom", {900, 700, 1400, 1000}, {524, 440, 1024, 740}},
        {"off the left and the top", {-50, -20, 450, 280}, {0, 0, 500, 300}},
        {"wider and taller than the work area", {300, 200, 1500, 1000}, {0, 0, 1200, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT moved = moveInside(c.window, work);
        EXPECT_TRUE(EqualRect(&moved, &c.expected))
            << moved.left << "," << moved.top << "," << moved.right << "," << moved.bottom;
    }
}

TEST_F(FormTest, PictureDialogStaysWhollyOnTheWorkAreaBesideAWindowAtTheScreensEdge) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form.handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    form.moveTo(work.right - 150, work.bottom - 150);
    show();
    const auto [box, pane, sizeLine, files, own] = measurePictureDialog(form.handle());
    EXPECT_TRUE(insideOf(box, work));
    // The pane shows, inside the dialog, at a size that depends on the screen's density only.
    EXPECT_GE(pane.left, box.left);
    EXPECT_LE(pane.right, box.right);
    EXPECT_LE(pane.bottom, box.bottom);
    EXPECT_EQ(pane.right - pane.left, form.scale(160));
    EXPECT_EQ(pane.bottom - pane.top, form.scale(120));
}

TEST_F(FormTest, ClosingAFormRunsItsCloseHandlerThenHidesItOrEndsTheLoop) {
    std::vector<std::string> closes;
    form.onClose = [&](Control& sender, CloseAction& action) {
        EXPECT_EQ(&sender, &form);
        closes.push_back("closed");
        action = CloseAction::Close;
    };
    show();
    form.close(); // not the main form: hidden; its window ends with the form object
    EXPECT_EQ(closes.size(), 1u);
    EXPECT_FALSE(IsWindowVisible(form.handle()));
    EXPECT_TRUE(IsWindow(form.handle()));
    pumpFor(app, 20);
    EXPECT_FALSE(app.terminated());
}

TEST_F(FormTest, TheMainFormsCloseEndsTheMessageLoop) {
    int closes = 0;
    form.onClose = [&](Control&, CloseAction& action) {
        ++closes;
        action = CloseAction::Close;
    };
    app.setMainForm(form);
    PostMessageW(form.handle(), WM_CLOSE, 0, 0);
    app.run(); // returns once the loop ends
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(app.terminated());
}

} // namespace
} // namespace tolmarin::testing
