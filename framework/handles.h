// Small owners for handles, GDI objects and COM pointers.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <utility>

namespace fw {

// A kernel handle closed with CloseHandle (null and INVALID_HANDLE_VALUE both mean none).
class CHandle {
public:
    CHandle() = default;
    explicit CHandle(HANDLE h) : m_h(h) {}
    ~CHandle() { Close(); }
    CHandle(CHandle&& o) noexcept : m_h(std::exchange(o.m_h, nullptr)) {}
    CHandle& operator=(CHandle&& o) noexcept {
        if (this != &o) { Close(); m_h = std::exchange(o.m_h, nullptr); }
        return *this;
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;

    HANDLE get() const { return m_h; }
    bool valid() const { return m_h && m_h != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return valid(); }
    void reset(HANDLE h = nullptr) { Close(); m_h = h; }
    HANDLE release() { return std::exchange(m_h, nullptr); }
    void Close() {
        if (valid()) ::CloseHandle(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

// A GDI object deleted with DeleteObject.
template <class T>
class CGdiObject {
public:
    CGdiObject() = default;
    explicit CGdiObject(T h) : m_h(h) {}
    ~CGdiObject() { reset(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    T get() const { return m_h; }
    operator T() const { return m_h; }
    void reset(T h = nullptr) {
        if (m_h) ::DeleteObject(m_h);
        m_h = h;
    }

private:
    T m_h = nullptr;
};

// Selects an object into a DC for one scope.
class CSelectObject {
public:
    CSelectObject(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(::SelectObject(dc, obj)) {}
    ~CSelectObject() { ::SelectObject(m_dc, m_old); }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A COM interface pointer released on scope exit.
template <class T>
class CComPtr {
public:
    CComPtr() = default;
    ~CComPtr() { Release(); }
    CComPtr(const CComPtr&) = delete;
    CComPtr& operator=(const CComPtr&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    T** operator&() { Release(); return &m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Release() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// COM initialised for the current thread for one scope.
class CComInit {
public:
    explicit CComInit(DWORD model = COINIT_MULTITHREADED) : m_hr(::CoInitializeEx(nullptr, model)) {}
    ~CComInit() {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    HRESULT result() const { return m_hr; }
    CComInit(const CComInit&) = delete;
    CComInit& operator=(const CComInit&) = delete;

private:
    HRESULT m_hr;
};

}  // namespace fw
