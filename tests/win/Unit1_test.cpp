// The main window with real controls, its services faked: layout, keys, closing, errors, hints,
// and the handlers' wiring.
#include "WinTestSupport.h"
#include "graphics/BmpEncoder.h"
#include "graphics/PictureSource.h"

#include "platform/CodePage.h"
#include "platform/win32/WideText.h"
#include "settings/Settings.h"
#include "support/FakeServices.h"
#include "support/PictureFiles.h"
#include "toolkit/Hints.h"
#include "ui/Unit1.h"

#include "Version.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <memory>

namespace tolmarin::testing {
namespace {

using namespace toolkit;

// Program path handed to every window; settingsFilePath derives the settings file from it, which
// the unreadable-file test expects to be C:\scratch\tolmarin.ini, so the settings file lands in
// kFolder.
constexpr char kExe[] = "C:\\scratch\\tolmarin.exe";
// Registered as a folder by the fixture, so an options-page folder edit holding this text passes
// the existence check that C:\missing fails.
constexpr char kFolder[] = "C:\\scratch";
// Desktop values the fixture fills as a fresh profile would; several tests overwrite Wallpaper
// with a picture in use.
constexpr char kDesktopKey[] = "HKCU\\Control Panel\\desktop";
// Created with no values, so reads of BackBitmap find the key but no picture until a test sets
// one.
constexpr char kToolbarKey[] = "HKCU\\Software\\Microsoft\\Internet Explorer\\Toolbar";

// What the process entry does once the window is made: it becomes the main window, and the unattended
// run, when asked for, is taken as its own step.
void startAsTheProgramDoes(Application& app, TfrmMain& f) {
    // The main form is set before the unattended step, as the process entry does, so that closing
    // this window is what lets runApp.run() return and mark the application terminated.
    app.setMainForm(f);
    // Decides from the arguments whether to run unattended; the tests then call run() on the same
    // Application to drive the message loop.
    f.unattendedRun();
}

// The window over fake services: a scratch program folder with two bitmaps and a GIF, and a registry
// with the values a Windows profile has.
class MainWindowTest : public ::testing::Test {
protected:
    // Every test starts from this state; tests that need a bad profile or a settings file change
    // the fakes before calling create or building their own window.
    MainWindowTest() {
        app.title = "Tolmarin";
        // A one-unit pause makes hints appear quickly enough for hintAt, which waits at most 200
        // for one.
        app.hintPause = 1;
        // Records each WinHelp command and its data instead of opening help, so the F1 test can
        // compare exact pairs such as HELP_CONTEXT with 12.
        app.helpHandler = [this](UINT command, ULONG_PTR data) { help.emplace_back(command, data); };
        fakes.files.addFolder(kFolder);
        fakes.files.addFile("C:\\scratch\\sky.bmp");
        fakes.files.addFile("C:\\scratch\\dusk.bmp");
        fakes.files.addFile("C:\\scratch\\blue.gif");
        // "0" for both style values is the untouched default; the creation-error test replaces the
        // style with text that does not convert.
        fakes.registry.store.set(kDesktopKey, "WallpaperStyle", "0");
        fakes.registry.store.set(kDesktopKey, "TileWallpaper", "0");
        fakes.registry.store.set(kDesktopKey, "Wallpaper", "");
        // The toolbar key exists but holds no BackBitmap until a test writes one.
        fakes.registry.store.addKey(kToolbarKey);
        // A system with Messenger: its page is usable.
        fakes.registry.store.set("HKLM\\Software\\Microsoft\\MessengerService", "InstallationDirectory",
                                 "C:\\Program Files\\Messenger");
    }
    // Destroying the window first and then pumping lets the messages its destruction posts be
    // handled while the Application is still alive.
    ~MainWindowTest() override {
        form.reset();
        app.processMessages();
    }

    // Replacing the unique_ptr destroys any earlier window first; foreground status lets simulated
    // key presses such as Alt+F4 reach this window, and the short pump lets creation finish. No
    // main form is set and no unattended step runs here.
    TfrmMain& create(std::vector<std::string> arguments = {}) {
        form = std::make_unique<TfrmMain>(app, services, kExe, std::move(arguments));
        SetForegroundWindow(form->handle());
        pumpFor(app, 30);
        return *form;
    }
    // Only existence is checked, so tests that count saves erase the file and clear the fake's
    // file order before each new window.
    bool settingsSaved() { return fakes.files.fileExists(settingsFilePath(kExe)); }
    // A close counts whether the window was destroyed or only hidden; pumpUntil returns false if
    // neither happens in time.
    bool windowGone() {
        return pumpUntil(app, [&] { return !IsWindow(form->handle()) || !IsWindowVisible(form->handle()); });
    }
    // Maps the focused HWND back to its Control, so tab-order tests can compare Control pointers
    // with the form's members.
    Control* focusedControl() { return Control::owning(GetFocus()); }

    Application app;
    FakeServices fakes;
    // Initialised from fakes, which is declared just above; this relies on member order, since
    // services must be built after fakes exists.
    Services services = fakes.services();
    std::unique_ptr<TfrmMain> form;
    // Filled by the helpHandler set in the constructor; tests clear it before each action they
    // check.
    std::vector<std::pair<UINT, ULONG_PTR>> help;
};

TEST_F(MainWindowTest, TheWindowIsAFixedDialogWithSixPages) {
    TfrmMain& f = create();
    EXPECT_EQ(windowText(f.handle()), "Tolmarin");
    wchar_t className[32] = {};
    // Thirty-two wide characters are enough for the window class name compared below.
    GetClassNameW(f.handle(), className, 32);
    EXPECT_STREQ(className, L"TfrmMain");
    // No maximise box and no thick frame make the window a fixed-size dialog that can still be
    // minimised and closed from the system menu.
    const LONG style = GetWindowLongW(f.handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(IsWindowVisible(f.handle()));

    // Tab captions in page order, compared with what the tab control itself reports, not with the
    // TabSheet objects.
    const char* captions[] = {"デスクトップ", "MSNメッセンジャー", "IEツールバー",
                              "オプション",   "画像変換",          "バージョン"};
    const TabSheet* pages[] = {&f.tshDesktop, &f.tshMsgr,    &f.tshIEToolbar,
                               &f.tshOption,  &f.tshConvPic, &f.tshAbout};
    ASSERT_EQ(f.pageMain.pageCount(), 6);
    ASSERT_EQ(TabCtrl_GetItemCount(f.pageMain.handle()), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(&f.pageMain.page(i), pages[i]);
        // Help contexts run 12 to 17 in page order, so page 3 maps to 15, the topic the F1 test
        // expects for the options page.
        EXPECT_EQ(pages[i]->helpContext(), 12 + i);
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        // TCM_GETITEMW fills the wide buffer given in item; narrow turns it into the same encoding
        // as the expected captions.
        SendMessageW(f.pageMain.handle(), TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(narrow(text), captions[i]);
    }
    // All six tabs in one row.
    RECT first{}, last{};
    // A single row is checked three ways: first and last tabs share a top, the last tab ends
    // inside the control, and the control counts one row.
    TabCtrl_GetItemRect(f.pageMain.handle(), 0, &first);
    TabCtrl_GetItemRect(f.pageMain.handle(), 5, &last);
    EXPECT_EQ(first.top, last.top);
    EXPECT_LE(last.right, f.pageMain.clientWidth());
    EXPECT_EQ(TabCtrl_GetRowCount(f.pageMain.handle()), 1);
}

// What any sound layout keeps, at whatever density the test runs: every control lies inside its
// parent, no two controls that take the focus overlap, and every button and box says what it does.
void collectLayoutFaults(Control& container, std::vector<std::string>& faults) {
    // rectInParent gives child rectangles in the container's client coordinates, which is the
    // frame GetClientRect returns starting at 0,0.
    RECT inside{};
    GetClientRect(container.handle(), &inside);
    const auto& children = container.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Control& child = *children[i];
        const RECT r = rectInParent(child.handle());
        const std::string name = windowText(child.handle());
        // A child sticking out by even one pixel on any side is reported, with its caption as the
        // name.
        if (r.left < inside.left || r.top < inside.top || r.right > inside.right || r.bottom > inside.bottom)
            faults.push_back("outside its parent: " + name);
        // Only Button and CheckBox children need a caption; labels and lists may have empty window
        // text.
        if ((dynamic_cast<Button*>(&child) || dynamic_cast<CheckBox*>(&child)) && name.empty())
            faults.push_back("a button without a caption");
        // Starting at i + 1 tests each unordered pair once: four children give six comparisons.
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            Control& other = *children[j];
            RECT common{};
            const RECT o = rectInParent(other.handle());
            // Labels and other controls that never take focus may overlap; IntersectRect reports
            // only a non-empty intersection, so rectangles that merely touch at an edge pass.
            if (child.tabStop() && other.tabStop() && IntersectRect(&common, &r, &o))
                faults.push_back(name + " overlaps " + windowText(other.handle()));
        }
        // Recursing checks each control only against its own parent, page by page, down the whole
        // tree.
        collectLayoutFaults(child, faults);
    }
}

TEST_F(MainWindowTest, EveryControlLiesInsideItsParentWithoutOverlappingAnother) {
    TfrmMain& f = create();
    RECT client{};
    GetClientRect(f.handle(), &client);
    // The client area is 485 by 384 design units, passed through scale so the test holds at any
    // density.
    EXPECT_EQ(client.right, f.scale(485));
    EXPECT_EQ(client.bottom, f.scale(384));
    std::vector<std::string> faults;
    collectLayoutFaults(f, faults);
    // Comparing with an empty vector prints every collected fault when the layout breaks.
    EXPECT_EQ(faults, std::vector<std::string>{});
    // The pages fill the page control's display area, below the tabs.
    const RECT page = rectInParent(f.tshDesktop.handle());
    const RECT area = f.pageMain.displayRect();
    EXPECT_EQ(page.left, area.left);
    EXPECT_EQ(page.top, area.top);
}

TEST_F(MainWindowTest, EveryTextFitsWithoutCoveringItsNeighbours) {
    TfrmMain& f = create();
    EXPECT_EQ(textFitFaults(f), std::vector<std::string>{});
    // Where the font fits the layout's room, the label keeps its place.
    const RECT label = rectInParent(f.Label1.handle());
    // Label1 keeps its design top of 8 units, which shows the fitting step did not move a label
    // that already fitted.
    EXPECT_EQ(label.top, f.scale(8));
}

TEST_F(MainWindowTest, DesignTimeStateBeforeAnythingIsLoaded) {
    TfrmMain& f = create();
    EXPECT_EQ(f.cbWallpaperStyle.count(), 3);
    EXPECT_EQ(f.cbWallpaperStyle.item(0), "中央");
    EXPECT_EQ(f.cbWallpaperStyle.item(1), "並べて");
    EXPECT_EQ(f.cbWallpaperStyle.item(2), "拡大");
    // Both links show the same caption; the link test shows they also open the same address.
    EXPECT_EQ(f.lblUrl.caption(), f.lblUrlCheckNew.caption());
    EXPECT_TRUE(f.lblUrl.isLink() && f.lblUrlCheckNew.isLink() && f.lblMailTo.isLink());
    EXPECT_EQ(f.imgAboutIcon.icon(), app.icon());
    // The version page shows the project's one version number.
    EXPECT_EQ(f.lblAppVersion.caption(), "Version " TOLMARIN_VERSION);
    // Picking a Messenger entry shows nothing: both Messenger pictures stay empty.
    f.pageMain.setItemIndex(1);
    // Two Down presses end on index 1 in each Messenger list, a changed selection, yet neither
    // Messenger preview gets a picture.
    for (ListBox* list : {&f.lbMsgrFile, &f.lbMsgrLogoFile}) {
        list->setFocus();
        pressKey(app, VK_DOWN);
        pressKey(app, VK_DOWN);
        EXPECT_EQ(list->itemIndex(), 1);
    }
    for (const Image* image : {&f.imgMsgrSel, &f.imgMsgrLogoSel})
        EXPECT_TRUE(image->empty());
}

TEST_F(MainWindowTest, TabVisitsEachPagesControlsInTheirOrderThenTheButtons) {
    TfrmMain& f = create();
    // expected starts with the tab strip, which holds focus after setFocus; each Tab appends the
    // newly focused control, so only expected.size() - 1 presses are made.
    const auto walk = [&](int page, const std::vector<Control*>& expected) {
        f.pageMain.setItemIndex(page);
        f.pageMain.setFocus();
        // The pump lets the page switch finish before focus is read.
        pumpFor(app, 10);
        std::vector<Control*> visited{focusedControl()};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            pressKey(app, VK_TAB);
            visited.push_back(focusedControl());
        }
        EXPECT_EQ(visited, expected) << "page " << page;
        // One Shift+Tab from the last control must land on the one before it, which proves the
        // order runs backwards too.
        pressKey(app, VK_TAB, {.shift = true});
        EXPECT_EQ(focusedControl(), expected[expected.size() - 2]);
    };
    // On the desktop page Tab reaches OK, Cancel and Apply and then wraps back to the tab strip;
    // the other walks stop at OK.
    walk(0, {&f.pageMain, &f.lbDesktopFile, &f.btnBrowseDesktopFile, &f.cbWallpaperStyle,
             &f.chkPermitChangeDesk, &f.btnOK, &f.btnCancel, &f.btnApply, &f.pageMain});
    walk(1, {&f.pageMain, &f.lbMsgrFile, &f.btnBrowseMsgrFile, &f.lbMsgrLogoFile, &f.btnBrowseMsgrLogoFile,
             &f.btnBackupMsgr, &f.chkPermitChangeMsgr, &f.btnOK});
    walk(2, {&f.pageMain, &f.lbIEToolbarFile, &f.btnBrowseIEToolbarFile, &f.btnDelIEToolbar,
             &f.chkPermitChangeIETbar, &f.btnOK});
    walk(3, {&f.pageMain, &f.edtDesktopFileDir, &f.edtMsgrFileDir, &f.edtIEToolbarFileDir,
             &f.chkSaveWallpaper, &f.edtMsgrPath, &f.btnBrowseDeskFold, &f.btnBrowseMsgrFold,
             &f.btnBrowseIETbarFold, &f.btnBrowseMsgrPath, &f.btnOK});
    walk(4, {&f.pageMain, &f.conversion().edtConvSource, &f.conversion().btnBrowseConvSource,
             &f.conversion().edtConvWidth, &f.conversion().edtConvHeight, &f.conversion().btnConvScreenSize,
             &f.conversion().cbConvFit, &f.conversion().cbConvTarget, &f.conversion().edtConvName,
             &f.conversion().btnConvert, &f.btnOK});
    walk(5, {&f.pageMain, &f.btnHelp, &f.btnOK});
}

TEST_F(MainWindowTest, AcceleratorsActOnTheActivePageAndTheButtons) {
    TfrmMain& f = create();
    int applied = 0;
    // Replacing Apply's handler counts presses without letting Apply touch the fake registry.
    f.btnApply.onClick = [&](Control&) { ++applied; };

    f.pageMain.setItemIndex(0);
    f.pageMain.setFocus();
    // Alt+P both toggles the desktop page's checkbox and focuses it; a second press unticks it,
    // and the other pages' boxes stay unticked.
    pressKey(app, 'P', {.alt = true});
    EXPECT_TRUE(f.chkPermitChangeDesk.checked());
    EXPECT_EQ(focusedControl(), &f.chkPermitChangeDesk);
    pressKey(app, 'P', {.alt = true});
    EXPECT_FALSE(f.chkPermitChangeDesk.checked());
    EXPECT_FALSE(f.chkPermitChangeMsgr.checked() || f.chkPermitChangeIETbar.checked());
    pressKey(app, 'D', {.alt = true});
    EXPECT_EQ(focusedControl(), &f.cbWallpaperStyle);
    pressKey(app, 'S', {.alt = true});
    EXPECT_EQ(focusedControl(), &f.lbDesktopFile);
    pressKey(app, 'K', {.alt = true}); // the Messenger page's, not shown
    EXPECT_EQ(focusedControl(), &f.lbDesktopFile);
    // Alt+A presses Apply from any page, so the counter reaches exactly 1.
    pressKey(app, 'A', {.alt = true});
    EXPECT_EQ(applied, 1);

    f.pageMain.setItemIndex(3);
    f.pageMain.setFocus();
    // On the options page the same Alt+P goes to the Messenger path edit, not to any checkbox.
    pressKey(app, 'P', {.alt = true});
    EXPECT_EQ(focusedControl(), &f.edtMsgrPath);
    EXPECT_FALSE(f.chkPermitChangeDesk.checked());
    pressKey(app, 'S', {.alt = true});
    // Alt+S toggles the box from its design-time tick to unticked.
    EXPECT_FALSE(f.chkSaveWallpaper.checked()); // ticked at design
    pressKey(app, 'I', {.alt = true});
    EXPECT_EQ(focusedControl(), &f.edtIEToolbarFileDir);

    f.pageMain.setItemIndex(1);
    f.pageMain.setFocus();
    pressKey(app, 'L', {.alt = true});
    EXPECT_EQ(focusedControl(), &f.lbMsgrLogoFile);
    pressKey(app, 'P', {.alt = true});
    // On the Messenger page Alt+P ticks that page's own permission box.
    EXPECT_TRUE(f.chkPermitChangeMsgr.checked());
}

TEST_F(MainWindowTest, EnterPressesOkUnlessAnotherButtonHasTheFocusAndEscPressesCancel) {
    TfrmMain& f = create();
    std::vector<std::string> pressed;
    // All four handlers only record their name, so no press closes the window or opens a dialog
    // during the sequence.
    f.btnOK.onClick = [&](Control&) { pressed.push_back("OK"); };
    f.btnCancel.onClick = [&](Control&) { pressed.push_back("Cancel"); };
    f.btnApply.onClick = [&](Control&) { pressed.push_back("Apply"); };
    f.btnBrowseDesktopFile.onClick = [&](Control&) { pressed.push_back("Browse"); };
    const auto isDefault = [](Button& button) {
        // BS_TYPEMASK keeps only the button-type bits, so this is true only for the button drawn
        // as the default.
        return (GetWindowLongW(button.handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };

    // Sequence traced: Enter in the list presses OK, Enter on the checkbox presses OK, Enter on
    // focused Apply presses Apply and makes it the default, Enter on Browse presses Browse, Esc in
    // the combo presses Cancel and OK is default again.
    f.lbDesktopFile.setFocus();
    pressKey(app, VK_RETURN);
    EXPECT_TRUE(isDefault(f.btnOK));
    f.chkPermitChangeDesk.setFocus();
    pressKey(app, VK_RETURN);
    f.btnApply.setFocus();
    pressKey(app, VK_RETURN);
    EXPECT_TRUE(isDefault(f.btnApply));
    EXPECT_FALSE(isDefault(f.btnOK));
    f.btnBrowseDesktopFile.setFocus();
    pressKey(app, VK_RETURN);
    f.cbWallpaperStyle.setFocus();
    pressKey(app, VK_ESCAPE);
    EXPECT_TRUE(isDefault(f.btnOK));
    EXPECT_EQ(pressed, (std::vector<std::string>{"OK", "OK", "Apply", "Browse", "Cancel"}));
}

TEST_F(MainWindowTest, F1OpensTheTopicOfThePageHoldingTheFocus) {
    TfrmMain& f = create();
    // Each case pairs a page and a focused control with the help calls F1 must make; an empty
    // vector means F1 must make none.
    const struct {
        int page;
        Control* focus;
        std::vector<std::pair<UINT, ULONG_PTR>> topics;
    } cases[] = {
        {0, &f.lbDesktopFile, {{HELP_CONTEXT, 12}}},
        {0, &f.cbWallpaperStyle, {{HELP_CONTEXT, 12}}},
        {1, &f.btnBackupMsgr, {{HELP_CONTEXT, 13}}},
        {2, &f.chkPermitChangeIETbar, {{HELP_CONTEXT, 14}}},
        {3, &f.edtMsgrPath, {{HELP_CONTEXT, 15}}},
        {3, &f.btnBrowseDeskFold, {{HELP_CONTEXT, 15}}},
        {5, &f.btnHelp, {{HELP_CONTEXT, 17}}},
        {3, &f.pageMain, {}}, // the tab strip lies on no page
        {3, &f.btnOK, {}},
        {0, &f.btnApply, {}},
    };
    for (const auto& c : cases) {
        f.pageMain.setItemIndex(c.page);
        c.focus->setFocus();
        // Cleared after the focus moves, so only calls made by this F1 press are compared.
        help.clear();
        pressKey(app, VK_F1);
        EXPECT_EQ(help, c.topics) << "page " << c.page;
    }
    help.clear();
    // Posting BM_CLICK sends the click through the message queue like a real one; the Help button
    // asks for the finder with data 0 rather than a page context.
    PostMessageW(f.btnHelp.handle(), BM_CLICK, 0, 0);
    pumpFor(app, 30);
    EXPECT_EQ(help, (std::vector<std::pair<UINT, ULONG_PTR>>{{HELP_FINDER, 0}}));
}

TEST_F(MainWindowTest, EveryWayOfClosingSavesTheSettings) {
    struct Way {
        const char* name;
        std::function<void(TfrmMain&)> close;
    };
    const Way ways[] = {
        {"OK", [](TfrmMain& f) { PostMessageW(f.btnOK.handle(), BM_CLICK, 0, 0); }},
        {"Cancel", [](TfrmMain& f) { PostMessageW(f.btnCancel.handle(), BM_CLICK, 0, 0); }},
        {"Esc", [this](TfrmMain& f) { f.lbDesktopFile.setFocus(), pressKey(app, VK_ESCAPE); }},
        {"title bar", [](TfrmMain& f) { PostMessageW(f.handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Alt+F4", [this](TfrmMain&) { pressKey(app, VK_F4, {.alt = true}); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Removing the settings file and the fake's write order before each way makes
        // settingsSaved report only this close.
        fakes.files.files.erase(settingsFilePath(kExe));
        fakes.files.fileOrder.clear();
        // create destroys the previous loop's window before making a fresh one.
        TfrmMain& f = create();
        EXPECT_FALSE(settingsSaved());
        way.close(f);
        EXPECT_TRUE(windowGone());
        EXPECT_TRUE(settingsSaved());
    }
}

TEST_F(MainWindowTest, OkAppliesBeforeItClosesAndStaysOpenWhenApplyingFails) {
    TfrmMain& f = create();
    // Ticking the toolbar permission makes Apply write BackBitmap, which the next line makes the
    // fake registry refuse.
    f.chkPermitChangeIETbar.setChecked(true);
    fakes.registry.store.refusedWrites.insert("BackBitmap");
    DialogWatcher watcher;
    watcher.answers = {IDOK};
    PostMessageW(f.btnOK.handle(), BM_CLICK, 0, 0);
    // ASSERT stops the test if the stop box never appears, instead of reading shown[0] from an
    // empty list.
    ASSERT_TRUE(pumpUntil(app, [&] { return watcher.shown.size() == 1; }));
    EXPECT_EQ(watcher.shown[0].caption, "Tolmarin");
    EXPECT_EQ(watcher.shown[0].text, "'BackBitmap' の設定に失敗しました.");
    EXPECT_EQ(watcher.shown[0].icon, stopIcon());
    // After the box is answered, the extra pump gives a close the chance to happen; the window
    // must stay visible and nothing be saved.
    pumpFor(app, 50);
    EXPECT_TRUE(IsWindowVisible(f.handle()));
    EXPECT_FALSE(settingsSaved());

    // With refusals cleared, the same OK applies, closes and saves; the value Apply wrote is
    // empty.
    fakes.registry.store.refusedWrites.clear();
    PostMessageW(f.btnOK.handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(windowGone());
    EXPECT_TRUE(settingsSaved());
    EXPECT_EQ(fakes.registry.store.get(kToolbarKey, "BackBitmap"), "");
}

TEST_F(MainWindowTest, AFailedSaveIsReportedAndTheWindowClosesAllTheSame) {
    TfrmMain& f = create();
    // Refused targets are held in upper case, so the path is upper-cased with the same converter
    // the fake uses.
    fakes.files.refusedTargets.insert(utf8Text().upper(settingsFilePath(kExe)));
    DialogWatcher watcher;
    watcher.answers = {IDOK};
    // Cancel still saves on closing; the refused save shows one stop box and the window closes all
    // the same.
    PostMessageW(f.btnCancel.handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(windowGone());
    ASSERT_EQ(watcher.shown.size(), 1u);
    EXPECT_EQ(watcher.shown[0].caption, "Tolmarin");
    EXPECT_EQ(watcher.shown[0].icon, stopIcon());
    EXPECT_FALSE(settingsSaved());
}

TEST_F(MainWindowTest, AnErrorWhileCreatingIsReportedAndTheWindowOpens) {
    // A style that is no number: the style text does not convert, list building stops with an error.
    fakes.registry.store.keys.clear();
    fakes.registry.store.set(kDesktopKey, "WallpaperStyle", "fill");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"-a"}}) {
        SCOPED_TRACE(arguments.empty() ? "interactive" : "-a");
        fakes.files.files.erase(settingsFilePath(kExe));
        fakes.files.fileOrder.clear();
        // Each pass builds its own Application, so run(), the exit code and the box timeout belong
        // to that pass alone.
        Application runApp;
        runApp.title = "Tolmarin";
        DialogWatcher watcher;
        watcher.answers = {IDOK};
        if (!arguments.empty()) {
            // Nobody answers the unattended run's box: it closes by itself, and the window opens.
            runApp.boxTimeout = std::chrono::milliseconds(300);
            watcher.onShown = [](HWND box, const ShownDialog&) { cancelIfStillUpAfter(box, 15'000); };
        }
        TfrmMain f(runApp, services, kExe, arguments);
        startAsTheProgramDoes(runApp, f);
        ASSERT_EQ(watcher.shown.size(), 1u);
        EXPECT_EQ(watcher.shown[0].caption, "Tolmarin");
        EXPECT_EQ(watcher.shown[0].icon, stopIcon());
        const std::string& text = watcher.shown[0].text;
        // The first line of the message, up to '\r' or the whole text when there is none, must end
        // with a full stop.
        EXPECT_EQ(text.substr(0, text.find('\r')).back(), '.');
        // Only the unattended box carries the closing-by-itself notice.
        EXPECT_EQ(text.find("秒後に自動的に閉じます") != std::string::npos, !arguments.empty()) << text;
        // The failed build leaves both lists empty, the unattended work undone and nothing saved
        // before the loop runs.
        EXPECT_EQ(f.lbDesktopFile.count(), 0);
        EXPECT_EQ(f.lbMsgrFile.count(), 0);
        EXPECT_FALSE(f.unattendedCompleted());
        EXPECT_FALSE(settingsSaved());
        // The loop shows the window; once it runs, the window is closed as a user would.
        static bool shownByTheLoop;
        // The timer callback must be a captureless lambda to convert to a TIMERPROC, so it reports
        // through a static that is reset on each pass.
        shownByTheLoop = false;
        SetTimer(f.handle(), 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) CALLBACK {
            // Killing the timer first makes it fire once, even if WM_CLOSE takes a while to be
            // handled.
            KillTimer(window, id);
            shownByTheLoop = IsWindowVisible(window);
            PostMessageW(window, WM_CLOSE, 0, 0);
        });
        runApp.run();
        EXPECT_TRUE(shownByTheLoop);
        EXPECT_FALSE(f.unattendedCompleted());
        // Closing as a user would yields 0 interactively and 1 after an unattended run that failed
        // while creating; either way the close saves settings.
        EXPECT_EQ(f.exitCode(), arguments.empty() ? 0 : 1);
        EXPECT_TRUE(settingsSaved());
    }
}

// A file that exists but cannot be read (held open by another program) is reported, and the window,
// whose controls then hold placeholders, never writes them over the user's settings.
TEST_F(MainWindowTest, AnUnreadableSettingsFileIsNeverOverwritten) {
    const std::string ini = settingsFilePath(kExe);
    const std::string mine = "[Path]\r\nDesktopFileDir=D:\\walls\r\n[Mine]\r\nKeep=1\r\n";
    // The file holds a section the program does not know, so the final byte-for-byte comparison
    // also shows nothing rewrote it.
    fakes.files.addFile(ini, mine);
    // The unreadable set is keyed in upper case like the refused targets.
    fakes.files.unreadable.insert(utf8Text().upper(ini));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"-a"}}) {
        SCOPED_TRACE(arguments.empty() ? "interactive" : "-a");
        Application runApp;
        runApp.title = "Tolmarin";
        DialogWatcher watcher;
        watcher.answers = {IDOK};
        TfrmMain f(runApp, services, kExe, arguments);
        startAsTheProgramDoes(runApp, f);
        ASSERT_EQ(watcher.shown.size(), 1u);
        // rfind with position 0 is a starts-with check: the box opens with the cannot-open message
        // naming the settings path.
        EXPECT_EQ(watcher.shown[0].text.rfind("ファイル C:\\scratch\\tolmarin.ini は開けません.", 0), 0u);
        // The edit still holds its design-time text, its own name, because no settings were read
        // into it.
        EXPECT_EQ(f.edtDesktopFileDir.text(), "edtDesktopFileDir");
        EXPECT_FALSE(f.unattendedCompleted());
        // OK closes the window without a second box and, as the comparison shows, leaves the file
        // untouched in both passes.
        PostMessageW(f.btnOK.handle(), BM_CLICK, 0, 0);
        runApp.run();
        EXPECT_EQ(watcher.shown.size(), 1u);
        EXPECT_EQ(*fakes.files.find(ini), mine);
    }
}

// A JPEG wallpaper (Windows' own) and a damaged toolbar bitmap in use: their previews stay empty, without
// a message, at the start and in the unattended run; a picture the user picks says why it cannot show.
TEST_F(MainWindowTest, PicturesInUseThePreviewCannotShowStopNothing) {
    // An 8 by 8 JPEG and a file that only starts like a bitmap stand for pictures in use the
    // preview cannot show.
    fakes.files.addFile("C:\\Windows\\Web\\img0.jpg", jpegFile(8, 8));
    fakes.files.addFile("C:\\scratch\\broken.bmp", "BM broken");
    fakes.registry.store.set(kDesktopKey, "Wallpaper", "C:\\Windows\\Web\\img0.jpg");
    fakes.registry.store.set(kToolbarKey, "BackBitmap", "C:\\scratch\\broken.bmp");
    {
        Application runApp;
        runApp.title = "Tolmarin";
        DialogWatcher watcher;
        // The unattended pass must complete without any box even though both pictures in use fail
        // to preview.
        TfrmMain f(runApp, services, kExe, {"-a"});
        startAsTheProgramDoes(runApp, f);
        EXPECT_TRUE(watcher.shown.empty());
        EXPECT_TRUE(f.unattendedCompleted());
        runApp.run();
    }
    DialogWatcher watcher;
    watcher.answers = {IDOK};
    TfrmMain& f = create();
    EXPECT_TRUE(watcher.shown.empty());
    // The JPEG in use is the selected desktop entry, though its preview stays empty and no box
    // appeared.
    EXPECT_EQ(f.lbDesktopFile.item(f.lbDesktopFile.itemIndex()), "C:\\Windows\\Web\\img0.jpg");
    EXPECT_TRUE(f.imgDesktopSel.empty());
    EXPECT_TRUE(f.imgIEToolbarSel.empty());
    EXPECT_EQ(f.lbIEToolbarFile.count(), 4); // the toolbar list was built after the desktop's preview

    // Picked by the user (the list's notification to the window, as a click sends it).
    f.lbDesktopFile.setItemIndex(f.lbDesktopFile.count() - 1);
    // Setting the selection by code sends no notification, so LBN_SELCHANGE is sent to the page,
    // the list's parent, with the control id in the low word and the code in the high word.
    SendMessageW(f.tshDesktop.handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(f.lbDesktopFile.handle()), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(f.lbDesktopFile.handle()));
    ASSERT_TRUE(pumpUntil(app, [&] { return watcher.shown.size() == 1; }));
    EXPECT_EQ(watcher.shown[0].caption, "Tolmarin");
    // These services have no imaging component, as Windows XP without it.
    EXPECT_EQ(watcher.shown[0].text, std::string(kNoImagingComponent) + ".");
}

TEST_F(MainWindowTest, MinusAAloneStartsTheUnattendedRun) {
    // Only an exact "-a" as the first argument starts the unattended run; case, a slash, a
    // trailing space or a later position do not.
    const struct {
        std::vector<std::string> arguments;
        bool unattended;
    } cases[] = {
        {{"-a"}, true},   {{"-a", "x"}, true},  {{"-A"}, false}, {{"/a"}, false},
        {{"-a "}, false}, {{"x", "-a"}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        // Each case starts without a settings file so settingsSaved reflects this case's run.
        fakes.files.files.erase(settingsFilePath(kExe));
        fakes.files.fileOrder.clear();
        Application runApp;
        runApp.title = "Tolmarin";
        TfrmMain f(runApp, services, kExe, c.arguments);
        startAsTheProgramDoes(runApp, f);
        EXPECT_EQ(f.unattendedCompleted(), c.unattended);
        // The unattended run never shows the window; every other case shows it.
        EXPECT_EQ(IsWindowVisible(f.handle()) != 0, !c.unattended);
        // An interactive window must be closed for run() to return; the unattended run ends the
        // loop by itself.
        if (!c.unattended) PostMessageW(f.handle(), WM_CLOSE, 0, 0);
        runApp.run();
        EXPECT_TRUE(runApp.terminated());
        EXPECT_TRUE(settingsSaved());
        // The unattended run seeds the fake random source at least once.
        if (c.unattended) EXPECT_GE(fakes.random.seeds, 1);
    }
}

// A scheduler or a logon script learns from the exit code whether the unattended run did its work: a
// target that Apply could not change, or settings that could not be saved, is something it was asked to
// do that did not happen; each failure is also told, in one box.
TEST_F(MainWindowTest, AnUnattendedRunThatFailedInPartEndsWithACodeOfItsOwn) {
    // Pictures an unattended run can put in place: whole ones.
    Bitmap sky;
    sky.setSize(4, 3);
    // sky.bmp gets real 4 by 3 bitmap content so the unattended run has a whole picture to put in
    // place.
    fakes.files.addFile("C:\\scratch\\sky.bmp", encodeBmp24(sky));
    fakes.files.addFile("C:\\scratch\\red.gif", gifFile(4, 4));
    // An existing Messenger picture that refusing its path keeps from being replaced.
    fakes.files.addFile("C:\\msgr\\lvback.gif", "old");
    const std::string ini = settingsFilePath(kExe);
    const struct {
        const char* name;
        bool wallpaperSet;
        const char* refusedTarget;
        int code;
    } cases[] = {
        {"everything done", true, nullptr, 0},
        {"wallpaper refused", false, nullptr, 3},
        {"Messenger picture not copied", true, "C:\\msgr\\lvback.gif", 3},
        {"settings not saved", true, "C:\\scratch\\tolmarin.ini", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file is rewritten before each case because the previous case's save may
        // have changed it; it grants Desktop and Messenger changes and sets the Messenger folder.
        fakes.files.addFile(ini, "[Path]\r\nMessengerPath=C:\\msgr\r\n[ChangePermission]\r\nDesktop=1\r\n"
                                 "Messenger=1\r\n");
        // The fake wallpaper service reports success or refusal; a refusal alone makes the run end
        // with 3.
        fakes.wallpaper.result = c.wallpaperSet;
        fakes.files.refusedTargets.clear();
        if (c.refusedTarget) fakes.files.refusedTargets.insert(utf8Text().upper(c.refusedTarget));
        fakes.dialogs.shown.clear();
        Application runApp;
        runApp.title = "Tolmarin";
        DialogWatcher watcher;
        watcher.answers = {IDOK};
        TfrmMain f(runApp, services, kExe, {"-a"});
        startAsTheProgramDoes(runApp, f);
        runApp.run();
        EXPECT_TRUE(f.unattendedCompleted());
        EXPECT_EQ(f.exitCode(), c.code);
        // The single report may come through the fake dialogs as a warning or as a real box the
        // watcher saw; the sum is 1 on any failure and 0 when all was done.
        EXPECT_EQ(fakes.dialogs.texts("warning").size() + watcher.shown.size(), c.code ? 1u : 0u);
    }
    // The window's own runs end with 0 whatever they showed.
    fakes.wallpaper.result = false;
    TfrmMain& f = create();
    PostMessageW(f.btnApply.handle(), BM_CLICK, 0, 0);
    pumpFor(app, 50);
    EXPECT_EQ(fakes.dialogs.texts("warning").size(), 1u);
    EXPECT_EQ(f.exitCode(), 0);
}

// Nobody sees an unattended run's previews: the picture in use is read only if the window opens after
// all, and the window then shows it as the lists' build found it, not the run's pick (the other
// pictures here cannot be shown: JPEGs, on a desktop that takes them, without an imaging component).
TEST_F(MainWindowTest, AnUnattendedRunPreviewsOnlyIfItsWindowOpens) {
    Bitmap noon;
    noon.setSize(40, 30);
    fakes.files.addFile("C:\\scratch\\noon.bmp", encodeBmp24(noon));
    fakes.files.addFile("C:\\scratch\\sky.jpg", jpegFile(8, 8));
    fakes.files.addFile("C:\\scratch\\dusk.jpg", jpegFile(8, 8));
    // A desktop that takes encoded pictures lets the JPEGs be candidates for the run, though
    // without an imaging component they cannot be previewed.
    fakes.wallpaper.desktop.encodedPictures = true;
    fakes.registry.store.set(kDesktopKey, "Wallpaper", "C:\\scratch\\noon.bmp");
    for (const bool applyFails : {false, true}) {
        SCOPED_TRACE(applyFails ? "Apply fails" : "Apply done");
        fakes.files.addFile(settingsFilePath(kExe), "[ChangePermission]\r\nDesktop=1\r\n");
        fakes.registry.store.refusedWrites.clear();
        // Refusing WallpaperStyle makes Apply fail, so the run is not completed and the window
        // opens after its box times out.
        if (applyFails) fakes.registry.store.refusedWrites.insert("WallpaperStyle");
        Application runApp;
        runApp.title = "Tolmarin";
        runApp.boxTimeout = std::chrono::milliseconds(300);
        DialogWatcher watcher;
        watcher.onShown = [](HWND box, const ShownDialog&) { cancelIfStillUpAfter(box, 15'000); };
        TfrmMain f(runApp, services, kExe, {"-a"});
        startAsTheProgramDoes(runApp, f);
        EXPECT_EQ(f.unattendedCompleted(), !applyFails);
        EXPECT_NE(f.lbDesktopFile.item(f.lbDesktopFile.itemIndex()), "noon.bmp"); // the run's pick
        // Right after the unattended step no preview has been read, whichever way Apply went.
        EXPECT_TRUE(f.imgDesktopSel.empty());
        static Image* box;
        static bool previewedWhenShown;
        box = &f.imgDesktopSel;
        previewedWhenShown = false;
        // If the window opens, the timer sees it visible; the flag is true only when the preview
        // was filled by then. If the run closes the window, the timer cannot report and the flag
        // stays false.
        SetTimer(f.handle(), 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) CALLBACK {
            KillTimer(window, id);
            previewedWhenShown = IsWindowVisible(window) && !box->empty();
            PostMessageW(window, WM_CLOSE, 0, 0);
        });
        runApp.run();
        // The preview is filled exactly when Apply failed and the window opened.
        EXPECT_EQ(previewedWhenShown, applyFails);
    }
}

TEST_F(MainWindowTest, LeavingTheOptionsPageChecksThePictureFolders) {
    TfrmMain& f = create();
    f.pageMain.setItemIndex(3);
    f.edtDesktopFileDir.setText("C:\\missing");
    f.pageMain.setFocus();
    // Right on the tab strip tries to go to page 4; the missing desktop folder keeps page 3, warns
    // once, and moves focus to the edit.
    pressKey(app, VK_RIGHT);
    EXPECT_EQ(f.pageMain.itemIndex(), 3);
    EXPECT_EQ(fakes.dialogs.texts("warning"),
              std::vector<std::string>{"デスクトップに指定されたディレクトリは存在しません。"});
    EXPECT_EQ(GetFocus(), f.edtDesktopFileDir.handle()); // where the user corrects it
    // kFolder exists in the fake files, so the next attempt passes and page 4 opens.
    f.edtDesktopFileDir.setText(kFolder);
    f.pageMain.setFocus();
    pressKey(app, VK_RIGHT);
    EXPECT_EQ(f.pageMain.itemIndex(), 4);
    pressKey(app, VK_LEFT);
    pressKey(app, VK_LEFT); // between other pages nothing is checked
    EXPECT_EQ(f.pageMain.itemIndex(), 2);
    // Stepping back through pages 3 and 2 adds no warning, leaving the count at one.
    EXPECT_EQ(fakes.dialogs.texts("warning").size(), 1u);
}

TEST_F(MainWindowTest, EachBrowseButtonAddsToItsOwnList) {
    TfrmMain& f = create();
    const struct {
        Button* button;
        ListBox* list;
        const char* chosen;
        const char* dialog;
    } cases[] = {
        {&f.btnBrowseDesktopFile, &f.lbDesktopFile, "D:\\pics\\a.bmp", "open-picture"},
        {&f.btnBrowseMsgrFile, &f.lbMsgrFile, "D:\\pics\\b.gif", "open-gif"},
        {&f.btnBrowseMsgrLogoFile, &f.lbMsgrLogoFile, "D:\\pics\\c.gif", "open-gif"},
        {&f.btnBrowseIEToolbarFile, &f.lbIEToolbarFile, "D:\\pics\\d.bmp", "open-picture"},
    };
    for (const auto& c : cases) {
        fakes.dialogs.shown.clear();
        // One queued answer per case; the button must show exactly one open dialog of the listed
        // kind.
        fakes.dialogs.fileAnswers = {c.chosen};
        c.button->click();
        ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
        EXPECT_EQ(fakes.dialogs.shown[0].kind, c.dialog);
        // The chosen file must be added and selected at an index of at least 1, and the selected
        // entry must be that path.
        ASSERT_GE(c.list->itemIndex(), 1);
        EXPECT_EQ(c.list->item(c.list->itemIndex()), c.chosen);
    }
}

TEST_F(MainWindowTest, EachFolderButtonFillsItsOwnEdit) {
    TfrmMain& f = create();
    const struct {
        Button* button;
        Edit* edit;
        const char* title;
    } cases[] = {
        {&f.btnBrowseDeskFold, &f.edtDesktopFileDir,
         "デスクトップの壁紙画像のデフォルトフォルダを指定します。"},
        {&f.btnBrowseMsgrFold, &f.edtMsgrFileDir,
         "MSNメッセンジャーの背景画像のデフォルトフォルダを指定します。"},
        {&f.btnBrowseIETbarFold, &f.edtIEToolbarFileDir,
         "IEのツールバーの背景画像のデフォルトフォルダを指定します。"},
        {&f.btnBrowseMsgrPath, &f.edtMsgrPath, "MSNメッセンジャーのインストールされているパスを指定します。"},
    };
    for (const auto& c : cases) {
        fakes.dialogs.shown.clear();
        // Each folder button must show one folder dialog with its own title and put the answer
        // into its own edit.
        fakes.dialogs.folderAnswers = {"E:\\chosen"};
        c.button->click();
        EXPECT_EQ(c.edit->text(), "E:\\chosen");
        ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
        EXPECT_EQ(fakes.dialogs.shown[0].text, std::string(c.title));
    }
}

TEST_F(MainWindowTest, DeleteAndBackupButtonsAskFirst) {
    TfrmMain& f = create();
    fakes.registry.store.set(kToolbarKey, "BackBitmap", "x.bmp");
    // The confirmation answers yes, so the delete goes ahead and BackBitmap is gone from the
    // toolbar key.
    fakes.dialogs.confirmAnswers = {true};
    f.btnDelIEToolbar.click();
    EXPECT_EQ(fakes.dialogs.texts("confirm"),
              std::vector<std::string>{"レジストリから値を削除してよろしいですか?"});
    EXPECT_FALSE(fakes.registry.store.has(kToolbarKey, "BackBitmap"));
    f.btnBackupMsgr.click();
    // Backup reports through an information dialog.
    EXPECT_FALSE(fakes.dialogs.texts("information").empty());
}

TEST_F(MainWindowTest, LinkLabelsLookLikeLinksAndOpenTheirAddress) {
    TfrmMain& f = create();
    // Blue text and the hand cursor, through the messages the labels send their page.
    const WindowDc held = borrowDc(f.lblUrl.handle());
    const HDC dc = held.get().dc;
    // Static controls ask their parent for colours, so the message goes to the About page: a link
    // gets pure blue, the version label the system window text colour.
    SendMessageW(f.tshAbout.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(f.lblUrl.handle()));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    SendMessageW(f.tshAbout.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(f.lblAppVersion.handle()));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    // A true result means the page handled WM_SETCURSOR, and the cursor set must be the system
    // hand.
    EXPECT_TRUE(SendMessageW(f.tshAbout.handle(), WM_SETCURSOR,
                             reinterpret_cast<WPARAM>(f.lblMailTo.handle()),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));

    // After the caption changes, clicking this label still opens lblUrl's address, so the expected
    // list holds that address twice.
    f.lblUrlCheckNew.setCaption("https://elsewhere.example/");
    for (Label* label : {&f.lblUrlCheckNew, &f.lblUrl, &f.lblMailTo}) {
        // A press and release at (2,2) in each label's client area make a click.
        PostMessageW(label->handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageW(label->handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    pumpFor(app, 50);
    // The mail label opens its caption with "mailto:" in front.
    EXPECT_EQ(fakes.shell.opened, (std::vector<std::string>{f.lblUrl.caption(), f.lblUrl.caption(),
                                                            "mailto:" + f.lblMailTo.caption()}));
}

// Hints, asked for by resting the cursor: the test moves it with messages.
class ListHintTest : public MainWindowTest {
protected:
    // The hint shown once the cursor rests on the point; "" for none.
    std::string hintAt(ListBox& list, POINT point) {
        // Coordinates are in the list's client area, as a real mouse move would give.
        PostMessageW(list.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        const HintManager& hints = app.hints();
        pumpFor(app, 10); // the move hides a hint shown before
        // If no hint shows within 200, the result is the empty string meaning no hint.
        if (!pumpUntil(
                app, [&] { return hints.shown(); }, 200))
            return "";
        EXPECT_TRUE(IsWindowVisible(hints.window()));
        wchar_t text[512] = {};
        TTTOOLINFOW tool{};
        // The text is read from the tooltip window itself for tool id 1 and must match what the
        // hint manager holds.
        tool.cbSize = sizeof tool;
        tool.uId = 1;
        tool.lpszText = text;
        SendMessageW(hints.window(), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
        EXPECT_EQ(narrow(text), hints.text());
        return narrow(text);
    }
    static POINT middleOf(ListBox& list, int index) {
        // Integer midpoint of the entry's rectangle: an entry spanning 0 to 120 across and 16 to
        // 32 down gives (60, 24).
        const RECT r = list.itemRect(index);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(ListHintTest, AnEntryStrictlyWiderThanItsListShowsWhole) {
    TfrmMain& f = create();
    ListBox& list = f.lbDesktopFile;
    list.clear();
    const std::string longPath = "D:\\a folder with a long name\\and another below it\\picture.bmp";
    const std::string otherPath = "D:\\a folder with a long name\\and another below it\\second.bmp";
    list.add("(none)");
    list.add(longPath);
    list.add(otherPath);
    list.add("short.bmp");
    // The precondition keeps the test meaningful at any font: the long entry must really be wider
    // than the list.
    ASSERT_GT(list.textWidth(longPath), list.clientWidth());
    EXPECT_EQ(hintAt(list, middleOf(list, 1)), longPath);
    EXPECT_EQ(hintAt(list, middleOf(list, 2)), otherPath); // the next entry replaces it
    EXPECT_EQ(hintAt(list, middleOf(list, 3)), "");
    const RECT last = list.itemRect(3);
    // A point below the last entry is on no entry, so no hint.
    EXPECT_EQ(hintAt(list, POINT{10, last.bottom + 5}), ""); // below the last entry
}

TEST_F(ListHintTest, AnEntryExactlyAsWideAsItsListShowsNone) {
    TfrmMain& f = create();
    ListBox& list = f.lbIEToolbarFile;
    list.clear();
    const std::string text = "D:\\pictures\\toolbar-stone-long.bmp";
    list.add(text);
    // Make the client area exactly as wide as the text.
    RECT window{};
    GetWindowRect(list.handle(), &window);
    // frame is window width minus client width; a window 200 wide with a 196 client gives 4, so a
    // window of text width plus 4 gives a client exactly as wide as the text.
    const int frame = (window.right - window.left) - list.clientWidth();
    SetWindowPos(list.handle(), nullptr, 0, 0, list.textWidth(text) + frame, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(list.clientWidth(), list.textWidth(text));
    // Switching to the toolbar page makes the list visible so it can receive the mouse.
    f.pageMain.setItemIndex(2);
    EXPECT_EQ(hintAt(list, middleOf(list, 0)), "");
    // One pixel narrower and the entry is strictly wider than its list, so the hint appears.
    SetWindowPos(list.handle(), nullptr, 0, 0, list.textWidth(text) + frame - 1, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(hintAt(list, POINT{2, middleOf(list, 0).y}), text);
}

TEST_F(ListHintTest, OnlyTheThreeListsShowHints) {
    TfrmMain& f = create();
    const std::string longPath = "D:\\a folder with a long name\\and another below it\\picture.gif";
    f.pageMain.setItemIndex(1);
    f.lbMsgrLogoFile.add(longPath);
    f.lbMsgrFile.add(longPath);
    // The logo list shows no hint for the same long path that the Messenger file list shows whole.
    EXPECT_EQ(hintAt(f.lbMsgrLogoFile, middleOf(f.lbMsgrLogoFile, f.lbMsgrLogoFile.count() - 1)), "");
    EXPECT_EQ(hintAt(f.lbMsgrFile, middleOf(f.lbMsgrFile, f.lbMsgrFile.count() - 1)), longPath);
    // The handler leaves hints of other controls alone.
    std::string hint = "fixed";
    bool canShow = true;
    HintInfo info;
    info.HintControl = &f.btnOK;
    info.CursorRect = RECT{1, 2, 3, 4};
    // Called directly with OK as the hint control, the handler must leave both the hint text and
    // the cursor rectangle as they were.
    f.ListBoxShowHint(hint, canShow, info);
    EXPECT_EQ(hint, "fixed");
    EXPECT_EQ(info.CursorRect.right, 3);
}

} // namespace
} // namespace tolmarin::testing
