#pragma once
#include "DispatchMap.h"

#include <type_traits>
#include <utility>

// Adapters from a handler's C++ signature to the table's call and write
// slots: DispCall<&C::Method> and DispWrite<&C::Setter>. Strings reach the
// handler as const wchar_t* (never null), booleans as VARIANT_BOOL, integers
// as long; a BSTR result is handed to the caller, who frees it.

namespace dispatch_detail {

template <class T>
T FromVariant(VARIANT& value) noexcept;

template <>
inline const wchar_t* FromVariant<const wchar_t*>(VARIANT& value) noexcept
{
    return V_BSTR(&value) ? V_BSTR(&value) : L"";
}

template <>
inline VARIANT_BOOL FromVariant<VARIANT_BOOL>(VARIANT& value) noexcept
{
    return V_BOOL(&value);
}

inline void ToVariant(long value, VARIANT* result) noexcept
{
    V_VT(result) = VT_I4;
    V_I4(result) = value;
}

inline void ToVariant(VARIANT_BOOL value, VARIANT* result) noexcept
{
    V_VT(result) = VT_BOOL;
    V_BOOL(result) = value;
}

inline void ToVariant(BSTR value, VARIANT* result) noexcept
{
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = value;
}

template <auto Member, class Signature = decltype(Member)>
struct Call;

template <auto Member, class Target, class Result, class... Args>
struct Call<Member, Result (Target::*)(Args...)> {
    template <size_t... I>
    static void Run(void* target, VARIANT* arguments, VARIANT* result, std::index_sequence<I...>)
    {
        Target& object = *static_cast<Target*>(target);
        if constexpr (std::is_void_v<Result>) {
            (object.*Member)(FromVariant<Args>(arguments[I])...);
            (void)result;
        } else {
            ToVariant((object.*Member)(FromVariant<Args>(arguments[I])...), result);
        }
    }
    static void Thunk(void* target, VARIANT* arguments, VARIANT* result)
    {
        Run(target, arguments, result, std::index_sequence_for<Args...>{});
    }
};

template <auto Member, class Signature = decltype(Member)>
struct Write;

template <auto Member, class Target>
struct Write<Member, void (Target::*)(const VARIANT&)> {
    static void Thunk(void* target, VARIANT* value) { (static_cast<Target*>(target)->*Member)(*value); }
};

}  // namespace dispatch_detail

template <auto Member>
inline constexpr auto DispCall = &dispatch_detail::Call<Member>::Thunk;

template <auto Member>
inline constexpr auto DispWrite = &dispatch_detail::Write<Member>::Thunk;
