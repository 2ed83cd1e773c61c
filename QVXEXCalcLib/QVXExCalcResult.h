#pragma once

#include <cstdint>

// Results of the calculation server's methods, in the form automation
// clients know: zero and above succeed, negative values fail.
using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// A method failed with one of the server's error codes; the code and its
// description are then available from the object (GetLastException).
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
// The logged-in staff member's role does not grant the method.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
// A required output pointer was null.
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}
