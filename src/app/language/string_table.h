// The texts of the current language, by key.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The text stored for `key`; a key that no language defined is added with the empty text.
std::u16string LookupText(const std::u16string& key);
// The text for `key` with every "%1" replaced by the first of `values`, "%2" by the second, and
// so on, in one pass (a value is never searched again); empty when the language lacks the key.
std::u16string LookupTextFilled(const std::u16string& key,
                                std::initializer_list<std::u16string_view> values);
