#pragma once
// The handle kinds the window toolkit owns, all from the one handle header.
#include <windows.h>

#include "platform/win32/UniqueHandle.h"

namespace tolmarin::toolkit {

using win32::beginPaint;
using win32::borrowDc;
using win32::ComObject;
using win32::FontHandle;
using win32::GlobalMemory;
using win32::HookHandle;
using win32::IconHandle;
using win32::ItemIdList;
using win32::Painting;
using win32::selectInto;
using win32::Selection;
using win32::TaskText;
using win32::UniqueHandle;
using win32::WindowDc;
using win32::WindowHandle;

} // namespace tolmarin::toolkit
