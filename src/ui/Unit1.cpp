#include "ui/Unit1.h"

#include "graphics/PictureSource.h"
#include "options/Options.h"
#include "pictures/Conversion.h"
#include "pictures/PictureLists.h"
#include "pictures/Preview.h"
#include "pictures/WallpaperStyles.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/System.h"
#include "settings/Settings.h"
#include "targets/Apply.h"
#include "targets/Schedule.h"
#include "targets/Unattended.h"
#include "toolkit/Application.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/CommandLine.h"

#include "Version.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>

namespace tolmarin {

using namespace toolkit;

namespace {

// A preview box over an image control: fits pictures into the control's current size. A preview that
// takes longer than a moment shows the busy cursor until it is done.
class ImagePreview final : public PreviewBox {
public:
    explicit ImagePreview(Image& image) : image_(image), start_(GetTickCount()) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void clear() override { image_.clear(); }
    void setBitmap(Bitmap bitmap) override { image_.setBitmap(std::move(bitmap)); }
    void working() override {
        constexpr DWORD kMoment = 100; // ms
        if (!busy_.shown() && GetTickCount() - start_ >= kMoment) busy_.show();
    }

private:
    Image& image_;
    DWORD start_;
    BusyCursor busy_;
};

// The conversion's progress bar and the application whose messages it handles while the filter runs:
// the filter's progress procedure is a plain function.
struct ConversionProgress {
    Application* application = nullptr;
    ProgressBar* bar = nullptr;
};
ConversionProgress conversionProgress;

void reportConversion(std::int32_t percent) {
    if (!conversionProgress.bar) return;
    conversionProgress.bar->setPosition(percent);
    conversionProgress.application->processMessages();
}

// Characters that no file name may hold.
bool isFileName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

bool endsWithBmp(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".bmp";
}

// The intervals of the automatic change, in the box's order.
std::vector<std::string> intervalItems() {
    std::vector<std::string> items;
    for (const ScheduleInterval& interval : scheduleIntervals())
        items.emplace_back(interval.caption);
    return items;
}

// The styles the running system's desktop offers, in the box's order.
std::vector<std::string> wallpaperStyleItems(const Wallpaper& wallpaper) {
    return wallpaperStyleNames(wallpaper.abilities().styles);
}

} // namespace

// The window's layout: every control with its place in its parent in 96-DPI pixels, its caption and its
// place in the tab order.
TfrmMain::TfrmMain(Application& application, Services& services, std::string exeName,
                   std::vector<std::string> arguments)
    : Form(application, {.caption = "Tolmarin",
                         .className = "TfrmMain",
                         .clientWidth96 = 485,
                         .clientHeight96 = 384,
                         .font = {.face = "ＭＳ Ｐゴシック", .height96 = 12, .charset = SHIFTJIS_CHARSET}}),
      pageMain(*this, {.bounds96 = {8, 8, 469, 341}, .tabOrder = 0}),
      tshDesktop(pageMain, {.caption = "デスクトップ", .helpContext = 12}),
      tshMsgr(pageMain, {.caption = "MSNメッセンジャー", .helpContext = 13}),
      tshIEToolbar(pageMain, {.caption = "IEツールバー", .helpContext = 14}),
      tshOption(pageMain, {.caption = "オプション", .helpContext = 15}),
      imgDesktopSel(tshDesktop, {.bounds96 = {244, 28, 208, 156}}),
      imgMsgrSel(tshMsgr, {.bounds96 = {168, 32, 121, 141}}),
      imgIEToolbarSel(tshIEToolbar, {.bounds96 = {156, 28, 297, 149}}),
      btnBrowseDesktopFile(tshDesktop,
                           {.caption = "参照(&B)", .bounds96 = {136, 204, 89, 21}, .tabOrder = 1}),
      btnBrowseMsgrFile(tshMsgr, {.caption = "参照(&B)", .bounds96 = {68, 212, 89, 21}, .tabOrder = 1}),
      btnBrowseIEToolbarFile(tshIEToolbar,
                             {.caption = "参照(&B)", .bounds96 = {60, 204, 89, 21}, .tabOrder = 1}),
      btnOK(*this, {.caption = "OK", .bounds96 = {196, 356, 89, 21}, .tabOrder = 1, .isDefault = true}),
      btnCancel(*this,
                {.caption = "キャンセル", .bounds96 = {292, 356, 89, 21}, .tabOrder = 2, .isCancel = true}),
      btnApply(*this, {.caption = "適用(&A)", .bounds96 = {388, 356, 89, 21}, .tabOrder = 3}),
      btnBackupMsgr(tshMsgr,
                    {.caption = "バックアップを作成(&C)", .bounds96 = {324, 212, 125, 21}, .tabOrder = 4}),
      btnDelIEToolbar(tshIEToolbar,
                      {.caption = "値を削除(&D)", .bounds96 = {352, 204, 89, 21}, .tabOrder = 2}),
      lbDesktopFile(tshDesktop,
                    {.bounds96 = {8, 24, 221, 173}, .tabOrder = 0, .itemHeight96 = 12, .showHint = true}),
      lbMsgrFile(tshMsgr,
                 {.bounds96 = {8, 36, 149, 169}, .tabOrder = 0, .itemHeight96 = 12, .showHint = true}),
      lbIEToolbarFile(tshIEToolbar,
                      {.bounds96 = {8, 24, 141, 173}, .tabOrder = 0, .itemHeight96 = 12, .showHint = true}),
      cbWallpaperStyle(tshDesktop, {.bounds96 = {292, 204, 153, 20},
                                    .tabOrder = 2,
                                    .items = wallpaperStyleItems(services.wallpaper),
                                    .itemHeight96 = 12}),
      edtDesktopFileDir(tshOption,
                        {.text = "edtDesktopFileDir", .bounds96 = {8, 24, 417, 20}, .tabOrder = 0}),
      edtMsgrFileDir(tshOption, {.text = "edtMsgrFileDir", .bounds96 = {8, 72, 417, 20}, .tabOrder = 1}),
      edtIEToolbarFileDir(tshOption,
                          {.text = "edtIEToolbarFileDir", .bounds96 = {8, 120, 417, 20}, .tabOrder = 2}),
      chkSaveWallpaper(tshOption, {.caption = "デスクトップの壁紙の設定を保存(&S)",
                                   .bounds96 = {8, 156, 245, 17},
                                   .tabOrder = 3,
                                   .checked = true}),
      edtMsgrPath(tshOption, {.text = "edtMsgrPath", .bounds96 = {8, 204, 417, 20}, .tabOrder = 4}),
      btnBrowseDeskFold(tshOption, {.caption = "...", .bounds96 = {428, 24, 21, 21}, .tabOrder = 5}),
      btnBrowseMsgrFold(tshOption, {.caption = "...", .bounds96 = {428, 72, 21, 21}, .tabOrder = 6}),
      btnBrowseIETbarFold(tshOption, {.caption = "...", .bounds96 = {428, 120, 21, 21}, .tabOrder = 7}),
      btnBrowseMsgrPath(tshOption, {.caption = "...", .bounds96 = {428, 204, 21, 21}, .tabOrder = 8}),
      tshConvPic(pageMain, {.caption = "画像変換", .helpContext = 16}),
      tshAbout(pageMain, {.caption = "バージョン", .helpContext = 17}),
      Label1(tshDesktop, {.caption = "画像を選択してください(&S)",
                          .bounds96 = {8, 8, 131, 12},
                          .focusTarget = &lbDesktopFile}),
      Label3(tshDesktop,
             {.caption = "表示(&D)", .bounds96 = {248, 208, 40, 12}, .focusTarget = &cbWallpaperStyle}),
      Label5(tshMsgr, {.caption = "画像を選択してください", .bounds96 = {8, 8, 116, 12}}),
      Label8(tshIEToolbar, {.caption = "画像を選択してください(&S)",
                            .bounds96 = {8, 8, 131, 12},
                            .focusTarget = &lbIEToolbarFile}),
      Label11(tshOption, {.caption = "デスクトップの壁紙画像のデフォルトフォルダ(&D)",
                          .bounds96 = {8, 8, 244, 12},
                          .focusTarget = &edtDesktopFileDir}),
      Label12(tshOption, {.caption = "MSNメッセンジャーの背景画像のデフォルトフォルダ(&M)",
                          .bounds96 = {8, 56, 280, 12},
                          .focusTarget = &edtMsgrFileDir}),
      Label13(tshOption, {.caption = "IEのツールバーの背景画像のデフォルトフォルダ(&I)",
                          .bounds96 = {8, 104, 258, 12},
                          .focusTarget = &edtIEToolbarFileDir}),
      Label14(tshOption, {.caption = "MSNメッセンジャーがインストールされているフォルダ(&P)",
                          .bounds96 = {8, 188, 282, 12},
                          .focusTarget = &edtMsgrPath}),
      Label15(tshConvPic, {.caption = "変換する画像(&F)", .bounds96 = {8, 8, 100, 12}}),
      Label16(tshConvPic, {.caption = "最新バージョンの確認", .bounds96 = {8, 268, 113, 12}}),
      lblUrlCheckNew(tshConvPic, {.caption = homePageAddress(), .bounds96 = {8, 284, 170, 12}, .link = true}),
      imgAboutIcon(tshAbout, {.bounds96 = {32, 40, 32, 32}, .autoSize = true}),
      lblAppTitle(tshAbout, {.caption = "Tolmarin", .bounds96 = {96, 36, 95, 12}, .bold = true}),
      lblAppVersion(tshAbout, {.caption = "Version " TOLMARIN_VERSION, .bounds96 = {104, 56, 65, 12}}),
      lblAppCopyright(tshAbout, {.caption = copyrightNotice(), .bounds96 = {104, 84, 259, 12}}),
      lblMailTo(tshAbout, {.caption = mailAddress(), .bounds96 = {96, 128, 89, 12}, .link = true}),
      lblUrl(tshAbout, {.caption = homePageAddress(), .bounds96 = {96, 148, 170, 12}, .link = true}),
      Label17(tshMsgr,
              {.caption = "lvback.gif(&K)", .bounds96 = {8, 24, 63, 12}, .focusTarget = &lbMsgrFile}),
      Label18(tshMsgr,
              {.caption = "logo.gif(&L)", .bounds96 = {300, 24, 50, 12}, .focusTarget = &lbMsgrLogoFile}),
      lbMsgrLogoFile(tshMsgr, {.bounds96 = {300, 36, 149, 141}, .tabOrder = 2, .itemHeight96 = 12}),
      btnBrowseMsgrLogoFile(tshMsgr, {.caption = "参照(&R)", .bounds96 = {360, 184, 89, 21}, .tabOrder = 3}),
      imgMsgrLogoSel(tshMsgr, {.bounds96 = {168, 184, 121, 41}}),
      btnHelp(tshAbout, {.caption = "ヘルプ(&H)", .bounds96 = {352, 200, 89, 21}, .tabOrder = 0}),
      Label4(tshMsgr, {.caption = "表示未対応です", .bounds96 = {180, 56, 83, 12}}),
      chkPermitChangeDesk(tshDesktop,
                          {.caption = "変更許可(&P)", .bounds96 = {372, 4, 89, 17}, .tabOrder = 3}),
      chkPermitChangeMsgr(tshMsgr, {.caption = "変更許可(&P)", .bounds96 = {372, 4, 89, 17}, .tabOrder = 5}),
      chkPermitChangeIETbar(tshIEToolbar,
                            {.caption = "変更許可(&P)", .bounds96 = {372, 4, 89, 17}, .tabOrder = 3}),
      lblMsgrAbsent(tshMsgr, {.caption = kNoMessenger, .bounds96 = {8, 8, 356, 12}}),
      lblIEToolbarAbsent(tshIEToolbar, {.caption = kNoToolbar, .bounds96 = {8, 8, 356, 12}}),
      lblMonitor(tshDesktop,
                 {.caption = "モニター(&M)", .bounds96 = {8, 238, 60, 12}, .focusTarget = &cbMonitor}),
      cbMonitor(tshDesktop, {.bounds96 = {80, 234, 221, 20}, .tabOrder = 4, .items = {}, .itemHeight96 = 12}),
      services_(services), exeName_(std::move(exeName)),
      unattended_(ParamStr(arguments, 1) == "-a"), view_{windowView_,
                                                         pageMainView_,
                                                         lbDesktopFileView_,
                                                         lbMsgrFileView_,
                                                         lbMsgrLogoFileView_,
                                                         lbIEToolbarFileView_,
                                                         cbWallpaperStyleView_,
                                                         edtDesktopFileDirView_,
                                                         edtMsgrFileDirView_,
                                                         edtIEToolbarFileDirView_,
                                                         edtMsgrPathView_,
                                                         chkSaveWallpaperView_,
                                                         chkPermitChangeDeskView_,
                                                         chkPermitChangeMsgrView_,
                                                         chkPermitChangeIETbarView_,
                                                         lblMsgrAbsentView_,
                                                         lblIEToolbarAbsentView_} {
    // Pictures lie beneath the labels drawn over them ("表示未対応です" on the Messenger preview).
    for (Image* image : {&imgDesktopSel, &imgMsgrSel, &imgIEToolbarSel, &imgMsgrLogoSel, &imgAboutIcon})
        SetWindowPos(image->handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Shown by the lists' build where there are monitors to choose.
    view_.cbMonitor = &cbMonitorView_;
    cbMonitorView_.setShown(false);
    // The Messenger page says that it shows no pictures only where the system cannot decode a GIF.
    if (services_.pictures && services_.pictures->present()) ShowWindow(Label4.handle(), SW_HIDE);
    // Shown by the lists' build only where a target is missing.
    lblMsgrAbsent.setVisible(false);
    lblIEToolbarAbsent.setVisible(false);
    pageMain.setItemIndex(0);
    bindEvents();
    // Nobody may be at the screen to answer a box of an unattended run while the window is hidden.
    app().unattended = [this] { return unattended_; };
    app().guard([this] { FormCreate(*this); });
}

TfrmMain::ScheduleControls::ScheduleControls(TabSheet& page)
    : grpSchedule(page, {.caption = "自動切り替え", .bounds96 = {8, 232, 441, 78}}),
      chkScheduleLogon(
          page, {.caption = "ログオン時に切り替える(&L)", .bounds96 = {20, 248, 156, 17}, .tabOrder = 9}),
      chkScheduleInterval(
          page, {.caption = "一定時間ごとに切り替える(&T)", .bounds96 = {184, 248, 172, 17}, .tabOrder = 10}),
      cbScheduleInterval(page, {.bounds96 = {360, 246, 81, 20}, .tabOrder = 11, .items = intervalItems()}),
      chkScheduleUnlock(page, {.caption = "ロック解除時とスリープからの復帰時にも切り替える(&U)",
                               .bounds96 = {20, 270, 330, 17},
                               .tabOrder = 12}),
      lblScheduleState(page, {.caption = "", .bounds96 = {20, 290, 421, 16}, .wrap = true}) {
    // Beneath the controls it frames.
    SetWindowPos(grpSchedule.handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TfrmMain::ScheduleControls& TfrmMain::schedule() {
    if (!schedule_) {
        schedule_ = std::make_unique<ScheduleControls>(tshOption);
        schedule_->chkScheduleInterval.onClick = [this](Control&) {
            EnableWindow(schedule_->cbScheduleInterval.handle(),
                         scheduleAbilities_.interval && schedule_->chkScheduleInterval.checked());
        };
    }
    return *schedule_;
}

TfrmMain::ConversionControls::ConversionControls(TabSheet& page)
    : edtConvSource(page, {.text = "", .bounds96 = {8, 22, 345, 20}, .tabOrder = 0}),
      btnBrowseConvSource(page, {.caption = "参照(&B)", .bounds96 = {360, 21, 89, 21}, .tabOrder = 1}),
      lblConvSourceSize(page, {.caption = "", .bounds96 = {8, 46, 441, 12}}),
      lblConvWidth(page, {.caption = "幅(&W)", .bounds96 = {8, 74, 40, 12}, .focusTarget = &edtConvWidth}),
      edtConvWidth(page, {.text = "", .bounds96 = {52, 70, 57, 20}, .tabOrder = 2}),
      lblConvHeight(page,
                    {.caption = "高さ(&E)", .bounds96 = {120, 74, 44, 12}, .focusTarget = &edtConvHeight}),
      edtConvHeight(page, {.text = "", .bounds96 = {168, 70, 57, 20}, .tabOrder = 3}),
      btnConvScreenSize(page, {.caption = "画面の大きさ(&R)", .bounds96 = {236, 69, 113, 21}, .tabOrder = 4}),
      lblConvMonitor(
          page, {.caption = "モニター(&O)", .bounds96 = {236, 104, 56, 12}, .focusTarget = &cbConvMonitor}),
      cbConvMonitor(page, {.bounds96 = {296, 100, 153, 20}, .tabOrder = 5, .items = {}}),
      lblConvFit(page, {.caption = "合わせ方(&M)", .bounds96 = {8, 104, 72, 12}, .focusTarget = &cbConvFit}),
      cbConvFit(page,
                {.bounds96 = {84, 100, 121, 20}, .tabOrder = 6, .items = {"収める", "埋める", "引き伸ばす"}}),
      lblConvTarget(page,
                    {.caption = "保存先(&T)", .bounds96 = {8, 134, 72, 12}, .focusTarget = &cbConvTarget}),
      cbConvTarget(
          page, {.bounds96 = {84, 130, 121, 20}, .tabOrder = 7, .items = {"デスクトップ", "IEツールバー"}}),
      lblConvName(page,
                  {.caption = "ファイル名(&N)", .bounds96 = {8, 164, 72, 12}, .focusTarget = &edtConvName}),
      edtConvName(page, {.text = "", .bounds96 = {84, 160, 365, 20}, .tabOrder = 8}),
      btnConvert(page, {.caption = "変換(&C)", .bounds96 = {8, 196, 89, 21}, .tabOrder = 9}),
      pbConvert(page, {.bounds96 = {104, 198, 345, 17}}) {
    cbConvFit.setItemIndex(0);
    cbConvTarget.setItemIndex(0);
}

TfrmMain::ConversionControls& TfrmMain::conversion() {
    if (!conversion_) {
        conversion_ = std::make_unique<ConversionControls>(tshConvPic);
        ConversionControls& c = *conversion_;
        Label15.setFocusTarget(&c.edtConvSource);
        c.btnBrowseConvSource.onClick = [this](Control& sender) { btnBrowseConvSourceClick(sender); };
        c.btnConvScreenSize.onClick = [this](Control& sender) { btnConvScreenSizeClick(sender); };
        c.btnConvert.onClick = [this](Control& sender) { btnConvertClick(sender); };
        c.cbConvMonitor.onChange = [this](Control& sender) { btnConvScreenSizeClick(sender); };
        c.cbConvMonitor.setVisible(false);
        c.lblConvMonitor.setVisible(false);
        showConvMonitors();
        btnConvScreenSizeClick(c.btnConvScreenSize);
        if (!unattended_) tshConvPic.acceptFiles(true);
    }
    return *conversion_;
}

TfrmMain::~TfrmMain() {
    app().onShowHint = nullptr;
    app().unattended = nullptr;
    // The window goes first, and all its controls' windows with it in one call, which the system does
    // far quicker than one window at a time as each control's destructor would. The controls let go of
    // theirs first; the form's own window finds no form any more, so its end ends no message loop.
    destroyWindow();
}

int TfrmMain::exitCode() const {
    if (!unattended_) return kRunCompleted;
    Outcomes outcomes = applied_;
    outcomes.push_back(saved_);
    return unattendedExitCode(unattendedCompleted_, outcomes);
}

void TfrmMain::bindEvents() {
    using Handler = void (TfrmMain::*)(Control&);
    const auto bind = [this](Handler handler) {
        return [this, handler](Control& sender) { (this->*handler)(sender); };
    };

    onClose = [this](Control& sender, CloseAction& action) { FormClose(sender, action); };
    onFirstShow = [this] {
        // A page an unattended run left unmade, should its window show after all.
        if (pageMain.activePage() == &tshOption) schedule();
        if (pageMain.activePage() == &tshConvPic) conversion();
        showPreviewsLeftForTheWindow();
    };
    onDensityChanged = [this] { refitPreviews(); };
    // The scheduler is asked only when its page is seen, after the window has painted: a start waits for
    // nothing of it, and an unattended run never asks.
    onFirstPaint = [this] {
        if (pageMain.activePage() == &tshOption) readSchedule();
    };
    tshOption.onShow = [this](Control&) {
        if (unattended_ && !shownOnce()) return;
        schedule();
        if (shownOnce()) readSchedule();
    };
    tshConvPic.onShow = [this](Control&) {
        if (unattended_ && !shownOnce()) return;
        const bool made = conversion_ != nullptr;
        conversion();
        // The monitors may have come or gone since the page was made (the lists built again).
        if (made) showConvMonitors();
    };
    pageMain.onChanging = [this](Control& sender, bool& allow) { pageMainChanging(sender, allow); };
    for (Button* button :
         {&btnBrowseDesktopFile, &btnBrowseMsgrFile, &btnBrowseMsgrLogoFile, &btnBrowseIEToolbarFile})
        button->onClick = bind(&TfrmMain::btnBrowseDesktopFileClick);
    for (const PreviewRow& row : previewRows()) {
        row.list.onClick = bind(&TfrmMain::lbDesktopFileClick);
        row.view.onClick = [this, &list = row.list](ClickReason reason) {
            showSelectedPicture(list, reason);
        };
    }
    cbMonitor.onChange = [this](Control&) { chooseMonitor(view_); };
    btnBackupMsgr.onClick = bind(&TfrmMain::btnBackupMsgrClick);
    btnDelIEToolbar.onClick = bind(&TfrmMain::btnDelIEToolbarClick);
    for (Button* button : {&btnBrowseDeskFold, &btnBrowseMsgrFold, &btnBrowseIETbarFold, &btnBrowseMsgrPath})
        button->onClick = bind(&TfrmMain::btnBrowseDeskFoldClick);
    lblUrlCheckNew.onClick = bind(&TfrmMain::lblUrlClick);
    lblUrl.onClick = bind(&TfrmMain::lblUrlClick);
    lblMailTo.onClick = bind(&TfrmMain::lblMailToClick);
    btnHelp.onClick = bind(&TfrmMain::btnHelpClick);
    btnOK.onClick = bind(&TfrmMain::btnOKClick);
    btnCancel.onClick = bind(&TfrmMain::btnCancelClick);
    btnApply.onClick = bind(&TfrmMain::btnApplyClick);
    tshConvPic.onDropFiles = [this](Control& sender, const std::vector<std::string>& paths) {
        tshConvPicDropFiles(sender, paths);
    };
}

void TfrmMain::FormCreate(Control& Sender) {
    app().onShowHint = [this](std::string& hintStr, bool& canShow, HintInfo& hintInfo) {
        ListBoxShowHint(hintStr, canShow, hintInfo);
    };
    imgAboutIcon.setIcon(app().icon());
    LoadSettings(view_, services_.files, exeName_);
    settingsLoaded_ = true;
    // An unattended run lists the kinds its pick can put in place, without asking the system's decoders.
    BuildPictureLists(view_, services_, unattended_ ? DesktopKinds::Pickable : DesktopKinds::SystemDecoders);
    if (conversion_) {
        // Made before the lists found the monitors (the window opens on its page).
        showConvMonitors();
        btnConvScreenSizeClick(conversion_->btnConvScreenSize);
    }
    createCompleted_ = true;
    if (!unattended_) setVisible(true);
}

void TfrmMain::unattendedRun() {
    if (!unattended_ || !createCompleted_ || unattendedCompleted_) return;
    app().guard([this] {
        unattendedPicks(view_, services_);
        if (btnApply.onClick) btnApply.onClick(*this);
        app().showMainForm = false;
        app().processMessages();
        close(); // the main window's: the message loop ends
        unattendedCompleted_ = true;
    });
}

void TfrmMain::FormClose(Control& Sender, CloseAction& Action) {
    // A conversion under way finishes first: the window closes when the user asks again.
    if (converting_) {
        Action = CloseAction::None;
        return;
    }
    // A settings file that cannot be written is reported, and the window closes all the same: the user
    // must be able to end the program, and an unattended run must end. A file that could not be read at
    // start is left as it is.
    if (settingsLoaded_) {
        saved_ = saveSettingsAtClose(view_, services_.files, exeName_);
        warnOf(saved_, services_.dialogs);
        if (saved_.error) app().showErrorMessage(saved_.reason);
    }
    Action = CloseAction::Close;
}

void TfrmMain::pageMainChanging(Control& Sender, bool& AllowChange) {
    if (converting_) {
        AllowChange = false;
        return;
    }
    if (pageMain.activePage() == &tshOption) AllowChange = leaveOptionsPage(view_, services_);
}

void TfrmMain::btnBrowseDesktopFileClick(Control& Sender) {
    if (&Sender == &btnBrowseDesktopFile)
        browseForPicture(view_.lbDesktopFile, FileDialogKind::DesktopPicture, services_);
    else if (&Sender == &btnBrowseMsgrFile)
        browseForPicture(view_.lbMsgrFile, FileDialogKind::Gif, services_);
    else if (&Sender == &btnBrowseMsgrLogoFile)
        browseForPicture(view_.lbMsgrLogoFile, FileDialogKind::Gif, services_);
    else if (&Sender == &btnBrowseIEToolbarFile)
        browseForPicture(view_.lbIEToolbarFile, FileDialogKind::Bitmap, services_);
}

TfrmMain::PreviewRows TfrmMain::previewRows() {
    return {{{lbDesktopFile, lbDesktopFileView_, imgDesktopSel},
             {lbIEToolbarFile, lbIEToolbarFileView_, imgIEToolbarSel},
             {lbMsgrFile, lbMsgrFileView_, imgMsgrSel},
             {lbMsgrLogoFile, lbMsgrLogoFileView_, imgMsgrLogoSel}}};
}

void TfrmMain::lbDesktopFileClick(Control& Sender) { showSelectedPicture(Sender, ClickReason::UserPicked); }

void TfrmMain::showSelectedPicture(Control& sender, ClickReason reason) {
    const PreviewRows rows = previewRows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&sender](const PreviewRow& r) { return &sender == &r.list; });
    if (row == rows.end()) return;
    const std::string path = selectedPicture(row->view);
    // A desktop picture the user picks goes to the monitor chosen (or to all of them).
    const bool programShows = reason == ClickReason::ProgramShows;
    if (&sender == &lbDesktopFile && !programShows) pickForMonitor(view_);
    // Nobody sees the previews of an unattended run, and a large photograph takes a while to decode: the
    // pictures in use are previewed only if the window opens after all (the run stopped at an error),
    // then as they were when the lists were built.
    if (unattended_ && programShows && !shownOnce()) {
        previewsWhenShown_[static_cast<std::size_t>(row - rows.begin())] = path;
        return;
    }
    ImagePreview box(row->box);
    // The lists' build shows the pictures in use, and a cancelled browse what was selected, which the user
    // did not pick: one that cannot be shown (a JPEG wallpaper) leaves its box empty. A picture the user
    // picks says why it cannot be shown, but a GIF of the Messenger page where the system has no decoder,
    // as its note says.
    const bool messenger = &row->box == &imgMsgrSel || &row->box == &imgMsgrLogoSel;
    const bool decodes = services_.pictures && services_.pictures->present();
    if (programShows || (messenger && !decodes))
        showPictureInUse(&box, path, services_.files, services_.pictures);
    else
        ShowPreview(&box, path, services_.files, services_.pictures);
}

void TfrmMain::showPreviewsLeftForTheWindow() {
    const PreviewRows rows = previewRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (previewsWhenShown_[i].empty()) continue;
        ImagePreview box(rows[i].box);
        showPictureInUse(&box, std::exchange(previewsWhenShown_[i], std::string()), services_.files,
                         services_.pictures);
    }
}

void TfrmMain::refitPreviews() {
    imgAboutIcon.setIcon(app().icon());
    if (!shownOnce()) return; // an unattended run's previews wait for the window
    for (const PreviewRow& row : previewRows()) {
        if (row.view.itemIndex() < 0) continue;
        ImagePreview box(row.box);
        showPictureInUse(&box, selectedPicture(row.view), services_.files, services_.pictures);
    }
}

void TfrmMain::btnBackupMsgrClick(Control& Sender) { backupMessengerFiles(view_, services_); }

void TfrmMain::btnDelIEToolbarClick(Control& Sender) { deleteToolbarBackground(services_); }

void TfrmMain::btnBrowseDeskFoldClick(Control& Sender) {
    if (&Sender == &btnBrowseDeskFold)
        browseFolderInto(view_.edtDesktopFileDir, "デスクトップの壁紙画像のデフォルトフォルダを指定します。",
                         services_);
    else if (&Sender == &btnBrowseMsgrFold)
        browseFolderInto(view_.edtMsgrFileDir,
                         "MSNメッセンジャーの背景画像のデフォルトフォルダを指定します。", services_);
    else if (&Sender == &btnBrowseIETbarFold)
        browseFolderInto(view_.edtIEToolbarFileDir,
                         "IEのツールバーの背景画像のデフォルトフォルダを指定します。", services_);
    else if (&Sender == &btnBrowseMsgrPath)
        browseFolderInto(view_.edtMsgrPath, "MSNメッセンジャーのインストールされているパスを指定します。",
                         services_);
}

// Both address labels open the version page's address.
void TfrmMain::lblUrlClick(Control& Sender) { openHomePage(services_, lblUrl.caption()); }

void TfrmMain::lblMailToClick(Control& Sender) { openMailTo(services_, lblMailTo.caption()); }

void TfrmMain::btnHelpClick(Control& Sender) { app().HelpCommand(HELP_FINDER, 0); }

void TfrmMain::btnOKClick(Control& Sender) {
    if (converting_) return;
    if (btnApply.onClick) btnApply.onClick(btnOK);
    close();
}

void TfrmMain::btnCancelClick(Control& Sender) { close(); }

void TfrmMain::btnApplyClick(Control& Sender) {
    if (converting_) return;
    // The schedule first: the permission boxes gate the pictures, not the schedule, and an error of the
    // pictures' Apply abandons what comes after it.
    applyScheduleOnPage();
    applied_ = applyCommand(view_, services_);
    // An error that ended the command goes on to the toolkit's error box, and the caller's remaining steps
    // (OK's close, the unattended run's save and end) do not run.
    raiseError(applied_);
}

void TfrmMain::readSchedule() {
    if (scheduleAsked_ || unattended_) return;
    scheduleAsked_ = true;
    for (Control* control :
         std::initializer_list<Control*>{&schedule().chkScheduleLogon, &schedule().chkScheduleInterval,
                                         &schedule().cbScheduleInterval, &schedule().chkScheduleUnlock})
        EnableWindow(control->handle(), FALSE);
    if (!services_.scheduler) {
        schedule().lblScheduleState.setCaption(scheduleStateText({}, {}, exeName_));
        return;
    }
    scheduleAbilities_ = services_.scheduler->abilities();
    if (!scheduleAbilities_.available) {
        schedule().lblScheduleState.setCaption(scheduleStateText(scheduleAbilities_, {}, exeName_));
        return;
    }
    try {
        const ScheduleRegistration registration = services_.scheduler->read();
        scheduleRead_ = true;
        showSchedule(registration);
    } catch (const Error& error) {
        // Nothing is changed that could not be read first.
        schedule().lblScheduleState.setCaption(std::string("自動切り替えの登録を読み取れません: ") +
                                               error.what());
    }
}

void TfrmMain::showSchedule(const ScheduleRegistration& registration) {
    const ScheduleChoice choice = shownChoice(registration);
    schedule().chkScheduleLogon.setChecked(choice.atLogon);
    schedule().chkScheduleInterval.setChecked(choice.everyInterval);
    schedule().chkScheduleUnlock.setChecked(choice.onUnlockAndWake);
    // An interval set in the system's own scheduler that the box does not offer is shown as it is.
    const int minutes = choice.everyInterval ? choice.intervalMinutes : 60;
    const std::string caption = intervalCaption(minutes);
    int index = -1;
    for (int i = 0; i < schedule().cbScheduleInterval.count(); ++i)
        if (schedule().cbScheduleInterval.item(i) == caption) index = i;
    if (index < 0) {
        schedule().cbScheduleInterval.add(caption);
        index = schedule().cbScheduleInterval.count() - 1;
        customIntervalMinutes_ = minutes;
    }
    schedule().cbScheduleInterval.setItemIndex(index);
    schedule().lblScheduleState.setCaption(scheduleStateText(scheduleAbilities_, registration, exeName_));
    EnableWindow(schedule().chkScheduleLogon.handle(), TRUE);
    EnableWindow(schedule().chkScheduleInterval.handle(), scheduleAbilities_.interval);
    EnableWindow(schedule().cbScheduleInterval.handle(), scheduleAbilities_.interval && choice.everyInterval);
    EnableWindow(schedule().chkScheduleUnlock.handle(), scheduleAbilities_.unlockAndWake);
}

ScheduleChoice TfrmMain::scheduleOnPage() const {
    // Read only once the registration was read, and so the page's controls made.
    ScheduleChoice choice;
    choice.atLogon = schedule_->chkScheduleLogon.checked();
    choice.everyInterval = scheduleAbilities_.interval && schedule_->chkScheduleInterval.checked();
    choice.onUnlockAndWake = scheduleAbilities_.unlockAndWake && schedule_->chkScheduleUnlock.checked();
    const int index = schedule_->cbScheduleInterval.itemIndex();
    const auto offered = scheduleIntervals();
    if (index >= 0 && index < static_cast<int>(offered.size()))
        choice.intervalMinutes = offered[static_cast<std::size_t>(index)].minutes;
    else if (index >= 0)
        choice.intervalMinutes = customIntervalMinutes_;
    return choice;
}

void TfrmMain::applyScheduleOnPage() {
    if (!scheduleRead_ || !services_.scheduler) return;
    const ScheduleOutcome outcome =
        applySchedule(*services_.scheduler, scheduleOnPage(), exeName_, ExtractFileDir(exeName_, utf8Text()));
    if (outcome.kind == ScheduleOutcome::Kind::NothingToDo) return;
    if (outcome.kind == ScheduleOutcome::Kind::Failed) services_.dialogs.warning(outcome.message);
    showSchedule(outcome.now);
}

void TfrmMain::btnBrowseConvSourceClick(Control& Sender) {
    if (converting_) return;
    std::string chosen;
    if (services_.dialogs.openAnyPicture(chosen)) showConvSource(chosen);
}

void TfrmMain::tshConvPicDropFiles(Control& Sender, const std::vector<std::string>& Paths) {
    if (converting_ || Paths.empty()) return;
    showConvSource(Paths.front());
}

void TfrmMain::btnConvScreenSizeClick(Control& Sender) {
    // The chosen monitor's size where there are several to choose; else the main screen's. The program is
    // aware of the screen's DPI: these are the screen's own pixels.
    const int chosen = conversion().cbConvMonitor.itemIndex();
    if (view_.monitors.size() > 1 && chosen >= 0 && chosen < static_cast<int>(view_.monitors.size())) {
        const Monitor& monitor = view_.monitors[static_cast<std::size_t>(chosen)].monitor;
        conversion().edtConvWidth.setText(std::to_string(monitor.width));
        conversion().edtConvHeight.setText(std::to_string(monitor.height));
        return;
    }
    conversion().edtConvWidth.setText(std::to_string(GetSystemMetrics(SM_CXSCREEN)));
    conversion().edtConvHeight.setText(std::to_string(GetSystemMetrics(SM_CYSCREEN)));
}

void TfrmMain::showConvMonitors() {
    // Offered where there is more than one monitor, the main one chosen at first.
    ComboBox& box = conversion().cbConvMonitor;
    const std::size_t count = view_.monitors.size();
    if (count < 2) {
        box.setVisible(false);
        conversion().lblConvMonitor.setVisible(false);
        return;
    }
    std::vector<Monitor> monitors;
    for (const MainView::MonitorPicture& monitor : view_.monitors)
        monitors.push_back(monitor.monitor);
    std::vector<std::string> items = monitorChoiceItems(monitors);
    items.erase(items.begin()); // no "every monitor": one size is made
    const int chosen = box.itemIndex();
    box.setItems(items);
    int primary = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (view_.monitors[i].monitor.primary) primary = static_cast<int>(i);
    box.setItemIndex(chosen >= 0 && chosen < static_cast<int>(count) ? chosen : primary);
    box.setVisible(true);
    conversion().lblConvMonitor.setVisible(true);
}

namespace {

ConversionFit fitOf(int index) {
    return index == 1 ? ConversionFit::Fill : index == 2 ? ConversionFit::Stretch : ConversionFit::Contain;
}

} // namespace

bool TfrmMain::showConvSource(const std::string& path) {
    std::optional<PictureFileInfo> info;
    try {
        info = readPictureFileInfo(path, services_.files, services_.pictures);
    } catch (const Error& error) {
        services_.dialogs.warning("画像を読み込めません。\r\n" + path + "\r\n" + error.what());
        return false;
    }
    if (!info) {
        services_.dialogs.warning("画像が見つからないか、変換できない種類のファイルです。\r\n" + path);
        return false;
    }
    conversion().edtConvSource.setText(path);
    std::string size =
        std::to_string(info->upright.width) + " x " + std::to_string(info->upright.height) + " ピクセル";
    if (info->orientation != 1) size += "（撮影時の向きに回転します）";
    conversion().lblConvSourceSize.setCaption(size);
    // The result's name follows the picture and the size until the user writes a name of their own.
    const std::string name = conversion().edtConvName.text();
    if (name.empty() || name == convAutoName_) {
        const SideOrProblem width = parseConvertedSide(conversion().edtConvWidth.text(), "幅");
        const SideOrProblem height = parseConvertedSide(conversion().edtConvHeight.text(), "高さ");
        if (width.problem.empty() && height.problem.empty()) {
            const Extent result = planConversion(info->upright, {width.side, height.side},
                                                 fitOf(conversion().cbConvFit.itemIndex()))
                                      .result;
            convAutoName_ = convertedName(path, result);
            conversion().edtConvName.setText(convAutoName_);
        }
    }
    return true;
}

void TfrmMain::btnConvertClick(Control& Sender) {
    if (!converting_) convert();
}

void TfrmMain::convert() {
    Dialogs& dialogs = services_.dialogs;
    const std::string source = conversion().edtConvSource.text();
    if (source.empty()) {
        dialogs.warning("変換する画像を指定してください。");
        conversion().edtConvSource.setFocus();
        return;
    }
    for (Edit* edit : {&conversion().edtConvWidth, &conversion().edtConvHeight}) {
        const SideOrProblem side =
            parseConvertedSide(edit->text(), edit == &conversion().edtConvWidth ? "幅" : "高さ");
        if (side.problem.empty()) continue;
        dialogs.warning(side.problem);
        edit->setFocus();
        return;
    }
    const Extent requested{parseConvertedSide(conversion().edtConvWidth.text(), "幅").side,
                           parseConvertedSide(conversion().edtConvHeight.text(), "高さ").side};
    if (!showConvSource(source)) return; // the picture again, and the name made for the size now
    std::string name = conversion().edtConvName.text();
    if (!isFileName(name)) {
        dialogs.warning("ファイル名を入力してください (\\ / : * ? \" < > | は使えません)。");
        conversion().edtConvName.setFocus();
        return;
    }
    if (!endsWithBmp(name)) name += ".bmp";
    const bool desktop = conversion().cbConvTarget.itemIndex() != 1;
    const std::string folder = (desktop ? edtDesktopFileDir : edtIEToolbarFileDir).text();
    if (!services_.files.directoryExists(folder)) {
        dialogs.warning("保存先のフォルダがありません。オプションのページで指定してください。\r\n" + folder);
        return;
    }
    const std::string target = AddPathDelimiter(folder) + name;
    if (services_.files.fileExists(target) &&
        !dialogs.confirm(target + " は既にあります。\r\n置き換えますか?"))
        return;

    std::optional<Bitmap> converted;
    {
        // The window repaints and moves while the picture is converted, and nothing else of it acts.
        converting_ = true;
        const std::initializer_list<Control*> locked{&pageMain, &btnOK, &btnCancel, &btnApply};
        for (Control* control : locked)
            EnableWindow(control->handle(), FALSE);
        const auto unlock = [&] {
            for (Control* control : locked)
                EnableWindow(control->handle(), TRUE);
            converting_ = false;
            conversionProgress = {};
            conversion().btnConvert.setFocus();
        };
        BusyCursor busy;
        busy.show();
        conversion().pbConvert.setPosition(0);
        conversionProgress = {&app(), &conversion().pbConvert};
        DWORD lastMessages = GetTickCount();
        const auto working = [&] {
            constexpr DWORD kMoment = 50; // ms, as often as the filter reports
            if (GetTickCount() - lastMessages < kMoment) return;
            app().processMessages();
            lastMessages = GetTickCount();
        };
        try {
            converted =
                convertPictureFile(source, services_.files, services_.pictures, requested,
                                   fitOf(conversion().cbConvFit.itemIndex()), reportConversion, working);
            if (converted) {
                conversion().pbConvert.setPosition(100);
                saveConvertedPicture(services_.files, target, *converted);
            }
        } catch (const std::exception& error) {
            unlock();
            conversion().pbConvert.setPosition(0);
            const bool made = converted.has_value();
            dialogs.warning(
                std::string(made ? "変換した画像を保存できませんでした。\r\n" + target
                                 : "画像を変換できませんでした。\r\n" + source) +
                "\r\n" + (dynamic_cast<const std::bad_alloc*>(&error) ? "メモリが足りません" : error.what()));
            return;
        }
        unlock();
    }
    if (!converted) {
        dialogs.warning("画像が見つかりません。\r\n" + source);
        return;
    }
    showNewPicture(view_, desktop ? view_.lbDesktopFile : view_.lbIEToolbarFile, services_, target);
}

void TfrmMain::ListBoxShowHint(std::string& HintStr, bool& CanShow, HintInfo& HintInfo) {
    auto* list = dynamic_cast<ListBox*>(HintInfo.HintControl);
    if (!list) return;
    const int index = list->itemAtPos(HintInfo.CursorPos);
    if (index >= 0 && list->textWidth(list->item(index)) > list->clientWidth())
        HintStr = list->item(index);
    else
        HintStr.clear();
    HintInfo.CursorRect = list->itemRect(index);
}

} // namespace tolmarin
