/*
 * Gives CNG's algorithm, hash and key handles owning types. The release functions are wrapped into
 * one shape, a handle in and nothing out, so the status that the platform returns from a release
 * is dropped.
 */
#pragma once
#include <windows.h>
#include <bcrypt.h>

#include "UniqueHandle.h"

namespace detail {
inline void CloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm) noexcept
{
    BCryptCloseAlgorithmProvider(algorithm, 0);
}
inline void DestroyHash(BCRYPT_HASH_HANDLE hash) noexcept
{
    BCryptDestroyHash(hash);
}
inline void DestroyKey(BCRYPT_KEY_HANDLE key) noexcept
{
    BCryptDestroyKey(key);
}
}  // namespace detail

using UniqueBCryptAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, detail::CloseAlgorithmProvider>;
using UniqueBCryptHash = UniqueHandle<BCRYPT_HASH_HANDLE, detail::DestroyHash>;
using UniqueBCryptKey = UniqueHandle<BCRYPT_KEY_HANDLE, detail::DestroyKey>;
