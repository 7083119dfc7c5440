// Owners of GDI objects, device contexts and windows, and of what is selected into a device context.
#pragma once

#include "sdk/handles.h"

using UniqueFont = UniqueResource<HFONT, DeleteObject>;
using UniqueBrush = UniqueResource<HBRUSH, DeleteObject>;
using UniquePen = UniqueResource<HPEN, DeleteObject>;
using UniqueBitmap = UniqueResource<HBITMAP, DeleteObject>;
using UniqueMemoryDc = UniqueResource<HDC, DeleteDC>;
using UniqueWindow = UniqueResource<HWND, DestroyWindow>;

// The device context of a window's client area, or of the screen.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() { ReleaseDC(window_, dc_); }

    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

using ScreenDc = WindowDc;

// From BeginPaint to EndPaint.
class PaintDc {
public:
    explicit PaintDc(HWND window) : window_(window) { BeginPaint(window, &paint_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(window_, &paint_); }

    HDC Get() const { return paint_.hdc; }

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
};

// Keeps an object selected while it lives. Declare it after the object's owner: a selected object
// can't be deleted.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() { SelectObject(dc_, previous_); }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Puts a device context's colours, modes and selections back as they were.
class SavedDcState {
public:
    explicit SavedDcState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;
    ~SavedDcState() { RestoreDC(dc_, level_); }

private:
    HDC dc_;
    int level_;
};
