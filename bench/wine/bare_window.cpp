// The peer of the start-up benchmark: the least a program with a window like ours does. It creates a hidden
// window with a tab control and 60 child controls (buttons, labels, edits, check boxes, list boxes, a combo
// box) in the window's font, and exits. Given two folders, it also fills two of its list boxes with the
// bitmaps found in them (FindFirstFileA, LB_ADDSTRING), as a plain program would; with "--search-only" it
// only searches the folders (the platform's share of a long list).
//   bare_window.exe [DESKTOP_FOLDER TOOLBAR_FOLDER [--search-only]]
#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND child(HWND parent, const wchar_t* className, DWORD style, int index, HFONT font) {
    const int x = 8 + (index % 6) * 76, y = 32 + (index / 6) * 22;
    HWND window = CreateWindowExW(0, className, L"コントロール", style | WS_CHILD | WS_VISIBLE, x, y, 72, 20,
                                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000 + index)),
                                  GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

void fill(HWND list, const std::string& folder, bool searchOnly) {
    WIN32_FIND_DATAA entry{};
    HANDLE find = FindFirstFileA((folder + "\\*.bmp").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !searchOnly)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.cFileName));
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

} // namespace

int main(int argc, char** argv) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassExW(&windowClass);

    HFONT font =
        CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"ＭＳ Ｐゴシック");
    HWND window =
        CreateWindowExW(WS_EX_CONTROLPARENT, L"BareWindow", L"Bare", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                        CW_USEDEFAULT, CW_USEDEFAULT, 500, 350, nullptr, nullptr, instance, nullptr);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 8, 8, 470, 265, window,
                                nullptr, instance, nullptr);
    SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (int page = 0; page < 6; ++page) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        wchar_t text[] = L"ページ";
        item.pszText = text;
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&item));
    }

    const DWORD listStyle = WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    HWND lists[2] = {};
    for (int i = 0; i < 60; ++i) {
        switch (i % 10) {
        case 0: {
            HWND list = child(tabs, L"LISTBOX", listStyle, i, font);
            if (i < 20) lists[i / 10] = list;
            break;
        }
        case 1: child(tabs, L"EDIT", ES_AUTOHSCROLL, i, font); break;
        case 2: child(tabs, L"BUTTON", BS_AUTOCHECKBOX, i, font); break;
        case 3: child(tabs, L"COMBOBOX", CBS_DROPDOWNLIST, i, font); break;
        case 4:
        case 5: child(tabs, L"STATIC", SS_LEFT, i, font); break;
        default: child(window, L"BUTTON", BS_PUSHBUTTON, i, font); break;
        }
    }
    if (argc >= 3) {
        const bool searchOnly = argc >= 4 && std::string(argv[3]) == "--search-only";
        fill(lists[0], argv[1], searchOnly);
        fill(lists[1], argv[2], searchOnly);
    }
    DestroyWindow(window);
    DeleteObject(font);
    return 0;
}
