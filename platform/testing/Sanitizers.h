#pragma once
// Whether the program runs under the address sanitizer, which keeps freed memory in quarantine
// and lays blocks out with guard zones: memory figures (resident bytes, mapping sizes) do not
// mean there what they mean in a normal build.

namespace qel::testing {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_TESTING_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QEL_TESTING_ADDRESS_SANITIZER)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace qel::testing
