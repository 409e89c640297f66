// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string_view>

namespace tessarine {

// The playing keys of the PC keyboard: the setup stores one slot per key and
// the key grid draws one key each, so both take the count and order from here.
inline constexpr int kKeyCount = 47;
// Key index k is the k-th character of this string.
inline constexpr std::string_view kLayoutString = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";

}  // namespace tessarine
