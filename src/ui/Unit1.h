#pragma once
// TfrmMain: the program's one window. Six pages (desktop, Messenger, toolbar, options, picture
// conversion, version) above the OK, Cancel and Apply buttons. The controls hold the program's state;
// the handlers read them, call the program's logic and write them back.
#include "platform/TaskScheduler.h"
#include "targets/Outcome.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/PageControl.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/StdControls.h"
#include "ui/ControlViews.h"
#include "view/MainView.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tolmarin {

class TfrmMain : public toolkit::Form {
public:
    // services: the operating system as the handlers use it; exeName: the program file's full path
    // (its folder holds the settings file); arguments: the command line after the program's name.
    TfrmMain(toolkit::Application& application, Services& services, std::string exeName,
             std::vector<std::string> arguments);
    ~TfrmMain() override;

    // The unattended run: random pictures applied once, the settings saved, and the end, without the
    // window ever shown. The process entry takes this step once the window is made and is the main window;
    // it does nothing unless the first argument asked for the run ("-a") and the window's creation
    // completed without an error. An error in it is shown in the error box and leaves the window to be
    // shown.
    void unattendedRun();
    // True once an unattended run ("-a") has applied, saved and ended without showing the window.
    bool unattendedCompleted() const { return unattendedCompleted_; }
    // The process's exit code: kRunCompleted for the window's own runs; for an unattended run, what its
    // Apply command and its settings' save did (unattendedExitCode).
    int exitCode() const;

    toolkit::PageControl pageMain;
    toolkit::TabSheet tshDesktop;
    toolkit::TabSheet tshMsgr;
    toolkit::TabSheet tshIEToolbar;
    toolkit::TabSheet tshOption;
    toolkit::Image imgDesktopSel;
    toolkit::Image imgMsgrSel;
    toolkit::Image imgIEToolbarSel;
    toolkit::Button btnBrowseDesktopFile;
    toolkit::Button btnBrowseMsgrFile;
    toolkit::Button btnBrowseIEToolbarFile;
    toolkit::Button btnOK;
    toolkit::Button btnCancel;
    toolkit::Button btnApply;
    toolkit::Button btnBackupMsgr;
    toolkit::Button btnDelIEToolbar;
    toolkit::ListBox lbDesktopFile;
    toolkit::ListBox lbMsgrFile;
    toolkit::ListBox lbIEToolbarFile;
    toolkit::ComboBox cbWallpaperStyle;
    // The three file dialogs are the dialogs service's (MainDialogs), so that tests can answer them.
    toolkit::Edit edtDesktopFileDir;
    toolkit::Edit edtMsgrFileDir;
    toolkit::Edit edtIEToolbarFileDir;
    toolkit::CheckBox chkSaveWallpaper;
    toolkit::Edit edtMsgrPath;
    toolkit::Button btnBrowseDeskFold;
    toolkit::Button btnBrowseMsgrFold;
    toolkit::Button btnBrowseIETbarFold;
    toolkit::Button btnBrowseMsgrPath;
    toolkit::TabSheet tshConvPic;
    toolkit::TabSheet tshAbout;
    toolkit::Label Label1;
    toolkit::Label Label3;
    toolkit::Label Label5;
    toolkit::Label Label8;
    toolkit::Label Label11;
    toolkit::Label Label12;
    toolkit::Label Label13;
    toolkit::Label Label14;
    toolkit::Label Label15;
    toolkit::Label Label16;
    toolkit::Label lblUrlCheckNew;
    toolkit::Image imgAboutIcon;
    toolkit::Label lblAppTitle;
    toolkit::Label lblAppVersion;
    toolkit::Label lblAppCopyright;
    toolkit::Label lblMailTo;
    toolkit::Label lblUrl;
    toolkit::Label Label17;
    toolkit::Label Label18;
    toolkit::ListBox lbMsgrLogoFile;
    toolkit::Button btnBrowseMsgrLogoFile;
    toolkit::Image imgMsgrLogoSel;
    toolkit::Button btnHelp;
    toolkit::Label Label4;
    toolkit::CheckBox chkPermitChangeDesk;
    toolkit::CheckBox chkPermitChangeMsgr;
    toolkit::CheckBox chkPermitChangeIETbar;
    // In place of the Messenger and toolbar pages' prompts where the system has no such target.
    toolkit::Label lblMsgrAbsent;
    toolkit::Label lblIEToolbarAbsent;
    // The desktop page's monitor choice, shown only where there is more than one monitor to choose.
    toolkit::Label lblMonitor;
    toolkit::ComboBox cbMonitor;
    // The automatic change on the options page (what the system's scheduler starts the unattended run on)
    // and the picture conversion page's controls are made when their page is first seen: an unattended
    // run, and a start on another page, need none of them (a drop-down list alone costs a start several
    // milliseconds).
    struct ScheduleControls {
        explicit ScheduleControls(toolkit::TabSheet& page);
        toolkit::GroupBox grpSchedule;
        toolkit::CheckBox chkScheduleLogon;
        toolkit::CheckBox chkScheduleInterval;
        toolkit::ComboBox cbScheduleInterval;
        toolkit::CheckBox chkScheduleUnlock;
        toolkit::Label lblScheduleState;
    };
    struct ConversionControls {
        explicit ConversionControls(toolkit::TabSheet& page);
        toolkit::Edit edtConvSource;
        toolkit::Button btnBrowseConvSource;
        toolkit::Label lblConvSourceSize;
        toolkit::Label lblConvWidth;
        toolkit::Edit edtConvWidth;
        toolkit::Label lblConvHeight;
        toolkit::Edit edtConvHeight;
        toolkit::Button btnConvScreenSize;
        // Whose size: shown where there is more than one monitor.
        toolkit::Label lblConvMonitor;
        toolkit::ComboBox cbConvMonitor;
        toolkit::Label lblConvFit;
        toolkit::ComboBox cbConvFit;
        toolkit::Label lblConvTarget;
        toolkit::ComboBox cbConvTarget;
        toolkit::Label lblConvName;
        toolkit::Edit edtConvName;
        toolkit::Button btnConvert;
        toolkit::ProgressBar pbConvert;
    };
    ScheduleControls& schedule();
    ConversionControls& conversion();

    // Event handlers, named after control and event.
    void FormCreate(toolkit::Control& Sender);
    void FormClose(toolkit::Control& Sender, toolkit::CloseAction& Action);
    void pageMainChanging(toolkit::Control& Sender, bool& AllowChange);
    void btnBrowseDesktopFileClick(toolkit::Control& Sender);
    void lbDesktopFileClick(toolkit::Control& Sender);
    void btnBackupMsgrClick(toolkit::Control& Sender);
    void btnDelIEToolbarClick(toolkit::Control& Sender);
    void btnBrowseDeskFoldClick(toolkit::Control& Sender);
    void lblUrlClick(toolkit::Control& Sender);
    void lblMailToClick(toolkit::Control& Sender);
    void btnHelpClick(toolkit::Control& Sender);
    void btnOKClick(toolkit::Control& Sender);
    void btnCancelClick(toolkit::Control& Sender);
    void btnApplyClick(toolkit::Control& Sender);
    void btnBrowseConvSourceClick(toolkit::Control& Sender);
    void tshConvPicDropFiles(toolkit::Control& Sender, const std::vector<std::string>& Paths);
    void btnConvScreenSizeClick(toolkit::Control& Sender);
    void btnConvertClick(toolkit::Control& Sender);
    // True while a picture is being converted: the window repaints and moves, but nothing else of it
    // acts until the bitmap is written.
    bool converting() const { return converting_; }
    // The application's hint handler: the whole text of a list entry too wide for its list.
    void ListBoxShowHint(std::string& HintStr, bool& CanShow, toolkit::HintInfo& HintInfo);

    // The controls as the program's logic sees them.
    MainView& view() { return view_; }

private:
    void bindEvents();
    // Each list with its control, the logic's view of it and its preview box.
    struct PreviewRow {
        toolkit::ListBox& list;
        ListBoxView& view;
        toolkit::Image& box;
    };
    using PreviewRows = std::array<PreviewRow, 4>;
    PreviewRows previewRows();
    // lbDesktopFileClick, told why the list's selection is shown.
    void showSelectedPicture(toolkit::Control& sender, ClickReason reason);
    void showPreviewsLeftForTheWindow();
    // At another density the previews and the icon are made again for their boxes' new sizes.
    void refitPreviews();
    // The automatic change: read from the system when the options page is first seen (never in an
    // unattended run), shown on the page, and registered as the page shows it by OK and Apply.
    void readSchedule();
    void showSchedule(const ScheduleRegistration& registration);
    ScheduleChoice scheduleOnPage() const;
    void applyScheduleOnPage();
    // The conversion page: a picture read for its size (a warning, and nothing changed, for one that
    // cannot be read), and the conversion itself, with the window locked while it runs.
    bool showConvSource(const std::string& path);
    // The conversion page's monitor choice, from the monitors the lists' build found.
    void showConvMonitors();
    void convert();

    Services services_;
    std::string exeName_;
    // Decided once, at creation, from the first argument ("-a"); the application asks it when a box opens.
    const bool unattended_;
    // The controls lent to the program's logic, declared before the view made of them.
    FormPlacement windowView_{*this};
    IndexView<toolkit::PageControl> pageMainView_{pageMain};
    ListBoxView lbDesktopFileView_{lbDesktopFile};
    ListBoxView lbMsgrFileView_{lbMsgrFile};
    ListBoxView lbMsgrLogoFileView_{lbMsgrLogoFile};
    ListBoxView lbIEToolbarFileView_{lbIEToolbarFile};
    IndexView<toolkit::ComboBox> cbWallpaperStyleView_{cbWallpaperStyle};
    EditView edtDesktopFileDirView_{edtDesktopFileDir};
    EditView edtMsgrFileDirView_{edtMsgrFileDir};
    EditView edtIEToolbarFileDirView_{edtIEToolbarFileDir};
    EditView edtMsgrPathView_{edtMsgrPath};
    CheckBoxView chkSaveWallpaperView_{chkSaveWallpaper};
    CheckBoxView chkPermitChangeDeskView_{chkPermitChangeDesk};
    CheckBoxView chkPermitChangeMsgrView_{chkPermitChangeMsgr};
    CheckBoxView chkPermitChangeIETbarView_{chkPermitChangeIETbar};
    ChoiceView cbMonitorView_{cbMonitor, lblMonitor};
    NoticeView lblMsgrAbsentView_{lblMsgrAbsent, Label5};
    NoticeView lblIEToolbarAbsentView_{lblIEToolbarAbsent, Label8};
    MainView view_;
    bool unattendedCompleted_ = false;
    // What the last Apply command and the last save of the settings did: an unattended run's exit code.
    Outcomes applied_;
    Outcome saved_{Target::Settings, Result::NothingToDo};
    // Pictures in use whose previews an unattended run leaves until the window shows, by list (desktop,
    // toolbar, Messenger, logo); empty for none.
    std::array<std::string, 4> previewsWhenShown_;
    bool createCompleted_ = false; // FormCreate ran to its end
    // Only settings that were read from the file may be written back over it: after a failed read the
    // controls hold placeholders, and saving them would wipe out the user's settings.
    bool settingsLoaded_ = false;
    bool scheduleAsked_ = false; // the registration was asked for (once)
    bool scheduleRead_ = false;  // and read: only then may Apply change it
    ScheduleAbilities scheduleAbilities_;
    int customIntervalMinutes_ = 60; // the box's entry after the offered ones, if any
    std::unique_ptr<ScheduleControls> schedule_;
    std::unique_ptr<ConversionControls> conversion_;
    bool converting_ = false;
    std::string convAutoName_; // the name the page made for the result, while the user has not changed it
};

} // namespace tolmarin
