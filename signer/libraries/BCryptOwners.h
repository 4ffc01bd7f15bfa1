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
}  // namespace detail

using UniqueBCryptAlgorithm = UniqueHandle<BCRYPT_ALG_HANDLE, detail::CloseAlgorithmProvider>;
using UniqueBCryptHash = UniqueHandle<BCRYPT_HASH_HANDLE, detail::DestroyHash>;
