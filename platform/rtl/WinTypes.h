// The scalar and handle types of the Windows-style functions, shared by every layer.
#pragma once

#include <cstdint>

namespace vcl {

using BOOL = int32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using COLORREF = uint32_t;  // $00BBGGRR
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;

// A COM result code: negative is failure.
using HRESULT = int32_t;
constexpr bool SUCCEEDED(HRESULT Res) { return Res >= 0; }
constexpr bool FAILED(HRESULT Res) { return Res < 0; }

// A window handle is the windowed control itself.
class TWinControl;
using HWND = TWinControl*;
// The handle of a kernel object (a process, a thread).
using THandle = intptr_t;
using HANDLE = THandle;

// The paint message: the controls send it, the process wait of the Windows stand-ins asks for it.
constexpr UINT WM_PAINT = 0x000F;

}  // namespace vcl
